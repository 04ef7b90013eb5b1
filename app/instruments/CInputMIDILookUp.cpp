// CInputMIDI: the part look-up tables: mapping of received controllers and programs, the table
// commands of the program, and the reset of the received values.
#include "app/instruments/CInputMIDI.h"

#include <algorithm>
#include <cstring>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/midi/KeyOperations.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "suite/PartParameters.h"
#include "suite/Patch.h"

namespace {

constexpr int kResetCodeDefaults = 307;

} // namespace

// Turns a value received for a controller row into the value to play. It takes no lock: both
// callers hold the one of the table. out is written only with MAP_VALUE_OK, so a caller must look
// at the result before using it.
int MapPartControllerValue(PART_LUT* lut, SUBPART_LUT* sub, int row, int value, int* out, bool* changed)
{
    // Cleared before the first return, so a refused row does not report a change.
    if (changed)
        *changed = false;
    if (row < 0 || row >= LUT_ENTRIES)
        return MAP_VALUE_NOTHING;
    int v = value;
    // A negative value asks for the value last received in this row to be mapped again, which
    // takes a sub-part to read it from.
    if (v < 0) {
        if (!sub)
            return MAP_VALUE_NOTHING;
        v = sub->ReceivedValues[row];
    }
    // Without a sub-part there is nothing to adapt: the value passes through unchanged and is only
    // noted as received in the default sub-part.
    if (!sub) {
        if (out)
            *out = v;
        if (lut) {
            lut->DefaultSubPart.ReceivedFlags[row] = 1;
            lut->DefaultSubPart.ReceivedValues[row] = static_cast<BYTE>(v);
        }
        return MAP_VALUE_OK;
    }
    const PART_PARAMETER_TYPE& entry = Controller4Parts[row];
    if (entry.Kind == PART_PARAMETER_KIND_DATA_ENTRY)
        return MAP_VALUE_DATA_ENTRY;
    int result = v;
    // The kind of row decides before the flag does. Bank select counts as 2, which matches neither
    // branch below, so a bank byte is never replaced or scaled.
    int defined = entry.Kind == PART_PARAMETER_KIND_BANK_SELECT ? 2 : sub->DefinedFlags[row];
    if (defined == 0) {
        // A row whose received flag is clear has no value to follow.
        if (!sub->ReceivedFlags[row])
            return MAP_VALUE_UNKNOWN_ROW;
        // Only a real difference sets changed, so a controller that repeats its value causes no
        // further report.
        if (v != sub->DefinedValues[row]) {
            // The received value becomes the defined one, here and in the default sub-part.
            sub->DefinedValues[row] = static_cast<BYTE>(v);
            if (lut)
                lut->DefaultSubPart.DefinedValues[row] = static_cast<BYTE>(v);
            if (changed)
                *changed = true;
        }
    } else if (defined == 1) {
        int centre = entry.Centre;
        switch (sub->AdaptStatus[row]) {
        // The defined value plays whatever arrives, until the status of the row changes.
        case ADAPT_REPLACE:
            result = sub->DefinedValues[row];
            break;
        // The first value after a definition fixes the factor between the distances from the
        // centre, kept in thousandths. With centre 64, received 100 and defined 82 it is 18 / 36 =
        // 0.5, stored as 500. The status then moves to ADAPT_SCALE, so the factor is computed once
        // and the same value is scaled right away.
        case ADAPT_COMPUTE: {
            int r = sub->ReceivedValues[row];
            // A received value on the centre has distance zero and would divide by zero; it gets
            // factor 1.
            double factor = r == centre ? 1.0 : static_cast<double>(sub->DefinedValues[row] - centre) / (r - centre);
            sub->AdaptFactor[row] = static_cast<std::int32_t>(factor * 1000.0);
            sub->AdaptStatus[row] = ADAPT_SCALE;
            [[fallthrough]];
        }
        case ADAPT_SCALE: {
            double factor = sub->AdaptFactor[row] * 0.001;
            // The distance from the centre is scaled, so the centre maps to itself. With factor
            // 0.5 and centre 64 a value of 120 becomes 56 * 0.5 + 64 = 92. Factor 2 would give
            // 176, which the clamp brings down to 127, the largest MIDI data value.
            int scaled = static_cast<int>((v - centre) * factor + centre);
            result = std::clamp(scaled, 0, 127);
            break;
        }
        // With another status the value plays as received.
        default:
            break;
        }
    }
    if (out)
        *out = result;
    return MAP_VALUE_OK;
}

// Stores the value as received, maps it, sends the result and then reports a changed definition.
// Returns 0 when the value was sent on to SendPartValue, 1 when the arguments or the store were
// refused, and otherwise the result of the mapping, with nothing sent.
int CInputMIDI::MapReceivedController(int channel, int part, PART_LUT* lut, int row, int value, WPARAM source)
{
    (void)channel;
    if (!lut || row < 0 || row >= LUT_ENTRIES)
        return 1;
    int active;
    {
        CPartLutLock lock(lut);
        active = lut->ActiveSubPart;
    }
    // The value as received, in the default sub-part and the active one.
    if (active >= 0) {
        // The value must be stored before the mapping below: an undefined row is mapped only if
        // its received flag is set, and ADAPT_COMPUTE reads the stored value. SubPartCommand also
        // reports the received value and tells the user about a bad index.
        if (SubPartCommand(LUT_COMMAND_RECEIVED_VALUE, part, lut, active, row, value) != 0)
            return 1;
    } else {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.ReceivedValues[row] = static_cast<BYTE>(value);
        lut->DefaultSubPart.ReceivedFlags[row] = 1;
    }
    int mapped = value;
    bool changed = false;
    int result;
    {
        CPartLutLock lock(lut);
        // The lock was released since the index was read, so it is checked again against the
        // present count. If the table has shrunk, the default sub-part does the mapping.
        SUBPART_LUT* sub = active >= 0 && active < lut->SubPartCount ? &lut->SubParts[active] : &lut->DefaultSubPart;
        result = MapPartControllerValue(lut, sub, row, value, &mapped, &changed);
    }
    if (result != MAP_VALUE_OK)
        return result;
    // Called after the lock has been given up, since SendPartValue takes it itself.
    SendPartValue(part, row, mapped, OUT_MESSAGE_RECEIVED);
    // The part lies in the low 16 bits and the row above them: part 2 and row 7 give 0x70002.
    // Changes caused by the program's own messages are not reported back.
    if (changed && source != OUT_MESSAGE_PROGRAM_MADE)
        ReportPartChanged(active, static_cast<LPARAM>(part & 0xFFFF) | static_cast<LPARAM>(row) << 16);
    return 0;
}

// Finds or creates the sub-part for a received program and makes it the active one, which decides
// the table that later controllers use. The result tells the caller whether the sound was known,
// new, unchanged, without a table, or a performance or list selection. Message boxes and reports
// wait until the lock is released.
int CInputMIDI::MapReceivedProgram(int channel, int part, PART_LUT* lut, int program, int* key, bool played)
{
    CInstrument* instrument = m_pBound;
    if (!instrument || !lut || channel < 0 || channel > 15)
        return MAP_PROGRAM_UNCHANGED;
    int msb = m_BankMSB[channel];
    int lsb = m_BankLSB[channel];
    // The program is the low byte, then the MSB, then the LSB: program 5 with MSB 121 and LSB 3
    // gives 0x37905. Bank bytes still at 0xFF go in as they are, so program 5 without a bank gives
    // 0xFFFF05.
    int k = (program & 0xFF) | msb << 8 | lsb << 16;
    // Handed out before the cases below, so the caller has the key whatever they return; only
    // refused arguments leave it untouched.
    if (key)
        *key = k;
    MIDI_PATCH_TYPE patch;
    patch.ID = k;
    PatchUnpackID(&patch);
    if (!instrument->IsChannelInUse(channel)) {
        {
            CPartLutLock lock(lut);
            // With no active sub-part, MapReceivedController works on the default one from here
            // on.
            lut->ActiveSubPart = -1;
            lut->DefaultSubPart.ReceivedKey = k;
            // A program without both bank bytes names no sound: the defined one stays.
            if (msb <= 127 && lsb <= 127)
                lut->DefaultSubPart.DefinedKey = k;
        }
        instrument->MarkPartSoundChanged(part);
        if (m_pApp)
            m_pApp->SetPartPaneDirty();
        return MAP_PROGRAM_NO_TABLE;
    }
    BYTE drumFlag = 0;
    if (m_pArranger && m_pApp) {
        // On these two arranger channels a bank MSB can select something other than a sound. Such
        // a program returns before the lock is taken and leaves the tables as they were.
        int styleControl2 = m_pApp->GetArrangerChannel(m_InstrumentId, KEY_PATCH_STYLE_CONTROL_2);
        int performance2 = m_pApp->GetArrangerChannel(m_InstrumentId, KEY_PATCH_PERFORMANCE_2);
        // On this channel MSB 111 and 127 mark the new table as drums. Another MSB counts as a
        // performance selection, unless the caller says the channel is played.
        if (channel == styleControl2) {
            if (msb == 111 || msb == 127)
                drumFlag = 1;
            else if (!played)
                return MAP_PROGRAM_PERFORMANCE;
        }
        if (channel == performance2 && msb == 122 && !played)
            return MAP_PROGRAM_LIST;
    }
    // Look-up, growth and fill under one hold of the lock: a reset from another thread in between
    // would leave the index pointing past the tables.
    int count;
    bool known = false;
    bool full = false;
    bool failed = false;
    int index = -1;
    {
        CPartLutLock lock(lut);
        int active = lut->ActiveSubPart;
        // The same sound again: no report, no redraw and no change to the tables.
        if (active >= 0 && active < lut->SubPartCount && lut->SubParts[active].ReceivedKey == k)
            return MAP_PROGRAM_UNCHANGED;
        for (int j = 0; j < lut->SubPartCount && !known; ++j) {
            if (lut->SubParts[j].ReceivedKey != k)
                continue;
            known = true;
            lut->ActiveSubPart = j;
            // The part's patch becomes the sound the sub-part plays.
            if (CInstrumentPart* p = Part(part)) {
                // The sound that plays can differ from the one received, because the sub-part may
                // define another.
                const SUBPART_SOUND playing = instrument->GetSubTableSound(lut, &lut->SubParts[j], p->GetKind());
                if (playing.Origin != SUBPART_SOUND_NONE) {
                    // The key is split into MSB, LSB and program, in this order: 0x37905 gives
                    // 0x79, 3 and 5. When the table yields no sound, the old patch stays.
                    p->m_Patch[0] = static_cast<BYTE>(playing.Key >> 8 & 0xFF);
                    p->m_Patch[1] = static_cast<BYTE>(playing.Key >> 16 & 0xFF);
                    p->m_Patch[2] = static_cast<BYTE>(playing.Key & 0xFF);
                }
            }
        }
        // Taken before the table grows, for the messages written after the lock is released.
        count = lut->SubPartCount;
        if (!known) {
            if (count >= INPUT_MAX_SUB_PARTS) {
                // A part takes at most so many sounds; a further one plays without a table of its own.
                full = true;
                lut->ActiveSubPart = -1;
                lut->DefaultSubPart.ReceivedKey = k;
            } else if (PartLutAddSubPartHeld(lut, false) != 0) {
                failed = true;
            } else {
                // The new sub-part is the last one, so its index is the new count less one.
                index = lut->SubPartCount - 1;
                lut->ActiveSubPart = index;
                lut->DrumFlag = drumFlag;
                SUBPART_LUT* added = &lut->SubParts[index];
                // The new sub-part starts from the values gathered in the default one. The copy
                // comes before the patches, so it cannot replace the keys that are set next.
                SubPartLutCopy(added, &lut->DefaultSubPart);
                SubPartLutSetPatches(&lut->DefaultSubPart, &patch, 1, nullptr, 0, nullptr, 0);
                // The new sub-part takes the received patch also as its defined one, so it begins
                // by playing the sound that arrived; the default sub-part takes it just once.
                SubPartLutSetPatches(added, &patch, 1, &patch, 1, nullptr, 0);
            }
        }
    }
    if (known) {
        instrument->MarkPartSoundChanged(part);
        if (m_pApp)
            m_pApp->SetPartPaneDirty();
        return MAP_PROGRAM_KNOWN;
    }
    if (full) {
        // Logged once per part, as each further sound would repeat it. Resetting the tables,
        // creating sub-parts or freeing them clears the mark.
        if (part >= 0 && part < INSTRUMENT_MAX_PARTS && !m_SubPartCapLogged[part]) {
            m_SubPartCapLogged[part] = true;
            LogWrite(LogCategory::Midi,
                     "%s: part %d has %d sound tables, the most it keeps; further sounds get none",
                     instrument->m_ModelName.GetString(), part + 1, count);
        }
        return MAP_PROGRAM_NO_TABLE;
    }
    if (failed) {
        CString text;
        text.Format("Memory problems with %s.\nNot enough memory available for Look-Up Table\nfor sound patches of "
                    "Part %d.\n(Requested size of table: %d)",
                    instrument->m_ModelName.GetString(), part + 1, count);
        // The box is shown with the lock released, so other threads can use the table while the
        // user reads.
        Box(text);
        return MAP_PROGRAM_UNCHANGED;
    }
    // The flag stands in the bits above the part and tells a new sound from a changed controller
    // row.
    ReportPartChanged(index, static_cast<LPARAM>(part & 0xFFFF) | PART_CHANGED_NEW_SUB_PART);
    return MAP_PROGRAM_NEW;
}

// Puts the input side back to "nothing received yet". The last values are cleared only for
// channels whose song or style parts the current mode includes; banks and performance selections
// are cleared for all.
void CInputMIDI::ResetReceivedValues()
{
    CInstrument* instrument = m_pBound;
    bool songs = ModeFlag(MODE_FLAG_SONG_PARTS);
    bool styles = ModeFlag(MODE_FLAG_STYLE_PARTS);
    for (int channel = 0; channel < 16; ++channel) {
        bool reset = instrument && ((songs && instrument->IsSongPart(channel)) || (styles && instrument->IsStylePart(channel)));
        if (reset)
            std::memset(m_LastValues[channel], LUT_UNSET, sizeof(m_LastValues[channel]));
    }
    // 0xFF lies above the MIDI data range and so stands for "no bank received"; MapReceivedProgram
    // checks for values up to 127 before it takes a bank as complete.
    std::memset(m_BankMSB, 0xFF, sizeof(m_BankMSB));
    std::memset(m_BankLSB, 0xFF, sizeof(m_BankLSB));
    m_LastPerformance = -1;
    m_LastPerformanceList = -1;
    // SendAllSoundsOff undoes this and the task state below: it stores 0 here and ends the
    // arranger's playing state.
    m_RedundancyFilter.store(1);
    if (m_pApp)
        m_pApp->SetTaskState(TASK_ARRANGER_PLAYING);
}

// --- Table commands ----------------------------------------------------------------------------

void CInputMIDI::OnLutSet(WPARAM wParam, LPARAM lParam)
{
    // lParam holds the command in its low and the part in its high 16 bits; wParam holds the
    // channel in the low byte and 24 bits of value above it. The part cannot come out negative, so
    // LutCommand does not spread this command over a channel.
    int command = static_cast<int>(lParam & 0xFFFF);
    int part = static_cast<int>(lParam >> 16 & 0xFFFF);
    int channel = static_cast<int>(wParam & 0xFF);
    int value = static_cast<int>(wParam >> 8 & 0xFFFFFF);
    LutCommand(command, channel, part, -1, value, LUT_VALUE_CLEAR);
}

// lParam packs the code into 4 bits, the sub-part into 16 and the part into 12: 0x00300021 is code
// 1, sub-part 2, part 3.
void CInputMIDI::OnLutSetSubPart(WPARAM wParam, LPARAM lParam)
{
    int code = static_cast<int>(lParam & 0xF);
    int subPart = static_cast<int>(lParam >> 4 & 0xFFFF);
    int part = static_cast<int>(lParam >> 20 & 0xFFF);
    int channel = static_cast<int>(wParam & 0xFF);
    int value = static_cast<int>(wParam >> 8 & 0xFFFFFF);
    // Only commands on a single sub-part may pass; the others read subPart and value differently.
    if (code > LUT_COMMAND_DEFINED_VALUE)
        return;
    // A channel from 0 to 15 addresses every part receiving on it, a higher number the one part
    // named in lParam. As the data is LUT_VALUE_CLEAR, the two value commands clear the defined
    // flag of a row here and set no value.
    if (channel <= 15)
        CommandForParts(code, channel, -1, subPart, value, LUT_VALUE_CLEAR);
    else
        LutCommand(code, -1, part, subPart, value, LUT_VALUE_CLEAR);
}

int CInputMIDI::CommandForParts(int command, int channel, int part, int subPart, int value, int data)
{
    // Every part of the instrument that receives on the channel.
    CInstrument* instrument = m_pBound;
    if (!instrument || channel < 0 || channel > 15)
        return 3;
    int tables = m_PartLutCount.load();
    // Stays 3 if no part receives on the channel; otherwise the result of the last part is
    // returned, and a refusal by an earlier one does not show.
    int result = 3;
    BYTE row[CHANNEL_PARTS_ROW];
    instrument->GetChannelParts(channel, row);
    for (int k = 0; k < CHANNEL_PARTS_ROW; ++k) {
        int p = row[k];
        // The parts stand at the front of the row; the first number that is no part ends the list.
        if (p >= tables || p >= instrument->m_PartCount)
            break;
        result = LutCommand(command, channel, p, subPart, value, data);
    }
    (void)part;
    return result;
}

// Carries out a command on sub-part a of one table; lut must not be null. Returns 0 when done and
// 4 when refused. For the two value commands, value is the row and data the controller value; for
// the key commands, value is the key.
int CInputMIDI::SubPartCommand(int command, int part, PART_LUT* lut, int a, int value, int data)
{
    CInstrument* instrument = m_pBound;
    const char* model = instrument ? instrument->m_ModelName.GetString() : "Instrument";
    CString text;
    bool valid;
    int count;
    {
        CPartLutLock lock(lut);
        count = lut->SubPartCount;
        valid = a >= 0 && a < count;
    }
    switch (command) {
    case LUT_COMMAND_RECEIVED_KEY:
    case LUT_COMMAND_DEFINED_KEY: {
        if (!valid) {
            text.Format(command == 0 ? "Problems with %s.\nLook-Up Table for received sound\npatches of Part %d not "
                                       "correct.\n(Size of Table: %d, Item Index: %d)"
                                     : "Problems with %s.\nLook-Up Table for selected sound\npatches of Part %d not "
                                       "correct.\n(Size of Table: %d, Item Index: %d)",
                        model, part + 1, count, a);
            Box(text);
            return 4;
        }
        {
            CPartLutLock lock(lut);
            // The default sub-part takes the key as well, so it keeps the latest one, and a
            // sub-part copied from it starts from there.
            if (command == LUT_COMMAND_RECEIVED_KEY) {
                lut->DefaultSubPart.ReceivedKey = value;
                lut->SubParts[a].ReceivedKey = value;
            } else {
                lut->DefaultSubPart.DefinedKey = value;
                lut->SubParts[a].DefinedKey = value;
            }
        }
        // Only a received key is reported from here; a defined one is stored without a report.
        if (command == LUT_COMMAND_RECEIVED_KEY)
            ReportPartChanged(a, static_cast<LPARAM>(part & 0xFFFF) | PART_CHANGED_NEW_SUB_PART);
        return 0;
    }
    case LUT_COMMAND_CLEAR_SUB_PART_DEFINED:
        if (!valid) {
            // A missing table leaves nothing to clear, so this goes to the log and does not
            // interrupt the user.
            LogWrite(LogCategory::Midi, "%s: part %d has no sound table %d to clear", model, part + 1, a);
            return 4;
        }
        {
            CPartLutLock lock(lut);
            SubPartLutClearDefinedFlags(&lut->SubParts[a]);
        }
        return 0;
    case LUT_COMMAND_RECEIVED_VALUE:
    case LUT_COMMAND_DEFINED_VALUE: {
        bool received = command == LUT_COMMAND_RECEIVED_VALUE;
        bool badRow = value < 0 || value >= LUT_ENTRIES;
        // A received value needs an existing sub-part. A defined one may come with index -1 and
        // then goes to the default sub-part alone.
        if (badRow || (received && !valid)) {
            text.Format("Problems with %s.\nLook-Up Table for selected controllers of Part %d not correct.\n(Size of "
                        "Table: %d, Item Index: %d)",
                        model, part + 1, badRow ? LUT_ENTRIES : count, badRow ? value : a);
            Box(text);
            return 4;
        }
        {
            CPartLutLock lock(lut);
            SUBPART_LUT* sub = valid ? &lut->SubParts[a] : nullptr;
            BYTE byte = static_cast<BYTE>(data & 0xFF);
            // Clearing the flag makes the row follow the received values again, as
            // MapPartControllerValue does for an undefined row. The default sub-part keeps its
            // flag.
            if (data == LUT_VALUE_CLEAR) {
                if (sub)
                    sub->DefinedFlags[value] = 0;
            } else if (received) {
                // A received value leaves the adaption as it is: a computed factor keeps scaling.
                for (SUBPART_LUT* target : {&lut->DefaultSubPart, sub}) {
                    if (!target)
                        continue;
                    target->ReceivedValues[value] = byte;
                    target->ReceivedFlags[value] = 1;
                }
            } else {
                SubPartLutSetValue(&lut->DefaultSubPart, value, nullptr, &byte, nullptr);
                if (sub)
                    SubPartLutSetValue(sub, value, nullptr, &byte, nullptr);
            }
        }
        if (received)
            ReportPartChanged(a, static_cast<LPARAM>(part & 0xFFFF) | static_cast<LPARAM>(value) << 16);
        return 0;
    }
    default:
        return 0;
    }
}

void CInputMIDI::ReportLutChanged(int part, int subPart)
{
    // One message per instrument until the user-interface thread has taken the changes.
    CInstrument* instrument = m_pBound;
    // The change is merged before anything is posted. If one is still waiting, that message will
    // cover this change too and no second one is needed.
    if (!instrument || !m_pApp || !instrument->MergeLutChange(part, subPart))
        return;
    // The sub-part travels plus one, so -1 for "the whole part" arrives as 0. If posting fails,
    // the merged change is taken out again; left there, it would look like a message under way and
    // hold back later ones.
    if (!m_pApp->PostToUserInterface(TM_UI_LUT_CHANGED, LutChangedWParam(m_InstrumentId, part),
                                     static_cast<LPARAM>(subPart + 1)))
        instrument->TakeLutChange(nullptr, nullptr);
}

// Sorts a command into three stages: those for the whole instrument, those for a channel, which
// CommandForParts turns into one call per part, and those for a single part. Returns 0 when done,
// 1 for a negative part, 2 for a part beyond the tables or no instrument; codes 3 and 4 come from
// CommandForParts and SubPartCommand.
int CInputMIDI::LutCommand(int command, int channel, int part, int subPart, int value, int data)
{
    CInstrument* instrument = m_pBound;
    int tables = m_PartLutCount.load();
    switch (command) {
    case LUT_COMMAND_RESET_TABLES:
        if (instrument) {
            // The value is a set of bits: two of them are passed on to the reset, and bit 0 asks
            // for a notice that the data changed.
            instrument->ResetPartLuts(m_PartLuts, tables, (value & 0x10) != 0, m_pApp,
                                      (value & LUT_RESET_FORGET_SENT) != 0);
            std::fill(std::begin(m_SubPartCapLogged), std::end(m_SubPartCapLogged), false);
            if (value & 1)
                instrument->NotifyDataChanged(m_pApp);
        }
        // Set and reported also without an instrument, so that a thread waiting for the event is
        // not left hanging.
        SetInstrumentEvent(EVENT_TABLES_RESET);
        ReportLutChanged(-1, -1);
        return 0;
    case LUT_COMMAND_WRITE_ALL:
        WriteLutCsv(-1, value == LUT_WRITE_APPEND);
        return 0;
    case LUT_COMMAND_CLEAR_RECEIVED:
    case LUT_COMMAND_CLEAR_DEFINED_FLAGS:
        for (int p = 0; p < tables; ++p) {
            PART_LUT* lut = &m_PartLuts[p];
            CPartLutLock lock(lut);
            // The default sub-part is cleared along with the others; otherwise the next sub-part
            // copied from it would bring the old values back.
            auto clear = [&](SUBPART_LUT* sub) {
                if (command == LUT_COMMAND_CLEAR_RECEIVED)
                    SubPartLutReset(sub, true, false, true);
                else
                    SubPartLutClearDefinedFlags(sub);
            };
            clear(&lut->DefaultSubPart);
            for (int j = 0; j < lut->SubPartCount; ++j)
                clear(&lut->SubParts[j]);
        }
        SetInstrumentEvent(command == LUT_COMMAND_CLEAR_RECEIVED ? EVENT_RECEIVED_CLEARED : EVENT_DEFINED_CLEARED);
        ReportLutChanged(-1, -1);
        return 0;
    default:
        break;
    }
    // Only the sub-part commands spread over a channel. CommandForParts calls back with a real
    // part number, so this branch is not taken twice.
    if (part < 0 && channel >= 0 && channel <= 15 && command <= LUT_COMMAND_DEFINED_VALUE)
        return CommandForParts(command, channel, part, subPart, value, data);
    // The commands a part waits for answer also when refused.
    int partEvent = command == LUT_COMMAND_CREATE_SUB_PARTS   ? 0
                    : command == LUT_COMMAND_REMOVE_SUB_PART ? 1
                    : command == LUT_COMMAND_FREE_SUB_PARTS  ? 2
                                                             : -1;
    if (part < 0 || part >= tables || !instrument) {
        // The part's event is set for a refused command too, as the thread that asked may be
        // waiting for it.
        SetPartEvent(part, partEvent);
        return part < 0 ? 1 : 2;
    }
    PART_LUT* lut = &m_PartLuts[part];
    const char* model = instrument->m_ModelName.GetString();
    switch (command) {
    case LUT_COMMAND_RECEIVED_KEY:
    case LUT_COMMAND_DEFINED_KEY:
    case LUT_COMMAND_CLEAR_SUB_PART_DEFINED:
    case LUT_COMMAND_RECEIVED_VALUE:
    case LUT_COMMAND_DEFINED_VALUE:
        return SubPartCommand(command, part, lut, subPart, value, data);
    case LUT_COMMAND_WRITE_PART:
        WriteLutCsv(part, false);
        return 0;
    case LUT_COMMAND_DRUM_FLAG: {
        CPartLutLock lock(lut);
        lut->DrumFlag = value != 0 ? 1 : 0;
    }
        // 0xFFF stands in the bits where a controller report has its row: the drum flag belongs to
        // no row.
        ReportPartChanged(subPart, static_cast<LPARAM>(part & 0xFFFF) | 0xFFF0000);
        return 0;
    case LUT_COMMAND_CREATE_SUB_PARTS: {
        // The number is held to the same limit at which MapReceivedProgram stops adding tables.
        int count = std::min(value, INPUT_MAX_SUB_PARTS);
        if (PartLutAllocSubParts(lut, count) != 0) {
            CString text;
            text.Format("Memory problems with %s.\nNot enough memory available for Look-Up Table\nfor sound patches of "
                        "Part %d.\n(Requested size of table: %d)",
                        model, part + 1, value);
            Box(text);
        } else {
            CPartLutLock lock(lut);
            for (int j = 0; j < lut->SubPartCount; ++j) {
                // The fresh sub-parts take over the values received so far; flags and defined
                // values are not copied here.
                std::memcpy(lut->SubParts[j].ReceivedValues, lut->DefaultSubPart.ReceivedValues, LUT_ENTRIES);
            }
        }
        m_SubPartCapLogged[part] = false;
        // Also reached after a failed allocation, since the waiting thread must go on either way.
        SetPartEvent(part, 0);
        ReportLutChanged(part, -1);
        return 0;
    }
    case LUT_COMMAND_REMOVE_SUB_PART:
        // The sub-part to remove is given in value; subPart is only passed on in the report.
        PartLutRemoveSubPart(lut, value);
        SetPartEvent(part, 1);
        ReportPartChanged(subPart, static_cast<LPARAM>(part & 0xFFFF));
        return 0;
    case LUT_COMMAND_FREE_SUB_PARTS:
        if (value == LUT_FREE_KEEP_SENT)
            PartLutKeepSent(lut, Part(part), m_pApp);
        else
            PartLutFreeSubParts(lut);
        m_SubPartCapLogged[part] = false;
        SetPartEvent(part, 2);
        ReportPartChanged(subPart, static_cast<LPARAM>(part & 0xFFFF));
        return 0;
    case LUT_COMMAND_CHANNEL_CHANGE: {
        // The part to take the table from is in bits 16 to 19 of the value: 0x30000 means part 3.
        // A part cannot take its own table, since freeing it first would leave nothing to copy.
        int source = value >> 16 & 0xF;
        if (source == part || source >= tables)
            return 0;
        // The order matters: the old table is freed, the source is copied, and only then does the
        // source go back to defaults. Resetting it earlier would copy the defaults.
        PartLutFree(lut);
        PartLutCopy(lut, &m_PartLuts[source]);
        PartLutInitDefaults(&m_PartLuts[source], kResetCodeDefaults, 0, Part(source), true, true, m_pApp);
        ReportPartChanged(subPart, static_cast<LPARAM>(part & 0xFFFF));
        return 0;
    }
    case LUT_COMMAND_CLEAR_PART_DEFINED: {
        {
            CPartLutLock lock(lut);
            SubPartLutClearDefinedFlags(&lut->DefaultSubPart);
            for (int j = 0; j < lut->SubPartCount; ++j)
                SubPartLutClearDefinedFlags(&lut->SubParts[j]);
        }
        ReportLutChanged(part, -1);
        return 0;
    }
    case LUT_COMMAND_DEFAULT_DEFINED_KEY: {
        {
            CPartLutLock lock(lut);
            // Only the default sub-part gets the key. SendPartSound uses this command when a sound
            // is defined but no sub-part is chosen.
            lut->DefaultSubPart.DefinedKey = value;
        }
        ReportLutChanged(part, -1);
        return 0;
    }
    default:
        return 0;
    }
}
