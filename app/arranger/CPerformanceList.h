// One performance list of a QL arranger in memory, with every record: reading and writing *.ups
// files, inserting, copying, renaming and deleting performances, capturing the instrument's set-up
// as a new performance, importing and exporting, and the meaning of each byte of a record (the
// byte map: description, apply to and capture from the instrument).
//
// The class is split by concern: CPerformanceList.cpp (records, fields, edits),
// CPerformanceListFile.cpp (*.ups reading and writing), CPerformanceListExport.cpp (capture of
// the current set-up, import, text export and single-performance export) and
// CPerformanceListByteMap.cpp (DescribeByte).
//
// Threads: a list belongs to the user-interface thread; its modified flag is atomic because the
// processing thread marks the current mode's list modified when a performance name arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/arranger/PerformanceRecord.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrumentApplication;
class CInstrumentQL;
struct STYLE_TYPE;

// Insert modes of InsertPerformance (and of CDialogParaNamePerform).
constexpr int INSERT_AT_HEAD = 0;
constexpr int INSERT_AT_TAIL = 1;
constexpr int INSERT_ALPHABETICALLY = 2;
constexpr int INSERT_AT_POSITION = 3;
constexpr int INSERT_REPLACE = 4;  // rename only in the dialog

// Modes of DescribeByte.
constexpr int BYTE_MAP_DESCRIBE = 0;  // the description only
constexpr int BYTE_MAP_APPLY = 1;     // the record byte into the instrument model
constexpr int BYTE_MAP_CAPTURE = 2;   // the byte's value from the instrument model

class CPerformanceList {
public:
    CPerformanceList();
    ~CPerformanceList();
    CPerformanceList(const CPerformanceList&) = delete;
    CPerformanceList& operator=(const CPerformanceList&) = delete;

    // ---- Records and fields --------------------------------------------------------------------
    // Frees the records (modified when there were any), count and capacity 0, work record zeroed,
    // path and song name emptied; with an instrument its performance-based styles are dropped.
    void Clear() { FreeRecords(); }
    void Clear(CInstrumentQL* instrument);
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    // The record i for 0 <= i < count; null otherwise.
    QL_PERFORMANCE* GetRecord(int i);
    const QL_PERFORMANCE* GetRecord(int i) const;
    // Room for n records (new ones zeroed, their QL-6 part from the record before or the
    // defaults); with setCount the count becomes n. 0, or 1 when the block cannot grow: the list
    // then keeps its records and capacity.
    int Grow(int n, bool setCount);
    // One more record, a copy of record when given; 0, or 5 when growing fails.
    int AppendRecord(const QL_PERFORMANCE* record);
    // Records after i move down by one.
    void Delete(int i);
    // Inserts (modes 0 to 3) or replaces (mode 4, a position below the count) a performance; a
    // given record is copied, then the given texts written into their fields. The position, or -1.
    int InsertPerformance(const char* name, const QL_PERFORMANCE* record, const char* styleText, const char* songText,
                          int mode, int position, CInstrumentApplication* app = nullptr);
    // A copy of record i written over record target with name (asked for with the name dialog when
    // null) and record i's style and song texts. target, or -1 (cancelled, or a bad index).
    int ReinsertPerformance(int i, const char* name, int unused, int target, CInstrumentApplication* app = nullptr);
    // Asks for a new name of record i (name dialog, rename only); i, or -1.
    int RenamePerformance(int i, CInstrumentApplication* app = nullptr);
    // The text of a name field (up to its length or the first NUL); 1 for an index outside the list.
    int GetFieldText(int i, CString* text, int kind) const;
    // The field's first length - 1 bytes zeroed and at most length - 2 characters written; the last
    // byte of the field keeps its value. Marks the list modified; 0.
    int SetFieldText(QL_PERFORMANCE* record, const char* text, int kind);
    // The internal style number (byte 385 << 8 | byte 386) of record i; -1 outside the list, and -1
    // with *external set when byte 385 is 255.
    int GetStyleIndex(int i, bool* external) const;
    // Copies the first L bytes of record i (the rest zeroed) and, when asked, the style it refers to
    // and its style and song texts. 0 when the style text was read, else 1.
    int GetPerformanceData(int i, BYTE* destination, STYLE_TYPE** style, CInstrumentQL* instrument,
                           CString* styleText, CString* songText);

    // ---- Format --------------------------------------------------------------------------------
    // Header and record length of the model (at most 40 and 1800; larger values are refused after
    // "Memory problems in the definition of the Performances" and the format kept).
    void SetFormat(int headerLength, int recordLength, CInstrumentApplication* app = nullptr);
    void SetNameFields(const int lengths[PERFORMANCE_FIELDS], const int offsets[PERFORMANCE_FIELDS]);
    int GetHeaderLength() const { return m_HeaderLength; }
    int GetRecordLength() const { return m_RecordLength; }
    // The file header of this list: the magic, zeros, then the count and length fields.
    void BuildHeader(BYTE* header, int headerLength) const;
    const BYTE* GetHeaderImage() const { return m_HeaderImage; }

    // ---- Files ---------------------------------------------------------------------------------
    // 0, or 1 cannot open / format not supported, 2 header, 3 records (after a message each). A file
    // cut inside a performance gives its complete ones, 0 and a message.
    int ReadFile(const char* path, bool append, bool firstOnly, CInstrumentQL* instrument, bool withoutStyles,
                 CInstrumentApplication* app = nullptr);
    // 0, or 1 (nothing to write, cannot open, records) or 2 (header) after a message.
    int WriteFile(const char* path, CInstrumentQL* instrument, CInstrumentApplication* app = nullptr);

    // ---- Capture, import, export ---------------------------------------------------------------
    // 0, 3 (capture failed), 5 (not inserted) or 255 (no instrument, cancelled).
    int AddFromCurrentConfiguration(int index, CInstrumentQL* instrument, bool ask, CInstrumentApplication* app);
    // 0, -2 (no performance in the file), -8 (no instrument), -9 (not inserted).
    int ImportPerformance(CInstrumentApplication* app, CInstrumentQL* instrument);
    // 0, 23 (not ready), 1 (no file, a report failed), 2 (a load failed), 3 (no backup).
    int ExportText(CInstrumentQL* instrument, bool single, int selected, bool reportFlag, CInstrumentApplication* app);
    // Asks for the name of the text file; false when none was chosen.
    bool ExportCsv(CString* path, CInstrumentApplication* app);
    // Writes performance index as a list of its own to a *.ups file the user chooses (never this
    // list's own file). 0, 1 cancelled or refused, 2 not written.
    int ExportPerformance(int index, CInstrumentQL* instrument, CInstrumentApplication* app);

    // ---- Byte map ------------------------------------------------------------------------------
    // For one byte position of a record: the description (when asked), and in apply mode the
    // record byte applied to the instrument model (under its locks), in capture mode the byte's
    // value from it. 1 when the position lies outside the record, or for apply and capture when the
    // instrument has no input thread (its look-up tables live there); 0 otherwise.
    static int DescribeByte(CInstrumentQL* instrument, const QL_PERFORMANCE* record, int position, int mode,
                            BYTE* captured, CString* description, CInstrumentApplication* app);
    // Applies a whole record position by position (ascending); 0, or 1 when the map stopped.
    static int ApplyRecord(CInstrumentQL* instrument, const QL_PERFORMANCE* record, CInstrumentApplication* app);

    // ---- State ---------------------------------------------------------------------------------
    bool IsModified() const { return m_Modified.load() != 0; }
    void SetModified(bool modified) { m_Modified.store(modified ? 1 : 0); }
    const CString& GetPath() const { return m_Path; }
    void SetPath(const char* path) { m_Path = path; }
    const CString& GetSongName() const { return m_SongName; }
    void SetSongName(const char* name) { m_SongName = name; }
    QL_PERFORMANCE* GetWorkRecord() { return &m_WorkRecord; }
    int GetFieldLength(int kind) const { return kind >= 0 && kind < PERFORMANCE_FIELDS ? m_FieldLengths[kind] : 0; }
    int GetFieldOffset(int kind) const { return kind >= 0 && kind < PERFORMANCE_FIELDS ? m_FieldOffsets[kind] : 0; }
    // Every record dropped and the format zeroed (the model set-up sets it again).
    void ResetFormat();

private:
    int MessageBox(CInstrumentApplication* app, const char* text, UINT style = 0) const;
    // The records freed, count and capacity 0, work record zeroed, path and song name emptied.
    void FreeRecords();

    CString m_Path;
    CString m_SongName;
    BYTE m_HeaderImage[QL_HEADER_MAX] = {};
    std::int32_t m_Capacity = 0;
    std::int32_t m_Count = 0;
    QL_PERFORMANCE* m_Records = nullptr;
    QL_PERFORMANCE m_WorkRecord{};
    std::atomic<BYTE> m_Modified{0};
    std::int32_t m_HeaderLength = 0;
    std::int32_t m_RecordLength = 0;
    std::int32_t m_FieldLengths[PERFORMANCE_FIELDS] = {PERFORMANCE_FIELD_LENGTH, PERFORMANCE_FIELD_LENGTH,
                                                       PERFORMANCE_FIELD_LENGTH};
    std::int32_t m_FieldOffsets[PERFORMANCE_FIELDS] = {0, 715, 971};
};
