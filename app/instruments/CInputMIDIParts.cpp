// CInputMIDI: part values turned into messages for the THRU targets (or, where the instrument
// controls its parts, for its own output thread): sounds, part parameters, mapped controllers and
// the All Sounds Off after a MIDI Stop.
#include "app/instruments/CInputMIDI.h"

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SysExAddressMaps.h"
#include "app/midi/MessageRing.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/thread/ThreadMessages.h"
#include "suite/PartParameters.h"
#include "suite/Patch.h"

namespace {

constexpr int kResetCodeDefaults = 307;

// The length of a message in a ring slot: up to its F7, else the whole slot's content.
int MessageLength(const BYTE* bytes, int length)
{
    // The F7 counts as part of the message: F0 41 F7 00 with length 4 gives 3. Without an F7 the
    // full length is returned.
    int end = 0;
    while (end < length && bytes[end] != 0xF7)
        ++end;
    return end < length ? end + 1 : length;
}

} // namespace

// Every message of this part of the class leaves through here, short or packed. In the mode where
// the instrument controls its parts it goes to the instrument's own output thread, and is dropped
// if none is bound; otherwise it goes to the THRU targets.
void CInputMIDI::SendToDestination(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ModeFlag(MODE_FLAG_INSTRUMENT_CONTROLS)) {
        if (m_pBound)
            m_pBound->PostToOutput(message, wParam, lParam);
        return;
    }
    PostThru(message, wParam, lParam, false);
}

// Packs up to three bytes, the first one lowest: B0 07 64 becomes 0x6407B0. The length shares
// wParam with the source, so a source value must leave the low bits free.
void CInputMIDI::SendShortToDestination(const BYTE* bytes, int length, WPARAM source)
{
    DWORD packed = 0;
    for (int i = 0; i < length && i < 3; ++i)
        packed |= static_cast<DWORD>(bytes[i]) << (8 * i);
    SendToDestination(TM_OUT_SHORT_MESSAGE, source | static_cast<WPARAM>(length), static_cast<LPARAM>(packed));
}

void CInputMIDI::OnPartMessage(WPARAM wParam, LPARAM lParam)
{
    // wParam holds the kind in 4 bits and then part and sub-part in 12 bits each; 0xFFF in either
    // field means none and becomes -1.
    int kind = static_cast<int>(wParam & 0xF);
    int part = static_cast<int>(wParam >> 4 & 0xFFF);
    int subPart = static_cast<int>(wParam >> 16 & 0xFFF);
    if (part == 0xFFF)
        part = -1;
    if (subPart == 0xFFF)
        subPart = -1;
    BYTE bytes[MESSAGE_RING_SLOT_SIZE];
    int length = 0;
    bool haveBytes = false;
    // These kinds carry their values in lParam itself. For the others lParam is the address of a
    // ring slot and must not be read as numbers.
    const bool shortKind = kind == PART_MESSAGE_PROGRAM || kind == PART_MESSAGE_CONTROLLER ||
                           kind == PART_MESSAGE_PATCH_KEY || kind == PART_MESSAGE_PLAYING_KEY;
    if (!shortKind) {
        // A long one names a slot of the instrument's output ring; it is taken whatever the kind.
        if (MessageRingOfSlot(reinterpret_cast<const void*>(lParam), nullptr))
            haveBytes = MessageRingReadSlot(reinterpret_cast<const void*>(lParam), MessageRingNumberOf(wParam), bytes,
                                            &length);
    }
    bool needsPart = shortKind;
    // A short kind without a part is skipped. Long ones go on even with part -1, because some are
    // only forwarded, and SendPartSound and SendPartParameter refuse such a part themselves.
    if (!(needsPart && part < 0)) {
        switch (kind) {
        case PART_MESSAGE_PROGRAM:
            SendPartSound(static_cast<int>(lParam & 0xF), part, subPart, static_cast<int>(lParam >> 4 & 0xFF), false);
            break;
        case PART_MESSAGE_CONTROLLER:
            // Channel, row and value lie in bits 24, 12 and 0 upwards: 0x0200705A is channel 2,
            // row 7, value 90.
            SendPartParameter(static_cast<int>(lParam >> 24 & 0xF), part, subPart, static_cast<int>(lParam >> 12 & 0xFFF),
                              static_cast<int>(lParam & 0xFFF));
            break;
        case PART_MESSAGE_PATCH_KEY:
        case PART_MESSAGE_PLAYING_KEY:
            // Both kinds carry a full 24-bit key above the channel, but only a patch key is stored
            // as the part's defined sound; a playing key is just sent.
            SendPartSound(static_cast<int>(lParam & 0xF), part, subPart, static_cast<int>(lParam >> 4 & 0xFFFFFF), true,
                          kind == PART_MESSAGE_PATCH_KEY);
            break;
        case PART_MESSAGE_GS:
            // The highest byte read below is number 9, so ten bytes are needed.
            if (haveBytes && length >= 10) {
                int offset = bytes[7];
                if (offset == 0) {
                    // Offset 0 carries a sound: byte 8 is the MSB and byte 9 the program, while
                    // the LSB is set to 4. Bytes 00 and 10 (hex) give the key 0x40010.
                    SendPartSound(-1, part, subPart, bytes[9] | bytes[8] << 8 | 4 << 16, true);
                } else if (int row = GsAddressToController(offset); row >= 0) {
                    SendPartParameter(-1, part, subPart, row, bytes[8]);
                } else {
                    // An address that stands for no controller has no row in the tables, so the
                    // message goes on unchanged.
                    ForwardLongMessage(bytes, MessageLength(bytes, length), OUT_MESSAGE_PROGRAM_MADE);
                }
            }
            break;
        case PART_MESSAGE_ARRANGER:
            // The length is tested first, as byte 23 is read to recognise the message. Bytes 10,
            // 11 and 12 are MSB, LSB and program.
            if (haveBytes && length > 23 && bytes[7] == 0x6E && bytes[8] == 0 && bytes[23] == 0x51)
                SendPartSound(-1, part, subPart, bytes[12] | bytes[10] << 8 | bytes[11] << 16, true);
            break;
        case PART_MESSAGE_DATA_SET:
            // The same three bytes as above, one place further on, so 14 bytes are enough.
            if (haveBytes && length >= 14)
                SendPartSound(-1, part, subPart, bytes[13] | bytes[11] << 8 | bytes[12] << 16, true);
            break;
        case PART_MESSAGE_OWN:
            // No controller stands for it: it goes on as it is.
            if (haveBytes)
                ForwardLongMessage(bytes, MessageLength(bytes, length), OUT_MESSAGE_PROGRAM_MADE);
            break;
        default:
            break;
        }
    }
    if (m_pApp)
        m_pApp->RequestTableViewUpdate(m_InstrumentId, part, subPart);
}

// Stores a value set in the program as the defined one and sends it to the part. Rows from
// LUT_ENTRIES upwards are no controllers: three of them reset tables and the rest do nothing.
void CInputMIDI::SendPartParameter(int channel, int part, int subPart, int row, int value)
{
    (void)channel;
    CInstrument* instrument = m_pBound;
    int tables = m_PartLutCount.load();
    if (!instrument || row < 0 || part < 0 || part >= tables)
        return;
    PART_LUT* lut = &m_PartLuts[part];
    if (row < LUT_ENTRIES) {
        int count;
        {
            CPartLutLock lock(lut);
            count = lut->SubPartCount;
        }
        // A sub-part beyond the table is ignored; a negative one passes and means the default.
        if (subPart >= count)
            return;
        // The definition is stored before the mapping below, which reads the row's flag and
        // status.
        LutCommand(LUT_COMMAND_DEFINED_VALUE, -1, part, subPart, row, value & 0xFF);
        int mapped = value;
        int result;
        {
            CPartLutLock lock(lut);
            SUBPART_LUT* sub = subPart >= 0 ? &lut->SubParts[subPart] : PartLutGetSubPart(lut, -1);
            result = MapPartControllerValue(lut, sub, row, value, &mapped, nullptr);
        }
        // Data entry rows and rows without a received value give another result, and nothing is
        // sent for them.
        if (result == MAP_VALUE_OK)
            SendPartValue(part, row, value, OUT_MESSAGE_PROGRAM_MADE);
        return;
    }
    switch (row) {
    case 350:
        // Frees the tables of all parts, although the message names one; 351 frees only that one.
        for (int p = 0; p < tables; ++p)
            PartLutFree(&m_PartLuts[p]);
        break;
    case 351:
        PartLutFree(lut);
        break;
    case 352: {
        CPartLutLock lock(lut);
        if (subPart >= 0 && subPart < lut->SubPartCount) {
            SUBPART_LUT* sub = &lut->SubParts[subPart];
            // Cleared before the defaults are filled in, so nothing of the old contents remains
            // among them.
            SubPartLutClear(sub);
            SubPartLutFillDefaults(sub, kResetCodeDefaults, lut->DrumFlag, Part(part), true, true, m_pApp);
        }
        break;
    }
    default:
        break;
    }
}

// Works out the key to play, stores it as the defined sound if asked to, and sends it. A plain
// program is completed with the bank defined for the sub-part. A negative channel skips the test
// for a channel in use.
void CInputMIDI::SendPartSound(int channel, int part, int subPart, int programOrKey, bool isKey, bool defines)
{
    CInstrument* instrument = m_pBound;
    if (!instrument || part < 0 || part >= m_PartLutCount.load())
        return;
    if (channel >= 0 && !instrument->IsChannelInUse(channel))
        return;
    PART_LUT* lut = &m_PartLuts[part];
    CInstrumentPart* partObject = Part(part);
    bool chosen;
    bool define = defines;
    int key;
    {
        CPartLutLock lock(lut);
        // Without an enabled part and an existing sub-part the default sub-part supplies the bank
        // and, if needed, the sound.
        chosen = partObject && partObject->IsEnabled() && subPart >= 0 && subPart < lut->SubPartCount;
        const SUBPART_LUT* sub = chosen ? &lut->SubParts[subPart] : &lut->DefaultSubPart;
        const BYTE msb = sub->DefinedValues[PART_PARAMETER_BANK_MSB];
        const BYTE lsb = sub->DefinedValues[PART_PARAMETER_BANK_LSB];
        if (isKey)
            key = programOrKey & 0xFFFFFF;
        else if (msb > 127 || lsb > 127)
            key = LUT_KEY_NONE;  // without a bank the program names no sound
        else
            key = (programOrKey & 0xFF) | msb << 8 | lsb << 16;
        // A sound the instrument lacks (of those it lists) is one to map, not one chosen: the
        // sub-part plays its own, and a suggestion stays a suggestion.
        if (key < 0 || (instrument->m_SoundCount > 0 && !instrument->HasSoundOfKey(key))) {
            key = instrument->GetSubTableSound(lut, sub, partObject ? partObject->GetKind() : PART_KIND_UNSET).Key;
            define = false;
        }
    }
    // The table has no sound to offer either, so nothing is stored or sent.
    if (key < 0)
        return;
    // Storing waits until the lock block has ended, since LutCommand takes the lock itself.
    // Without a chosen sub-part the key goes to the default one only.
    if (define && chosen)
        LutCommand(LUT_COMMAND_DEFINED_KEY, -1, part, subPart, key, 0);
    else if (define)
        LutCommand(LUT_COMMAND_DEFAULT_DEFINED_KEY, -1, part, 0, key, 0);
    SendPartKey(part, key & 0xFFFFFF, OUT_MESSAGE_PROGRAM_MADE);
}

// Sends a sound as bank select and program change or as a packed data set, depending on the part's
// controller mode, and then notes it in the tables as sent. The early returns leave the tables
// alone because nothing went out.
void CInputMIDI::SendPartKey(int part, int key, WPARAM source)
{
    if (part < 0 || part >= m_PartLutCount.load())
        return;
    PART_LUT* lut = &m_PartLuts[part];
    int mode;
    {
        // The mode is read from the default sub-part, so it holds for the whole part and not for a
        // single sound.
        CPartLutLock lock(lut);
        mode = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE];
    }
    MIDI_PATCH_TYPE patch;
    patch.ID = key;
    PatchUnpackID(&patch);
    // An unset bank byte (above 127) is no bank: it is not sent as one.
    if (mode == 1) {
        int channel = PartRxChannel(part);
        if (channel < 0)
            return;
        BYTE msb[3] = {static_cast<BYTE>(0xB0 | channel), 0, patch.BankMSB};
        BYTE lsb[3] = {static_cast<BYTE>(0xB0 | channel), 32, patch.BankLSB};
        BYTE program[2] = {static_cast<BYTE>(0xC0 | channel), static_cast<BYTE>(patch.Program & 0x7F)};
        // Bank select comes before the program change, because by the MIDI standard a bank takes
        // effect with the next program change.
        if (patch.BankMSB <= 127)
            SendShortToDestination(msb, 3, source);
        if (patch.BankLSB <= 127)
            SendShortToDestination(lsb, 3, source);
        SendShortToDestination(program, 2, source);
    } else if (patch.BankMSB > 127 || patch.BankLSB > 127) {
        // The data set carries both bank bytes: without them it would name a sound that is none.
        return;
    } else {
        // The output thread builds the 11-byte data set: address part, LSB, MSB; value the program.
        DWORD packed = static_cast<DWORD>(part & 0xFF) << 24 | static_cast<DWORD>(patch.BankLSB) << 16 |
                       static_cast<DWORD>(patch.BankMSB) << 8 | patch.Program;
        SendToDestination(TM_OUT_LONG_MESSAGE, source | OUT_MESSAGE_PART_SOUND | 14,
                          static_cast<LPARAM>(packed));
    }
    CPartLutLock lock(lut);
    SubPartLutSetPatches(&lut->DefaultSubPart, nullptr, 0, nullptr, 0, &patch, 1);
    // The active index is checked under this lock, as the table may have shrunk while the messages
    // were being sent.
    if (lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount)
        SubPartLutSetPatches(&lut->SubParts[lut->ActiveSubPart], nullptr, 0, nullptr, 0, &patch, 1);
}

// Sends one controller value by the route its row allows: as a control change, or as one of two
// packed data sets that the output thread receives. A row with no route, or a part without a
// channel or address number, sends nothing.
void CInputMIDI::SendPartValue(int part, int row, int value, WPARAM source)
{
    CInstrumentPart* partObject = Part(part);
    // Values outside 0 to 127 are dropped, not clamped, as they would not fit a MIDI data byte.
    if (!partObject || part >= m_PartLutCount.load() || row < 0 || row >= LUT_ENTRIES || value < 0 || value > 127)
        return;
    PART_LUT* lut = &m_PartLuts[part];
    int mode;
    {
        CPartLutLock lock(lut);
        mode = lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE];
    }
    const PART_PARAMETER_TYPE& entry = Controller4Parts[row];
    bool sent = false;
    // A controller that no data set carries goes as the control change in every mode: a part's
    // (portamento time, expression) and a plain one (the portamento switch).
    const bool controller =
        entry.Kind == PART_PARAMETER_KIND_CONTROLLER_PART || entry.Kind == PART_PARAMETER_KIND_CONTROLLER;
    const bool channelOnly = controller && entry.GsAddress[0] == 0 && entry.OwnAddress[0] == 0;
    // Rows 120 to 127 are the channel mode messages of MIDI and go as control changes in every
    // mode. Lower rows do so when the mode is not 0 or when the row has no address; the others
    // take the first address the entry has.
    if ((row >= 120 && row <= 127) || (row < 120 && (mode != 0 || channelOnly))) {
        int channel = PartRxChannel(part);
        if (channel >= 0) {
            BYTE message[3] = {static_cast<BYTE>(0xB0 | channel), static_cast<BYTE>(row), static_cast<BYTE>(value)};
            SendShortToDestination(message, 3, source);
            sent = true;
        }
    } else if (entry.GsAddress[0] != 0) {
        // The block byte tells song parts (0x40) from the others (0x50), and the part's number is
        // looked up within that block.
        int block = partObject->m_Kind == PART_KIND_SONG ? 0x40 : 0x50;
        int number = PartToAddressByte(part, block);
        if (number >= 0) {
            // Block, part number, last address byte and value, from high to low: 0x40, 0x11, 0x19
            // and 100 would pack to 0x40111964.
            DWORD packed = static_cast<DWORD>(block) << 24 | static_cast<DWORD>(number) << 16 |
                           static_cast<DWORD>(entry.GsAddress[2]) << 8 | static_cast<DWORD>(value);
            SendToDestination(TM_OUT_LONG_MESSAGE, source | OUT_MESSAGE_DATA_SET_11 | 11, static_cast<LPARAM>(packed));
            sent = true;
        }
    } else if (entry.OwnAddress[0] != 0) {
        int address = PartToSystemAddressByte(part, 0x18);
        if (address >= 0) {
            DWORD packed = static_cast<DWORD>(entry.OwnAddress[0]) << 24 | static_cast<DWORD>(address) << 16 |
                           static_cast<DWORD>(entry.OwnAddress[3]) << 8 | static_cast<DWORD>(value);
            SendToDestination(TM_OUT_LONG_MESSAGE, source | OUT_MESSAGE_DATA_SET_14 | 14, static_cast<LPARAM>(packed));
            sent = true;
        }
    }
    // The value is noted as sent only if a message really went out and the entry says the row is
    // kept.
    if (sent && entry.Kept) {
        BYTE byte = static_cast<BYTE>(value);
        CPartLutLock lock(lut);
        SubPartLutSetValue(&lut->DefaultSubPart, row, nullptr, nullptr, &byte);
        if (lut->ActiveSubPart >= 0 && lut->ActiveSubPart < lut->SubPartCount)
            SubPartLutSetValue(&lut->SubParts[lut->ActiveSubPart], row, nullptr, nullptr, &byte);
    }
}

// Silences the parts after a Stop. With style parts in the mode it sends to a fixed list of parts,
// otherwise to the first 16 that have a table.
void CInputMIDI::SendAllSoundsOff()
{
    // ResetReceivedValues stores 1 here again.
    m_RedundancyFilter.store(0);
    // Only the arranger's playing state ends here; closing or any other task goes on.
    if (m_pApp)
        m_pApp->ExchangeTaskState(TASK_ARRANGER_PLAYING, TASK_READY);
    int tables = m_PartLutCount.load();
    if (ModeFlag(MODE_FLAG_STYLE_PARTS)) {
        static constexpr int kStyleParts[] = {9, 1, 0, 2, 4, 6, 7, 8};
        for (int part : kStyleParts) {
            // The list is fixed while the number of tables is not, so parts without a table are
            // passed over, as are those without a receive channel.
            if (part >= tables)
                continue;
            int channel = PartRxChannel(part);
            if (channel < 0)
                continue;
            // Controller 120 with value 0 is All Sound Off. It is built here directly, so it needs
            // no part object and leaves the tables alone.
            BYTE message[3] = {static_cast<BYTE>(0xB0 | channel), 120, 0};
            SendShortToDestination(message, 3, OUT_MESSAGE_PROGRAM_MADE);
        }
    } else {
        // Row 120 takes the control change route in SendPartValue whatever the controller mode of
        // the part.
        for (int part = 0; part < 16 && part < tables; ++part)
            SendPartValue(part, 120, 0, OUT_MESSAGE_PROGRAM_MADE);
    }
    if (m_pApp)
        m_pApp->RequestRedraw();
}
