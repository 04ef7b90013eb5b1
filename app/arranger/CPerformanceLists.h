// The performance lists of a QL arranger (one per CInstrumentQL, one more in the application for
// the Performance List Manager): in mode 0 the names of the arranger's list read over MIDI, in
// mode 1 a whole list from a *.ups file; the channels on which the arranger selects performances
// and reports its list number, the list number, and the letter filter and visibility flags of the
// performance subpage.
//
// The class is split by concern: CPerformanceLists.cpp (lists, names, filter) and
// CPerformanceListsMode.cpp (the mode change, which loads or requests a list).
//
// Threads: the processing thread writes the received names, the list name and the list number;
// the user-interface thread does everything else. The name list guards its rows itself (see
// CPerformanceNameList); mode, channels and list number are atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/arranger/CPerformanceList.h"
#include "app/arranger/CPerformanceNameList.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrumentApplication;

constexpr int PERFORMANCE_MODE_NAMES = 0;  // names read over MIDI
constexpr int PERFORMANCE_MODE_FILE = 1;   // a list from a *.ups file

// Letter classes of the filter: 'A'..'Z' and 'a'..'z' 0 to 25, a digit 26, anything else 27.
constexpr int PERFORMANCE_LETTER_CLASSES = 28;
int PerformanceLetterClass(char first);

class CPerformanceLists {
public:
    CPerformanceLists();
    ~CPerformanceLists();
    CPerformanceLists(const CPerformanceLists&) = delete;
    CPerformanceLists& operator=(const CPerformanceLists&) = delete;

    // The *.ups list cleared (without instrument) and the name list emptied.
    void Clear();
    // Everything to the defaults: the records and the filter arrays freed, the name list reset, the
    // *.ups list's format zeroed (the model set-up sets it again), visibility reset.
    void Reset();
    // Letter flags (every entry 1) and selected classes (every entry 0); a count stays 0 when not
    // positive or when its allocation fails.
    void AllocFilterArrays(int letterCount, int selectedCount);
    void FreeFilterArrays();
    // FreeFilterArrays, Clear and Reset.
    void ReleaseAll();
    // Every visible flag 1; the list of the current mode emptied.
    void ResetVisibility();
    // The visible flags from the letter classes of the names (of the name list, in both modes).
    void ApplyLetterFilter();
    // From min(start, count - 1) down to 1, counting the visible entries (the start included): the
    // index where the count reaches steps; 0 when fewer are visible.
    int StepVisibleBack(int count, int start, int steps) const;

    int GetListNumber() const { return m_ListNumber.load(); }
    void SetListNumber(int number) { m_ListNumber.store(number); }
    bool IsModified() const;
    // The flag of the list of the mode cleared; ClearBothModified clears both lists' flags.
    void ClearModified();
    void ClearBothModified();
    void SetModified();
    // The count of the current mode: records (mode 1) or names (mode 0).
    int GetCount() const;
    // Mode 1 the performance name of record index, mode 0 the name of row index.
    void GetName(int index, CString* text) const;
    // Mode 1 only, 0 <= index < count: the style field, or the song field when that is empty; 0.
    // Otherwise 1 and an empty text.
    int GetEntryName(int index, CString* text) const;
    // A name received over MIDI for row index (rows above 998 change nothing); the current mode's
    // list is marked modified.
    void SetReceivedName(int index, const char* name);
    // Asks before losing modifications, switches the mode, and loads (mode 1) or requests (mode 0)
    // the new list; false when the user kept the old mode or the load failed.
    bool SetMode(int mode, CInstrumentApplication* app);

    int GetMode() const { return m_Mode.load(); }
    void SetModeValue(int mode) { m_Mode.store(static_cast<BYTE>(mode)); }
    CPerformanceList& List() { return m_List; }
    const CPerformanceList& List() const { return m_List; }
    CPerformanceNameList& Names() { return m_NameList; }
    const CPerformanceNameList& Names() const { return m_NameList; }
    bool IsVisible(int index) const { return index >= 0 && index < PERFORMANCE_NAME_ROWS && m_Visible[index] != 0; }
    int GetLetterFlagCount() const { return m_LetterFlagCount; }
    std::int32_t* GetLetterFlags() { return m_LetterFlags; }
    int GetSelectedClassCount() const { return m_SelectedClassCount; }
    std::int32_t* GetSelectedClasses() { return m_SelectedClasses; }

    std::atomic<int> m_PerformanceChannel{12};  // 0-based; -1 off
    std::atomic<int> m_ListChannel{12};
    std::int32_t m_Reserved = 0;
    std::int16_t m_InstrumentId = INSTRUMENT_NONE;
    BYTE m_PageFlags[2] = {1, 1};
    std::int32_t m_PageValues[3] = {};
    std::int32_t m_FilterKind = 2;  // 0 none, 1 one letter class, 2 a set of letter classes

private:
    std::atomic<BYTE> m_Mode{PERFORMANCE_MODE_FILE};
    CPerformanceNameList m_NameList;
    CPerformanceList m_List;
    std::atomic<int> m_ListNumber{-1};
    BYTE m_Visible[PERFORMANCE_NAME_ROWS];
    std::int32_t m_LetterFlagCount = 0;
    std::int32_t* m_LetterFlags = nullptr;
    std::int32_t m_SelectedClassCount = 0;
    std::int32_t* m_SelectedClasses = nullptr;
};
