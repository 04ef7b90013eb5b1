// One arranger style: a grid of songs (5 division kinds x 4 variations x 3 chord types) and what
// the style file carries besides its patterns (header, tempo and time signature, one-touch
// settings, make-up settings of the style parts, equalizer settings), with the counters of the
// last read's conversion check.
#pragma once

#include <cstddef>

#include "platform/base/CString.h"
#include "stylelib/ConversionErrors.h"
#include "stylelib/StyleRecords.h"
#include "stylelib/StyleTables.h"
#include "stylelib/ZorvanApi.h"

class CSongMIDI;

constexpr int STYLE_KINDS = 5;       // 0 intro, 1 main, 2 ending, 3 fill-up, 4 fill-down
constexpr int STYLE_VARIATIONS = 4;  // variations 1 to 4
constexpr int STYLE_CHORD_TYPES = 3; // 0 major, 1 minor, 2 seventh
constexpr int STYLE_HEADER_BYTES = 58;
constexpr int STYLE_COMMON_BYTES = 16;
constexpr int STYLE_CARRY_BARS = 32;

class ZORVAN_API CStyleZorvan {
public:
    // Empty: no grid, header zero, no one-touch or make-up data.
    CStyleZorvan();
    ~CStyleZorvan();
    CStyleZorvan(const CStyleZorvan&) = delete;
    CStyleZorvan& operator=(const CStyleZorvan&) = delete;

    // Releases the grid with its songs, the one-touch data and every make-up record.
    void Free();
    // On an empty object: sizes, grid pointer and header to zero; with true the grid 5 x 4 x 3 with
    // a new song in every slot (an allocation failure leaves the grid empty). One-touch and make-up
    // data are set to none in every case.
    void Init(bool allocate);
    // Free then Init(true), keeping the memory of a whole grid: every slot gets a new song in the
    // place of the old one (reading many files one after the other touches no new memory).
    void Renew();
    // The slot's song; null for an index outside the grid or without grid.
    CSongMIDI* GetSong(int kind, int variation, int chord);
    // The slot itself; null for an index outside the grid or without grid.
    STYLE_SONG* GetSongData(int kind, int variation, int chord);

    // Reads "<path>.stl" into the grid. dump writes "<path>.txt"; flag (when given) is set to
    // false; logBase (when given and not empty) appends the patterns whose conversion check marks
    // something to "<logBase>.<kind>.log"; headerOnly reads only tempo, time signature and header.
    // 0 on success; failures are shown as message boxes (or, with a dump, in the dump).
    int ReadFile(CString* path, bool dump, bool* flag, CString* logBase, bool headerOnly);
    // Reads a style file held in memory (size bytes at data) as ReadFile reads "<path>.stl": path
    // (may be null: then no dump) names the file in messages and logs and the dump "<path>.txt".
    int ReadMemory(const unsigned char* data, size_t size, CString* path, bool dump, bool* flag, CString* logBase,
                   bool headerOnly);
    // Writes the grid, tempo and time signature as "<path>.stl" (both sections, no keyword
    // blocks); the previous file is replaced only by a complete one. dump writes "<path>.txt";
    // flag (when given) is set to false. 0 on success; failures are shown as message boxes (or,
    // with a dump, in the dump; a failed write of the file is shown as a box either way).
    int WriteFile(CString* path, bool dump, bool* flag);

    int m_Kinds;
    int m_Variations;
    int m_ChordTypes;
    STYLE_SONG*** m_Songs;  // [kind][variation][chord]
    unsigned char m_Header[STYLE_HEADER_BYTES];
    int m_OtsSetSize;
    int m_OtsTotalSize;
    unsigned char* m_OtsData;
    int m_Resolution;
    int m_Tempo;
    int m_Numerator;
    int m_Denominator;
    int m_CommonSize;
    unsigned char m_Common[STYLE_COMMON_BYTES];
    MAKEUP_PART_TYPE m_MakeUp[STYLE_PARTS];
    CONVERSION_ERRORS m_Errors;
    // Notes carried over bar lines, per bar of the pattern being processed: [key] velocity (bit 7:
    // the note lasts more than 255 ticks), [128 + key] ticks it still sounds after the bar line.
    unsigned char m_Carry[STYLE_CARRY_BARS][256];

private:
    void FreeGrid();
    void ClearOtsAndMakeUp();
};
