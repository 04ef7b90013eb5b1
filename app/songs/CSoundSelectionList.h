// The list of the sound selection dialog ("Sound Substitution Table"), without windows: the sounds of
// one instrument or user-defined instrument filtered by sound type, program, bank and category; per
// sound the state of its entry in the global substitution table; the sort by a column; and the
// substitution of the selected sounds, which stores one entry per sound with the substitute the
// user chose.
#pragma once

#include <cstdint>
#include <vector>

#include "app/instruments/SoundRecord.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEditorSong;
class CInstrument;
class CSongApplication;
class CSoundBox;

// The choices of the dialog's combo boxes.
struct SOUND_SELECTION_FILTER {
    int InstrumentId = INSTRUMENT_NONE;
    int SoundType = 0;        // 0 sounds, 1 drum sets
    int Numbering = 0;        // 0 programs from 0, 1 from 1
    int Program = -1;         // -1 none
    int Bank = -1;            // -1 none; a SOUND_BANK row (sound module), else a packed bank key
    int Category = 0;         // 0 none, 1 to 37 a SOUND_CATEGORY row, 38 drum sets
};
constexpr int SOUND_SELECTION_DRUM_SETS = 38;

// Row pictures: no entry, an entry taken without asking, an entry offered.
constexpr int SOUND_SELECTION_IMAGE_NONE = 0;
constexpr int SOUND_SELECTION_IMAGE_SELECTED = 1;
constexpr int SOUND_SELECTION_IMAGE_SUGGESTED = 2;

constexpr int SOUND_SELECTION_COLUMNS = 8;

struct SOUND_SELECTION_ROW {
    SOUND_TYPE Sound{};     // the sound (for a user-defined instrument made from its definition)
    std::uint64_t Data = 0;  // the sound's position, or (user-defined instrument) its packed patch id
    int Image = SOUND_SELECTION_IMAGE_NONE;
    int TargetInstrument = INSTRUMENT_NONE;  // the first entry of the table for the sound; INSTRUMENT_NONE none
    int TargetSound = -1;
};

// The entries of "Filter Sound Bank" beyond " NONE " for an instrument: text and filter value.
struct SOUND_SELECTION_BANK {
    CString Text;
    int Value = -1;
};

class CSoundSelectionList {
public:
    explicit CSoundSelectionList(CSongApplication* app);

    // The instrument of an id: a user-defined instrument for a user id, else the instrument object;
    // false when neither exists.
    bool SetInstrument(int instrumentId);
    CInstrument* GetInstrument() const { return m_pInstrument; }
    CSoundBox* GetUserInstrument() const { return m_pUserInstrument; }
    // The bank entries of the shown instrument.
    std::vector<SOUND_SELECTION_BANK> GetBanks() const;

    // The rows anew for the filter (its instrument set with SetInstrument first); the sort of the
    // last column clicked is applied again.
    void Build(const SOUND_SELECTION_FILTER& filter);
    const std::vector<SOUND_SELECTION_ROW>& GetRows() const { return m_Rows; }
    // The text of a cell: the name, the category's long name, the bank, program (from 0 or 1), bank
    // MSB, bank LSB, and the target instrument and sound of the sound's table entry.
    CString CellText(int row, int column) const;

    // A click on a column's title: the same column again reverses the order, another one becomes
    // the sort column with the order kept. Columns 0 (name), 1 (category), 3 (program), 4 (bank
    // MSB) and 5 (bank LSB) sort; the others leave the rows in their order.
    void OnColumnClick(int column);
    int GetSortColumn() const { return m_SortColumn; }
    int GetSortSign() const { return m_SortSign; }

    // The substitute chosen for the first selected row (rows: in list order) stored for every
    // selected row that names a sound: 0 done (the rows rebuilt), 1 stopped (nothing selected, an
    // invalid first row, no substitute chosen, the assignment failed or an entry could not be
    // stored).
    int SubstituteRows(const std::vector<int>& rows, CEditorSong* workspace);

private:
    // The sound of a row as an entry of the table; false when the row names no sound.
    bool MakeEntry(const SOUND_SELECTION_ROW& row, SOUND_SUBSTITUTION* entry) const;
    void Sort();

    CSongApplication* m_pApp;
    SUBSTITUTION_TABLE* m_pTable;
    int m_InstrumentId = INSTRUMENT_NONE;
    CInstrument* m_pInstrument = nullptr;
    CSoundBox* m_pUserInstrument = nullptr;
    SOUND_SELECTION_FILTER m_Filter;
    std::vector<SOUND_SELECTION_ROW> m_Rows;
    int m_SortColumn = -1;
    int m_SortSign = 1;
};
