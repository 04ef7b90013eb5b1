/*
 * Resets controllers of an instrument's parts by walking one fixed table of rows. The send loop
 * asks for each part whether the choice covers it, pauses, has the part's messages built from the
 * ticked rows, and passes them to the instrument one by one. The same table serves both
 * transmission modes, each reading its own columns. The loop blocks its caller for at least the
 * sum of the pauses requested, and the instrument's part array must stay unchanged meanwhile.
 */
#include "app/instruments/PartInit.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/SysExAddressMaps.h"

namespace {

constexpr int kNone = -1;
// The byte of the SysEx checksum's first summed byte (the address).
constexpr int kChecksumStart = 5;

// One row of the table: the group that ticks it (kNone: always sent), up to three controllers and
// SysEx address bytes (kNone ends them) with their value.
struct PART_INIT_ROW {
    int Group;
    int Controllers[3];
    int ControllerValue;
    int Addresses[3];
    int AddressValue;
};

// Row order is sending order and is independent of the group numbers: group 14 goes out before
// group 13. The controller and address columns are separate lists, so groups 2 to 9, which have no
// address, send nothing in SysEx mode.
constexpr PART_INIT_ROW kRows[] = {
    {0, {16, kNone, kNone}, 0, {0x1F, kNone, kNone}, 0},
    {1, {17, kNone, kNone}, 0, {0x20, kNone, kNone}, 0},
    {2, {18, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {3, {19, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {4, {20, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {5, {80, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {6, {81, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {7, {82, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {8, {83, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {9, {84, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {kNone, {kNone, kNone, kNone}, 0, {0x13, kNone, kNone}, 1},
    {kNone, {127, kNone, kNone}, 0, {kNone, kNone, kNone}, 0},
    {10, {91, kNone, kNone}, 0, {0x22, kNone, kNone}, 0},
    {11, {93, kNone, kNone}, 0, {0x21, kNone, kNone}, 0},
    {12, {73, 75, 72}, 64, {0x34, 0x35, 0x36}, 64},
    {14, {76, 77, 78}, 64, {0x30, 0x31, 0x37}, 64},
    {13, {74, 71, kNone}, 64, {0x32, 0x33, kNone}, 64},
};

} // namespace

bool PartInitCovers(CInstrument* instrument, int part, int choice)
{
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[part])
        return false;
    const CInstrumentPart* object = instrument->m_Parts[part];
    if (object->GetKind() == PART_KIND_OTHER)
        return false;
    // A part without a receive channel (none in its table, or a value above 15) gets nothing.
    const int channel = object->GetRxChannel();
    if (channel < 0 || channel > 15)
        return false;
    switch (choice) {
    case PART_INIT_ALL_PARTS:
        return true;
    case PART_INIT_TONE_PARTS:
        return instrument->IsTonePart(part, nullptr);
    case PART_INIT_STYLE_PARTS:
        return instrument->IsStylePart(part);
    case PART_INIT_SONG_PARTS:
        return instrument->IsSongPart(part);
    // Any other choice is taken as a part index: 4 covers part 4 alone, and a number that is no
    // index covers nothing.
    default:
        return part == choice;
    }
}

std::vector<MIDI_MESSAGE> PartInitMessages(const CInstrument* instrument, int part, const PART_INIT_CHOICE& choice)
{
    std::vector<MIDI_MESSAGE> messages;
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[part])
        return messages;
    const CInstrumentPart* object = instrument->m_Parts[part];
    const int channel = object->GetRxChannel();
    const bool controlChange = choice.Mode == PART_INIT_CONTROL_CHANGE;
    // The part's GS address: an arranger keeps it with the part; for the others it follows from
    // the part's index (the part number alone would address the system block).
    const int block = PartAddressBase(object->GetKind());
    // Song part 9 gets block 0x40 and number 0x10. An index without a byte in its block, such as 3
    // in block 0x50, gives -1 and falls back to the part's own number.
    int number = instrument->IsArrangerQL() ? object->m_Number : PartToAddressByte(part, block);
    if (number < 0)
        number = object->m_Number;
    // Only control changes need the channel, as it goes into their status byte; SysEx addresses
    // the part instead.
    if (controlChange && (channel < 0 || channel > 15))
        return messages;
    for (const PART_INIT_ROW& row : kRows) {
        // An out-of-range group counts as unticked, which keeps the Groups lookup inside its
        // array.
        if (row.Group != kNone && !(row.Group >= 0 && row.Group < PART_INIT_GROUPS && choice.Groups[row.Group]))
            continue;
        for (int k = 0; k < 3; ++k) {
            MIDI_MESSAGE message;
            if (controlChange) {
                if (row.Controllers[k] == kNone)
                    break;
                // Status 0xB0 with the channel in the low four bits: channel index 9 gives 0xB9.
                // The range check above keeps the channel from spilling into the status bits.
                const BYTE bytes[3] = {static_cast<BYTE>(0xB0 | channel), static_cast<BYTE>(row.Controllers[k]),
                                       static_cast<BYTE>(row.ControllerValue)};
                MidiMessageSet(&message, bytes, 3);
            } else {
                if (row.Addresses[k] == kNone)
                    break;
                // Data bytes inside a SysEx message must stay below 0x80, hence the masks. The
                // block byte stands at index 5, which is what kChecksumStart names; the 0 before
                // 0xF7 is the place of the checksum.
                const BYTE bytes[11] = {0xF0,
                                        static_cast<BYTE>(instrument->m_MakerId & 0x7F),
                                        static_cast<BYTE>(instrument->m_DeviceId & 0x7F),
                                        0x42,
                                        0x12,
                                        static_cast<BYTE>(block & 0x7F),
                                        static_cast<BYTE>(number & 0x7F),
                                        static_cast<BYTE>(row.Addresses[k]),
                                        static_cast<BYTE>(row.AddressValue),
                                        0,
                                        0xF7};
                MidiMessageSet(&message, bytes, 11);
            }
            messages.push_back(message);
        }
    }
    return messages;
}

int SendPartInit(CInstrument* instrument, const PART_INIT_CHOICE& choice,
                 const std::function<void(int part, int count)>& progress)
{
    if (!instrument)
        return 0;
    const int count = instrument->m_PartCount;
    int sent = 0;
    for (int part = 0; part < count; ++part) {
        if (progress)
            progress(part, count);
        if (!PartInitCovers(instrument, part, choice.Part))
            continue;
        InstrumentPause(PART_INIT_PAUSE);
        // The length tells the two forms apart: a control change has 3 bytes and passes 0, a SysEx
        // message has 11 and passes the index from which its checksum is summed.
        for (MIDI_MESSAGE& message : PartInitMessages(instrument, part, choice))
            instrument->SendMessage(&message, message.Length > 3 ? kChecksumStart : 0, part, -1, 0);
        // Counts parts, not messages. Each mode has a row that is always sent, so a covered part
        // gets at least one message.
        ++sent;
    }
    return sent;
}
