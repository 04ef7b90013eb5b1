// The song: 32 channel tracks, the master track, the suite track, names, section markers, a
// modified flag and the song parameters.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/base/CString.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"
#include "suite/MiruvoApi.h"

constexpr int SONG_TRACKS = 32;

class CMiruvoApp;  // the program's application object; the library never uses it

// One section of a song.
struct MIDI_MARKER_TYPE {
    char Name[32];        // zero-terminated
    short StartBar;       // -1 unset
    short EndBar;         // -1 unset
    short Value;          // kept by the program, 0 at allocation
    int EventCount[16];   // channel events of the section, per MIDI channel
};

class MIRUVO_API CSongMIDI {
public:
    CSongMIDI();
    CSongMIDI(const CSongMIDI&) = delete;
    ~CSongMIDI();
    // Copies the parameters, the modified flag, both names and the markers; not the tracks.
    CSongMIDI& operator=(const CSongMIDI& other);

    // Channel tracks numbered 0-31, not modified, names empty, no markers.
    void Init();
    // Empties the event and patch lists and the names of all 34 tracks; without keepSetup also
    // resets index, reference, style fields and channel.
    void DeleteAllTracks(bool keepSetup);
    // Grows the marker block to count records (new ones initialised): 0, or 1 without memory
    // (no markers left).
    int MarkerAlloc(int count);
    // Counts of channel track 0-31 (0 for any other number).
    int GetNumberEvents(int track) const;
    int GetNumberPatches(int track) const;

    void SetModifiedFlag() { m_Modified = true; }
    void ResetModifiedFlag() { m_Modified = false; }
    bool GetModifiedFlag() const { return m_Modified; }

    CSongPara* GetParaPtr() { return &m_Para; }
    void GetParameter(CSongPara* out) const;
    void SetParameter(const CSongPara* para);
    // Numerator x resolution.
    int GetTicksPerBar() const;
    // Sections of the master track from its markers: 0, 1 no section, 2 invalid tempo
    // information, 10 no memory.
    int EvaluateMarkers();

    // Standard MIDI Files (SongRead.cpp, SongWrite.cpp; codes and modes in MidiFile.h).
    // Reads "<path>.mid" (offset < 1) or the file embedded at offset in "<path>.mvs": the file's
    // bytes go to ReadMemory; the byte log goes to "<path>.Read.log" when log is set.
    int Read(CString* path, int mode, long offset, bool log, int progressFactor, CMiruvoApp* app = nullptr);
    // Reads a Standard MIDI File held in memory (size bytes from its header on), with the modes,
    // messages and results of Read; the byte log goes to log when given.
    int ReadMemory(const unsigned char* bytes, size_t size, int mode, int progressFactor, FILE* log = nullptr);
    // One chunk at the file's position.
    int ReadTrack(FILE* file, int index, bool allToMaster, bool byChannel, int progressFactor, FILE* log);
    // Writes "<path>.mid", or appends to "<path>.mvs" (mode 3), through a temporary file.
    int Write(CString* path, int mode, bool log);
    // Track index -1 master, -2 suite, 0-31 channel track; file must be seekable.
    int WriteTrack(FILE* file, int index, FILE* log);
    int WriteChannelEvent(FILE* file, const CDataMIDI* data, int channel, int* dataBytes, int* statusBytes);
    int WriteSysExEvent(FILE* file, const CDataMIDI* data, int* dataBytes, int* statusBytes, int* deltaBytes);
    int WriteMetaEvent(FILE* file, const CDataMIDI* data, int* dataBytes, int* statusBytes);

    // Reads "<path>.mid" (mode true: everything into the master track) and exports one track
    // (below 2 the master track, else channel track - 2) as "<path> Dec.csv", "<path> Hex.csv",
    // "<path>.mmh", "<path>.mmd" and "<path>.txt", each when its argument is not 0 (SongConvert.cpp).
    // 0 done, 1 reading failed, 2 an output could not be opened or written whole.
    int Convert(CString* path, bool mode, long offset, bool log, int track, int decimalCsv, int decimalMessages,
                int hexadecimalCsv, int hexadecimalMessages, int sketch, bool dumpLines);

    CTrackMIDI m_Tracks[SONG_TRACKS];
    CTrackMIDI m_MasterTrack;
    CTrackMIDI m_SuiteTrack;
    CString m_FileName;
    CString m_PathName;
    int m_MarkerCount;
    MIDI_MARKER_TYPE* m_Markers;
    bool m_Modified;
    CSongPara m_Para;

private:
    void ReleaseMarkers();
    int AddMarker(const char* name, int startBar, int endBar, const int* counts);
};
