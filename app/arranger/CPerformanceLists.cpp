// CPerformanceLists: lists, names and the letter filter.
#include "app/arranger/CPerformanceLists.h"

#include <algorithm>
#include <cstring>
#include <new>

// Plain range tests keep the result independent of the locale: 'q' gives 16, '7' gives 26, and a
// space or an accented byte gives 27. The result stays within 0 to 27 and so fits an array of
// PERFORMANCE_LETTER_CLASSES entries.
int PerformanceLetterClass(char first)
{
    if (first >= 'A' && first <= 'Z')
        return first - 'A';
    if (first >= 'a' && first <= 'z')
        return first - 'a';
    if (first >= '0' && first <= '9')
        return 26;
    return 27;
}

CPerformanceLists::CPerformanceLists()
{
    std::memset(m_Visible, 1, sizeof(m_Visible));
    Reset();
}

CPerformanceLists::~CPerformanceLists()
{
    FreeFilterArrays();
}

void CPerformanceLists::Clear()
{
    m_List.Clear();
    m_NameList.Empty();
}

void CPerformanceLists::Reset()
{
    m_NameList.Reset();
    // The records and the filter arrays are freed here: a re-initialisation by type runs this for
    // a container that may hold both.
    m_List.ResetFormat();
    m_PerformanceChannel.store(12);
    m_ListChannel.store(12);
    m_Reserved = 0;
    m_InstrumentId = INSTRUMENT_NONE;
    m_Mode.store(PERFORMANCE_MODE_FILE);
    m_ListNumber.store(-1);
    m_PageFlags[0] = m_PageFlags[1] = 1;
    std::fill(std::begin(m_PageValues), std::end(m_PageValues), 0);
    m_FilterKind = 2;
    // Empties the list of the current mode, which was set to PERFORMANCE_MODE_FILE just above, so
    // m_List is meant; the name list has already been reset.
    ResetVisibility();
    // Comes after both lists were emptied, so that the reset itself does not count as an unsaved
    // change.
    ClearBothModified();
    FreeFilterArrays();
}

void CPerformanceLists::AllocFilterArrays(int letterCount, int selectedCount)
{
    FreeFilterArrays();
    if (letterCount > 0) {
        // When the allocation fails the pointer stays null and the count 0, which
        // ApplyLetterFilter treats as no filter.
        m_LetterFlags = new (std::nothrow) std::int32_t[static_cast<size_t>(letterCount)];
        if (m_LetterFlags) {
            std::fill(m_LetterFlags, m_LetterFlags + letterCount, 1);
            m_LetterFlagCount = letterCount;
        }
    }
    if (selectedCount > 0) {
        m_SelectedClasses = new (std::nothrow) std::int32_t[static_cast<size_t>(selectedCount)];
        if (m_SelectedClasses) {
            std::fill(m_SelectedClasses, m_SelectedClasses + selectedCount, 0);
            m_SelectedClassCount = selectedCount;
        }
    }
}

// Pointers and counts are cleared together, so a second call does no harm; ReleaseAll relies on
// this, as its Reset frees the arrays again.
void CPerformanceLists::FreeFilterArrays()
{
    delete[] m_LetterFlags;
    m_LetterFlags = nullptr;
    m_LetterFlagCount = 0;
    delete[] m_SelectedClasses;
    m_SelectedClasses = nullptr;
    m_SelectedClassCount = 0;
}

void CPerformanceLists::ReleaseAll()
{
    FreeFilterArrays();
    Clear();
    Reset();
}

// This discards data as well as flags: depending on the mode, the received names or the loaded
// records are gone afterwards.
void CPerformanceLists::ResetVisibility()
{
    std::memset(m_Visible, 1, sizeof(m_Visible));
    if (m_Mode.load() == PERFORMANCE_MODE_NAMES)
        m_NameList.Empty();
    else
        m_List.Clear();
}

void CPerformanceLists::ApplyLetterFilter()
{
    // The visible flags are rows of the name list: never more of them than rows.
    const int count = std::min(m_NameList.GetCount(), PERFORMANCE_NAME_ROWS);
    // Flags from count upwards keep their earlier value.
    for (int i = 0; i < count; ++i) {
        BYTE visible = 1;
        const int c = PerformanceLetterClass(m_NameList.GetFirstCharacter(i));
        if (m_FilterKind == 2) {
            // A class beyond the array stays visible: with 26 flags the digits (26) and the other
            // characters (27) cannot be hidden.
            if (c < m_LetterFlagCount && m_LetterFlags && m_LetterFlags[c] == 0)
                visible = 0;
        } else if (m_FilterKind == 1) {
            // Without the array there is no selected class: no filter.
            if (m_SelectedClassCount > 0 && m_SelectedClasses && c != m_SelectedClasses[0])
                visible = 0;
        }
        // With any other filter kind, 0 included, neither branch applies and the row is visible.
        m_Visible[i] = visible;
    }
}

// With count 10, start 8, steps 3 and row 7 hidden, the rows 8, 6 and 5 are counted and 5 is
// returned. Row 0 is not tested but is the fallback, also for an empty list, where j starts at -1.
int CPerformanceLists::StepVisibleBack(int count, int start, int steps) const
{
    int j = std::min({start, count - 1, PERFORMANCE_NAME_ROWS - 1});
    int seen = 0;
    for (; j >= 1; --j) {
        if (m_Visible[j])
            ++seen;
        if (seen >= steps)
            return j;
    }
    return 0;
}

bool CPerformanceLists::IsModified() const
{
    return m_List.IsModified() || m_NameList.IsModified();
}

void CPerformanceLists::ClearModified()
{
    if (m_Mode.load() == PERFORMANCE_MODE_FILE)
        m_List.SetModified(false);
    else
        m_NameList.SetModified(false);
}

void CPerformanceLists::ClearBothModified()
{
    m_List.SetModified(false);
    m_NameList.SetModified(false);
}

void CPerformanceLists::SetModified()
{
    if (m_Mode.load() == PERFORMANCE_MODE_FILE)
        m_List.SetModified(true);
    else
        m_NameList.SetModified(true);
}

int CPerformanceLists::GetCount() const
{
    return m_Mode.load() == PERFORMANCE_MODE_FILE ? m_List.GetCount() : m_NameList.GetCount();
}

void CPerformanceLists::GetName(int index, CString* text) const
{
    if (!text)
        return;
    text->Empty();
    if (m_Mode.load() == PERFORMANCE_MODE_FILE) {
        // A failed read must not leave partial text with the caller, so it is emptied once more.
        if (m_List.GetFieldText(index, text, PERFORMANCE_FIELD_NAME) != 0)
            text->Empty();
    } else {
        *text = m_NameList.GetName(index);
    }
}

int CPerformanceLists::GetEntryName(int index, CString* text) const
{
    if (text)
        text->Empty();
    if (m_Mode.load() != PERFORMANCE_MODE_FILE || index < 0 || index >= m_List.GetCount())
        return 1;
    CString name;
    // The status of both reads is ignored: an entry with neither style nor song still returns 0,
    // with an empty text.
    m_List.GetFieldText(index, &name, PERFORMANCE_FIELD_STYLE);
    if (name.IsEmpty())
        m_List.GetFieldText(index, &name, PERFORMANCE_FIELD_SONG);
    if (text)
        *text = name;
    return 0;
}

void CPerformanceLists::SetReceivedName(int index, const char* name)
{
    // A row that the name list refuses ends here, so it does not mark anything as modified.
    if (!m_NameList.SetName(index, name))
        return;
    SetModified();
}
