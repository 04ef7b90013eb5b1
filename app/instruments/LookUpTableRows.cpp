/*
 * Turns part look-up tables and substitute lists into text rows, and exports the tables as CSV.
 * TakeLookUpTableSnapshot can copy one sub-part under the table's lock; BuildLookUpTableRows then
 * shows the copy with its columns side by side, and BuildLookUpTableHalf shows one column alone.
 * Those two take no lock themselves and both walk LUT_ROW_ORDER, so their entries come in the same
 * order. ExportLookUpTables works from the parts' own tables instead of a copy.
 */
#include "app/instruments/LookUpTableRows.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/SoundRecord.h"
#include "platform/base/Files.h"
#include "suite/PartParameters.h"

// Each number indexes both Controller4Parts and the arrays of SUBPART_LUT. An entry missing here
// appears in neither builder's output, even when it holds a value.
const int LUT_ROW_ORDER[LUT_ROW_ORDER_COUNT] = {128, 0,   32,  7,   11,  10,  91,  93,  130, 129, 131, 134, 165, 167,
                                                164, 166, 163, 71,  74,  73,  75,  72,  76,  77,  78,  162, 5,   65,
                                                135, 154, 156, 155, 158, 157, 159, 161, 160, 138, 139, 140, 141, 142,
                                                143, 137, 132, 133, 145, 146, 148, 147, 150, 151, 153, 152, 149, 169};

namespace {

// A colour as the windows take it: red in the low byte, then green, then blue.
constexpr DWORD Rgb(int red, int green, int blue)
{
    // The components are not masked, so each must stay within 0 to 255 or it spills into the next
    // colour. Rgb(0, 240, 0) gives 0x00F000.
    return static_cast<DWORD>(red | green << 8 | blue << 16);
}

CInstrumentPart* PartOf(CInstrument* instrument, int part)
{
    if (!instrument || !instrument->m_Parts || part < 0 || part >= instrument->m_PartCount)
        return nullptr;
    // The slot itself may hold null, so callers test the result even for an index within range.
    return instrument->m_Parts[part];
}

CString SoundName(CInstrument* instrument, int key)
{
    if (key < 0 || !instrument)
        return "---";
    const SOUND_TYPE* sound = instrument->FindSoundByKey(key, true);
    if (!sound)
        return "---";
    CString name;
    RecordGetName(sound, &name);
    return name;
}

// A half holds a value when its flag is set and the value is not the unset byte (a track without
// bank select receives its banks as unset).
bool HoldsValue(BYTE flag, BYTE value)
{
    return flag != 0 && value != LUT_UNSET;
}

CString ValueText(CInstrument* instrument, int entry, BYTE flag, BYTE value, bool hexadecimal)
{
    if (!HoldsValue(flag, value))
        return "---";
    CString text;
    if (hexadecimal)
        text.Format("%02X", value);
    else
        FormatParameterValue(instrument, Controller4Parts[entry].DisplayType, value, -1, &text);
    return text;
}

// Explains where the sent value comes from. With both a received and a defined value the adapt
// status decides; with one of them the text names that source; with neither it stays empty.
CString AdaptText(CInstrument* instrument, const SUBPART_LUT& sub, int entry, bool hexadecimal)
{
    if (sub.SentFlags[entry] != 1)
        return "not required";
    const bool received = sub.ReceivedFlags[entry] == 1 && sub.ReceivedValues[entry] != LUT_UNSET;
    const bool defined = sub.DefinedFlags[entry] == 1 && sub.DefinedValues[entry] != LUT_UNSET;
    CString text;
    if (received && defined) {
        switch (sub.AdaptStatus[entry]) {
        case ADAPT_REPLACE:
            if (hexadecimal) {
                text.Format("substitute: %02X", sub.DefinedValues[entry]);
            } else {
                CString value;
                FormatParameterValue(instrument, Controller4Parts[entry].DisplayType, sub.DefinedValues[entry], -1,
                                     &value);
                text.Format("substitute: %s", value.GetString());
            }
            break;
        case ADAPT_SCALE:
            // AdaptFactor counts thousandths: 1250 shows as "1.25 * received".
            text.Format("%.2lf * received", sub.AdaptFactor[entry] * 0.001);
            break;
        default:
            // Any other status leaves the text empty, although both values are present.
            break;
        }
        return text;
    }
    if (received)
        return "received via MIDI";
    if (defined)
        return "defined in VEXA";
    return text;
}

} // namespace

// The entry picks the hue and the source picks the brightness: a defined value gives the bright
// shade, a received one alone the dark shade. Entry 7 is blue 255 when defined, also if it was
// received too, and blue 160 when only received.
DWORD LookUpTableRowColour(int entry, bool defined, bool received, bool table)
{
    if (!table)
        return Rgb(200, 200, 200);
    // Must stay ahead of the test of the two flags: BuildLookUpTableRows passes false for both on
    // the sound row, which would otherwise turn grey.
    if (entry == LUT_ROW_SOUND_PATCH)
        return Rgb(250, 0, 0);
    if (!defined && !received)
        return Rgb(200, 200, 200);
    switch (entry) {
    case 0:
    case 32:
        return defined ? Rgb(255, 0, 255) : Rgb(160, 0, 160);
    case 7:
    case 10:
    case 11:
    case 91:
    case 93:
        return defined ? Rgb(0, 0, 255) : Rgb(0, 0, 160);
    case 128:
        return defined ? Rgb(255, 0, 0) : Rgb(160, 0, 0);
    default:
        if (entry >= 71 && entry <= 78)
            return defined ? Rgb(0, 240, 0) : Rgb(0, 160, 0);
        return defined ? Rgb(0, 0, 0) : Rgb(50, 50, 50);
    }
}

// False leaves *out untouched, but *count is valid either way: 0 without a table, else the number
// of sub-parts. A call with subPart -1 therefore serves to ask for the count alone.
bool TakeLookUpTableSnapshot(CInstrument* instrument, int part, int subPart, SUBPART_LUT* out, int* count)
{
    if (count)
        *count = 0;
    CInstrumentPart* partObject = PartOf(instrument, part);
    PART_LUT* lut = partObject ? partObject->GetPartLut() : nullptr;
    if (!lut)
        return false;
    // Held until the return, so that the count, the range check and the copy all see the same
    // state of the table as long as writers take this lock too.
    CPartLutLock lock(lut);
    const int subParts = lut->SubPartCount > 0 && lut->SubParts ? lut->SubPartCount : 0;
    if (count)
        *count = subParts;
    if (subPart < 0 || subPart >= subParts)
        return false;
    if (out)
        *out = lut->SubParts[subPart];
    return true;
}

void BuildLookUpTableRows(const SUBPART_LUT* sub, CInstrument* instrument, bool hexadecimal, std::vector<LUT_ROW>* rows)
{
    if (!rows)
        return;
    rows->clear();
    if (!sub)
        return;
    // The sound row always comes first, even when all three keys are none. The reference is valid
    // only until the next emplace_back, which may move the rows, so the row is completed before
    // the loop.
    LUT_ROW& patch = rows->emplace_back();
    patch.Entry = LUT_ROW_SOUND_PATCH;
    patch.Type = "Sound Patch";
    patch.Number = "---";
    patch.Received = SoundName(instrument, sub->ReceivedKey);
    patch.Defined = SoundName(instrument, sub->DefinedKey);
    patch.Sent = SoundName(instrument, sub->SentKey);
    patch.Colour = LookUpTableRowColour(LUT_ROW_SOUND_PATCH, false, false);
    for (int entry : LUT_ROW_ORDER) {
        const bool received = HoldsValue(sub->ReceivedFlags[entry], sub->ReceivedValues[entry]);
        const bool defined = HoldsValue(sub->DefinedFlags[entry], sub->DefinedValues[entry]);
        const bool sent = HoldsValue(sub->SentFlags[entry], sub->SentValues[entry]);
        // One held value in any of the three columns is enough for a row; the columns without one
        // show "---".
        if (!(received || defined || sent) || Controller4Parts[entry].Kept != 1)
            continue;
        LUT_ROW& row = rows->emplace_back();
        row.Entry = entry;
        row.Type = Controller4Parts[entry].Name;
        // Entries above 127 show no number. Entry 91 reads "091" in decimal and "5B" in
        // hexadecimal.
        if (entry > 127)
            row.Number = "---";
        else
            row.Number.Format(hexadecimal ? "%02X" : "%03d", entry);
        row.Received = ValueText(instrument, entry, sub->ReceivedFlags[entry], sub->ReceivedValues[entry], hexadecimal);
        row.Defined = ValueText(instrument, entry, sub->DefinedFlags[entry], sub->DefinedValues[entry], hexadecimal);
        row.Sent = ValueText(instrument, entry, sub->SentFlags[entry], sub->SentValues[entry], hexadecimal);
        row.Adapt = AdaptText(instrument, *sub, entry, hexadecimal);
        // The sent value plays no part in the colour, so a row that holds only a sent value is
        // grey.
        row.Colour = LookUpTableRowColour(entry, defined, received);
    }
}

int ExportLookUpTables(CInstrument* instrument, int part, bool hexadecimal, const char* name)
{
    if (!instrument || !name)
        return 1;
    // A negative part means all of them: with 16 parts the range is 0 to 15.
    const int first = part < 0 ? 0 : part;
    const int last = part < 0 ? instrument->m_PartCount - 1 : part;
    bool any = false;
    // Looks for a table before the file is opened, so that an export with nothing to write returns
    // 1 without touching the file. The later results are 2 when opening fails and 3 when closing
    // does.
    for (int p = first; p <= last; ++p)
        any = any || (PartOf(instrument, p) && PartOf(instrument, p)->GetPartLut());
    if (!any)
        return 1;
    AtomicFile file;
    if (PartLutCsvOpen(&file, name) != 0)
        return 2;
    for (int p = first; p <= last; ++p) {
        CInstrumentPart* partObject = PartOf(instrument, p);
        if (const PART_LUT* lut = partObject ? partObject->GetPartLut() : nullptr)
            PartLutWriteCsv(lut, p, hexadecimal, file.Stream());
    }
    return PartLutCsvClose(&file) == 0 ? 0 : 3;
}

// Gives one column as lines of name, tab and value. Only that column's own values count, so the
// three halves of one sub-part can differ in length; the sound line is there in each.
void BuildLookUpTableHalf(const SUBPART_LUT* sub, CInstrument* instrument, int half, bool hexadecimal,
                          std::vector<CString>* lines)
{
    if (!lines)
        return;
    lines->clear();
    if (!sub || half < LUT_HALF_RECEIVED || half > LUT_HALF_SENT)
        return;
    const BYTE* flags = half == LUT_HALF_RECEIVED  ? sub->ReceivedFlags
                        : half == LUT_HALF_DEFINED ? sub->DefinedFlags
                                                   : sub->SentFlags;
    // Flags, values and key must be chosen by the same half, or values would be tested against
    // another column's flags.
    const BYTE* values = half == LUT_HALF_RECEIVED  ? sub->ReceivedValues
                         : half == LUT_HALF_DEFINED ? sub->DefinedValues
                                                    : sub->SentValues;
    const int key = half == LUT_HALF_RECEIVED ? sub->ReceivedKey : half == LUT_HALF_DEFINED ? sub->DefinedKey : sub->SentKey;
    CString line;
    line.Format("Sound Patch\t%s", SoundName(instrument, key).GetString());
    lines->push_back(line);
    for (int entry : LUT_ROW_ORDER) {
        if (!HoldsValue(flags[entry], values[entry]) || Controller4Parts[entry].Kept != 1)
            continue;
        line.Format("%s\t%s", Controller4Parts[entry].Name,
                    ValueText(instrument, entry, flags[entry], values[entry], hexadecimal).GetString());
        lines->push_back(line);
    }
}

void BuildSubstituteRows(const CSubstituteList* list, int instrumentId, std::vector<SUBSTITUTE_ROW>* rows)
{
    if (!rows)
        return;
    rows->clear();
    if (!list)
        return;
    for (size_t i = 0; i < list->m_Substitutes.size(); ++i) {
        const CSubstitute& s = list->m_Substitutes[i];
        // A negative track is either none or the mark of a control track, and neither gets a row.
        if (s.m_Track < 0)
            continue;
        const CInstrumentPart* part = s.GetAssignedPart();
        if (!part || (instrumentId != INSTRUMENT_NONE && s.m_InstrumentId != instrumentId))
            continue;
        char track[4] = {};
        char subPart[4] = {};
        SubTrackLetter(s.m_SubTrack, track);
        SubTrackLetter(s.m_SubPart, subPart);
        SUBSTITUTE_ROW& row = rows->emplace_back();
        // The index in m_Substitutes, not the row number: if the first substitute is skipped, the
        // first row has Position 1.
        row.Position = static_cast<int>(i);
        row.InstrumentId = s.m_InstrumentId;
        // Track and part are shown counting from 1: track 0 with sub-track 1 reads "01-B". A
        // negative sub-track or sub-part leaves its buffer empty and becomes a blank, since a zero
        // character would end the text early.
        row.Text.Format("\t%02d-%c \t%d\t%d\t%c", s.m_Track + 1, track[0] ? track[0] : ' ', part->GetRxChannel(),
                        s.m_PartIndex + 1, subPart[0] ? subPart[0] : ' ');
    }
}
