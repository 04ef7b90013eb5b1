// What the look-up-table dialog shows of a part's table, without windows: a copy of one sub-table
// taken under its table's lock, the rows of the list (texts and colours), and the CSV export of one
// part's or every part's table.
//
// The dialog keeps only the instrument id, the part and the sub-part; every use finds the table
// anew (the input thread may free or shrink the sub-tables meanwhile), and a sub-part past the
// table's count shows nothing.
#pragma once

#include <vector>

#include "app/instruments/PartLut.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrument;
class CSubstituteList;

// The first row, the sound patch.
constexpr int LUT_ROW_SOUND_PATCH = 0xFFFF;
// The entries of the list, in their fixed order.
constexpr int LUT_ROW_ORDER_COUNT = 56;
extern const int LUT_ROW_ORDER[LUT_ROW_ORDER_COUNT];

struct LUT_ROW {
    int Entry = LUT_ROW_SOUND_PATCH;  // the Controller4Parts entry (the item data)
    CString Type;
    CString Number;                   // "CC #"
    CString Received;
    CString Defined;
    CString Sent;
    CString Adapt;                    // "Adapt Mode"
    DWORD Colour = 0;                 // the text colour (COLORREF)
};

// The sub-table that part / subPart of the instrument shows now: copied under its table's lock;
// false (nothing shown) without an instrument, a part, a table or sub-tables, or for a sub-part
// that is negative or past the table's count. *count receives the table's sub-table count (0 when
// none).
bool TakeLookUpTableSnapshot(CInstrument* instrument, int part, int subPart, SUBPART_LUT* out, int* count);

// The rows of a sub-table (null: none): the sound patch first, then the listed entries whose
// received, defined or sent flag is set, in LUT_ROW_ORDER. Value texts are "%02X" in hexadecimal
// mode, otherwise the parameter's value text of the instrument.
void BuildLookUpTableRows(const SUBPART_LUT* sub, CInstrument* instrument, bool hexadecimal, std::vector<LUT_ROW>* rows);

// The text colour of a row: red for the sound patch; a bright colour for a defined entry, a dark one
// for an entry only received, grey for neither and for every row without a table.
DWORD LookUpTableRowColour(int entry, bool defined, bool received, bool table = true);

// Writes the CSV of one part's table (part) or of every part's table (part -1, in part order) to
// "<name>.csv": 0 written, 1 nothing to write (no instrument, part or table), 2 the file cannot be
// opened, 3 the write failed.
int ExportLookUpTables(CInstrument* instrument, int part, bool hexadecimal, const char* name);

// The halves of a sub-table that the substitutes' dialog shows.
constexpr int LUT_HALF_RECEIVED = 0;
constexpr int LUT_HALF_DEFINED = 1;
constexpr int LUT_HALF_SENT = 2;

// The lines of one half of a sub-table (null: none): its sound first ("Sound Patch\t<name>"), then
// "<name>\t<value text>" per listed entry whose flag of that half is set, in LUT_ROW_ORDER.
void BuildLookUpTableHalf(const SUBPART_LUT* sub, CInstrument* instrument, int half, bool hexadecimal,
                          std::vector<CString>* lines);

// One line of the substitutes' list: "\t%02d-%c \t%d\t%d\t%c" of the track number, the letter of
// the sub-track, the receive channel (0 to 15) of the assigned part, the part number and the letter
// of the sub-part; its position in the list of substitutes.
struct SUBSTITUTE_ROW {
    int Position = -1;
    int InstrumentId = INSTRUMENT_NONE;
    CString Text;
};
// The lines of the substitutes with a track and an assigned part, in list order; those of one
// instrument only unless instrumentId is INSTRUMENT_NONE.
void BuildSubstituteRows(const CSubstituteList* list, int instrumentId, std::vector<SUBSTITUTE_ROW>* rows);
