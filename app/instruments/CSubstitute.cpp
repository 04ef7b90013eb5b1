/*
 * Keeps, for one track of a song, the sound it was made for beside the instrument, part and sound
 * newly assigned to it. The assigned sound is held twice, as a packed key and as three of the
 * parameter bytes, and SetParameterValue changes both together. BuildRecord packs the state into a
 * byte record and ParseRecord takes it back, also passing the stored channel and drum flag to the
 * part assigned before the call. WriteText prints the same state as a report or as separated
 * columns. The instrument is only pointed to, so it must outlive its use here.
 */
#include "app/instruments/CSubstitute.h"

#include <cstdint>

#include <cstring>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"

// Indexes into m_Values, in the order WriteText writes them, each of which must lie inside that
// array. The initialiser has to supply the full count: missing entries would become 0, which is
// itself a valid index.
const int GUI_CONTROLLER_LIST[GUI_CONTROLLER_COUNT] = {
    168, 165, 167, 164, 166, 128, 0,   32,  7,   11,  10,  91,  93,  130, 129, 131, 134, 163, 71,  74,
    73,  75,  72,  76,  77,  78,  162, 132, 133, 154, 156, 155, 158, 157, 159, 161, 160, 139, 140, 141,
    142, 143, 137, 5,   65,  135, 136, 138, 145, 146, 148, 147, 150, 151, 153, 152, 149, 169};

namespace {

// A two-byte field: the low 14 bits of the value, 7 bits per byte.
void Put14(BYTE* at, int value)
{
    // Low 7 bits first: 500 is stored as 116 and 3, since 3 * 128 + 116 = 500. -1 is stored as
    // 0x7F twice.
    at[0] = static_cast<BYTE>(value & 0x7F);
    at[1] = static_cast<BYTE>((value >> 7) & 0x7F);
}

// A two-byte field read back as a signed 14-bit number.
int Get14(const BYTE* at)
{
    // 0x7F twice gives 16383, which is 8192 or more, so 16384 is taken off and -1 comes back.
    int value = (at[0] & 0x7F) | (at[1] & 0x7F) << 7;
    return value >= 8192 ? value - 16384 : value;
}

// Instrument ids are 16-bit: those outside the signed 14-bit range (user-defined instruments from
// 8192 on) keep their two top bits in byte 9, which is 0 for every other record. Bit 6 marks them.
constexpr BYTE kWideIds = 0x40;

bool Fits14(int value)
{
    return value >= -8192 && value <= 8191;
}

BYTE TopBits(int id)
{
    // For 20000 (0x4E20) these are 1, while the other 14 bits hold 3616.
    return static_cast<BYTE>((static_cast<std::uint16_t>(id) >> 14) & 3);
}

// The shift picks the id's pair of bits in byte 9: 0 for the original instrument, 2 for the new
// one.
int GetId(const BYTE* at, BYTE wide, int shift)
{
    if (!(wide & kWideIds))
        return Get14(at);
    // Bytes 32 and 28 with top bits 1 give 32 + 3584 + 16384 = 20000.
    const int value = (at[0] & 0x7F) | (at[1] & 0x7F) << 7 | ((wide >> shift) & 3) << 14;
    // The cast through 16 bits brings back negative ids, which get marked too when the other id of
    // the record is a wide one.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// A one-byte field: bits 0 to 6; 0x7F is the "none" of -1.
int Get7(BYTE value)
{
    // Since -1 is stored as 0x7F, a field of this kind can carry 0 to 126 only.
    value &= 0x7F;
    return value == 0x7F ? -1 : value;
}

// "PC = %03d", with the bank bytes that are set; "Invalid Sound" without a program.
void PatchText(const MIDI_PATCH_TYPE& patch, CString* text)
{
    // 0xFF in a patch byte means that it is not set.
    if (patch.Program == 0xFF) {
        *text = "Invalid Sound";
        return;
    }
    if (patch.BankMSB != 0xFF && patch.BankLSB != 0xFF)
        text->Format("PC = %03d, CC00 = %03d, CC32 = %03d", patch.Program, patch.BankMSB, patch.BankLSB);
    else if (patch.BankMSB != 0xFF)
        text->Format("PC = %03d, CC00 = %03d", patch.Program, patch.BankMSB);
    else if (patch.BankLSB != 0xFF)
        text->Format("PC = %03d, CC32 = %03d", patch.Program, patch.BankLSB);
    else
        text->Format("PC = %03d", patch.Program);
}

} // namespace

// The tick is set here because Reset leaves it alone.
CSubstitute::CSubstitute() : m_FirstNoteTick(-1)
{
    Reset();
}

CSubstitute::CSubstitute(const CSubstitute& other) : CSubstitute()
{
    *this = other;
}

CSubstitute& CSubstitute::operator=(const CSubstitute& other)
{
    if (this == &other)
        return *this;
    m_Track = other.m_Track;
    m_SubTrack = other.m_SubTrack;
    m_OriginalPatch = other.m_OriginalPatch;
    m_OriginalSoundName = other.m_OriginalSoundName;
    m_OriginalInstrumentId = other.m_OriginalInstrumentId;
    m_OriginalTrack = other.m_OriginalTrack;
    m_OriginalTrackName = other.m_OriginalTrackName;
    m_OriginalChannel = other.m_OriginalChannel;
    // Both objects now point to the same instrument. Neither owns it: the destructor only sets the
    // pointer to null.
    m_pInstrument = other.m_pInstrument;
    m_InstrumentId = other.m_InstrumentId;
    m_PartIndex = other.m_PartIndex;
    m_SubPart = other.m_SubPart;
    m_Spare = other.m_Spare;
    m_SelectedSound = other.m_SelectedSound;
    m_SuggestedSound = other.m_SuggestedSound;
    std::memcpy(m_Values, other.m_Values, sizeof m_Values);
    m_EventCount = other.m_EventCount;
    m_HasChannelData = other.m_HasChannelData;
    m_HasNotes = other.m_HasNotes;
    m_FirstNoteTick = other.m_FirstNoteTick;
    return *this;
}

CSubstitute::~CSubstitute()
{
    Reset();
}

// Clears the song side and then the assignment; the tick of the first note keeps its value.
void CSubstitute::Reset()
{
    m_Track = -1;
    m_SubTrack = -1;
    m_OriginalTrack = -1;
    m_OriginalChannel = -1;
    m_OriginalInstrumentId = INSTRUMENT_NONE;
    m_OriginalSoundName.Empty();
    m_OriginalTrackName.Empty();
    PatchInit(&m_OriginalPatch);
    m_EventCount = 0;
    m_HasChannelData = 0;
    m_HasNotes = 0;
    ResetAssignment();
}

void CSubstitute::ResetAssignment()
{
    m_PartIndex = -1;
    m_SubPart = -1;
    m_InstrumentId = INSTRUMENT_NONE;
    m_SelectedSound = -1;
    m_SuggestedSound = -1;
    m_pInstrument = nullptr;
    m_Spare = 0;
    // 0xFF is the "not set" of each value. The bank and program bytes thus agree with the selected
    // key of -1.
    std::memset(m_Values, 0xFF, sizeof m_Values);
}

// Takes over the new assignment only; what describes the song's track stays, and so does m_Spare.
void CSubstitute::CopyAssignment(const CSubstitute* other)
{
    if (!other || other == this)
        return;
    m_pInstrument = other->m_pInstrument;
    m_InstrumentId = other->m_InstrumentId;
    m_PartIndex = other->m_PartIndex;
    m_SubPart = other->m_SubPart;
    m_SelectedSound = other->m_SelectedSound;
    m_SuggestedSound = other->m_SuggestedSound;
    std::memcpy(m_Values, other->m_Values, sizeof m_Values);
}

// Gives null unless the index lies within the instrument's parts and the part has its PART_LUT.
// BuildRecord relies on this and locks that table without a test of its own.
CInstrumentPart* CSubstitute::GetAssignedPart() const
{
    CInstrument* instrument = m_pInstrument;
    if (!instrument || !instrument->m_Parts || m_PartIndex < 0 || m_PartIndex >= instrument->m_PartCount)
        return nullptr;
    CInstrumentPart* part = instrument->m_Parts[m_PartIndex];
    return part && part->GetPartLut() ? part : nullptr;
}

bool CSubstitute::SetParameterValue(int index, int value)
{
    // The key is handled as unsigned bits: it may be -1 (none) when a byte is set.
    std::uint32_t key = static_cast<std::uint32_t>(m_SelectedSound);
    // Only the low 8 bits count, so -1 is stored as 0xFF, not set.
    const std::uint32_t v = static_cast<std::uint32_t>(value) & 0xFF;
    if (index >= 0 && index < SUBSTITUTE_VALUES) {
        m_Values[index] = static_cast<BYTE>(v);
        // Replaces one byte of the key and leaves the others. With key 0x00000005, an MSB of 121
        // gives 0x00007905; with key -1, program 5 gives 0xFFFFFF05.
        if (index == PART_PARAMETER_BANK_MSB)
            key = (key & 0xFF0000FFu) + (v << 8);
        else if (index == PART_PARAMETER_BANK_LSB)
            key = (key & 0xFF00FFFFu) + (v << 16);
        else if (index == PART_PARAMETER_PROGRAM)
            key = (key & 0xFFFFFF00u) + v;
        else
            return true;
        m_SelectedSound = static_cast<std::int32_t>(key);
        return true;
    }
    // The other direction: a whole key is stored and its three bytes are spread over the values,
    // so that both forms still agree.
    if (index == SUBSTITUTE_ENTRY_SOUND) {
        m_SelectedSound = value;
        MIDI_PATCH_TYPE patch;
        patch.ID = value;
        PatchUnpackID(&patch);
        m_Values[PART_PARAMETER_BANK_MSB] = patch.BankMSB;
        m_Values[PART_PARAMETER_BANK_LSB] = patch.BankLSB;
        m_Values[PART_PARAMETER_PROGRAM] = patch.Program;
        return true;
    }
    return false;
}

int CSubstitute::GetParameterValue(int entry) const
{
    // An entry out of range reads the same as a value that is not set.
    return entry >= 0 && entry < SUBSTITUTE_VALUES ? m_Values[entry] : 0xFF;
}

SOUND_TYPE* CSubstitute::FindOriginalSound(CInstrumentApplication* app) const
{
    CInstrument* original = app ? app->FindInstrument(m_OriginalInstrumentId) : nullptr;
    if (!original)
        return nullptr;
    const bool generalMidi = m_OriginalInstrumentId == INSTRUMENT_GM || m_OriginalInstrumentId == INSTRUMENT_GM2;
    const BYTE msb = m_OriginalPatch.BankMSB;
    // On the drum channel an MSB of 0 or 0xFF stands for the drum bank. A patch that already names
    // the drum bank skips this and is looked up with its own bytes below.
    if (generalMidi && msb != GM_DRUM_BANK_MSB && GmChannelBankMsb(1, m_OriginalChannel, msb) == GM_DRUM_BANK_MSB) {
        const BYTE drums[3] = {GM_DRUM_BANK_MSB, 0, m_OriginalPatch.Program};
        // Drum kits are looked up in the GM2 instrument even when the original is GM. If it is not
        // there or has no such kit, the search goes on with the stored bytes.
        CInstrument* gm2 = app->FindInstrument(INSTRUMENT_GM2);
        if (SOUND_TYPE* sound = gm2 ? gm2->FindSound(drums, true) : nullptr)
            return sound;
    }
    const BYTE patch[3] = {msb, m_OriginalPatch.BankLSB, m_OriginalPatch.Program};
    return original->FindSound(patch, true);
}

// Three outcomes: the sound's name, the patch bytes as text when the instrument is known but the
// sound is not, and "**Unknown**" without the instrument.
void CSubstitute::FormatOriginalSoundName(CString* text, CInstrumentApplication* app)
{
    CString name = "**Unknown**";
    if (app && app->FindInstrument(m_OriginalInstrumentId)) {
        if (SOUND_TYPE* sound = FindOriginalSound(app))
            RecordGetName(sound, &name);
        else
            PatchText(m_OriginalPatch, &name);
    }
    // With a text given, the member keeps its old name.
    if (text)
        text->Format("%s", name.GetString());
    else
        m_OriginalSoundName.Format("%s", name.GetString());
}

int CSubstitute::BuildRecord(BYTE* record, const int* patch, int state, int mute, int scope) const
{
    if (!record)
        return 1;
    // ParseRecord refuses a record that does not start with these two bytes.
    record[0] = 0x5E;
    record[1] = 0xD7;
    Put14(record + 2, m_Track);
    Put14(record + 4, m_SubTrack);
    record[6] = m_OriginalPatch.Program;
    record[7] = m_OriginalPatch.BankMSB;
    record[8] = m_OriginalPatch.BankLSB;
    // One wide id marks both. Original 20000 with new 500 gives 0x40 | 1 | 0 = 0x41; two ids that
    // fit give 0.
    record[9] = Fits14(m_OriginalInstrumentId) && Fits14(m_InstrumentId)
                    ? 0
                    : static_cast<BYTE>(kWideIds | TopBits(m_OriginalInstrumentId) | TopBits(m_InstrumentId) << 2);
    Put14(record + 10, m_OriginalInstrumentId);
    record[12] = static_cast<BYTE>(m_OriginalTrack & 0x7F);
    record[13] = static_cast<BYTE>(m_OriginalChannel & 0x7F);
    Put14(record + 14, m_InstrumentId);
    record[16] = static_cast<BYTE>(m_PartIndex & 0x7F);
    record[17] = static_cast<BYTE>(m_SubPart & 0x7F);
    record[SUBSTITUTE_RECORD_SIZE - 1] = 0xF7;

    // Byte 22 is written only for an assigned part with a receive channel of 0 or above; otherwise
    // it keeps what the buffer held.
    if (CInstrumentPart* part = GetAssignedPart()) {
        const int channel = part->GetRxChannel();
        if (channel >= 0) {
            PART_LUT* lut = part->GetPartLut();
            BYTE drum = 0;
            {
                // Held just long enough to copy the flag.
                CPartLutLock lock(lut);
                drum = lut->DrumFlag;
            }
            // Channel 9 with the drum flag gives 0x49.
            record[22] = static_cast<BYTE>((channel & 0x3F) | (drum ? 0x40 : 0));
        }
    }

    BYTE flags = 0;
    if (patch) {
        const std::uint32_t key = static_cast<std::uint32_t>(*patch);
        // Bytes 18 to 20 take program, MSB and LSB. Masking turns 0xFF into 0x7F, the same as a
        // real 127, so a flag bit per byte tells whether it was set: key 0x00FF7905 gives 0x05,
        // 0x79, 0x7F and flags 3.
        for (int i = 0; i < 3; ++i) {
            const BYTE b = static_cast<BYTE>(key >> (8 * i));
            record[18 + i] = b & 0x7F;
            if (b != 0xFF)
                flags |= static_cast<BYTE>(1 << i);
        }
        // The state lies in the upper four bits, which it shares with the two flags below: state 1
        // and mute 1 set the same bit.
        flags = static_cast<BYTE>(flags | state << 4);
    } else {
        // With the three flag bits clear, ParseRecord reads this back as key 0x00FFFFFF, all bytes
        // not set.
        record[18] = record[19] = record[20] = 0;
    }
    if (mute == 1)
        flags |= 0x10;
    if (scope == 0)
        flags |= 0x20;
    record[21] = flags;
    return 0;
}

int CSubstitute::ParseRecord(const BYTE* record, int* patch, int* state, int* mute, int* general,
                             CInstrumentApplication* app)
{
    // A refused record leaves the object unchanged. Bytes up to 22 are read, so the caller must
    // supply at least 23.
    if (!record || record[0] != 0x5E || record[1] != 0xD7)
        return 1;
    // The part assigned before the read takes the stored channel; the record's own assignment
    // takes effect only afterwards.
    CInstrumentPart* before = GetAssignedPart();

    m_Track = Get14(record + 2);
    m_SubTrack = Get14(record + 4);
    PatchSetValues(&m_OriginalPatch, record[6], record[7], record[8]);
    PatchDetermineID(&m_OriginalPatch);
    m_OriginalInstrumentId = static_cast<std::int16_t>(GetId(record + 10, record[9], 0));
    m_OriginalTrack = Get7(record[12]);
    m_OriginalChannel = Get7(record[13]);
    // Only the id is restored. The instrument pointer and the parameter values are not in the
    // record and keep what they held.
    m_InstrumentId = static_cast<std::int16_t>(GetId(record + 14, record[9], 2));
    m_PartIndex = Get7(record[16]);
    m_SubPart = Get7(record[17]);

    if (before) {
        if (PART_LUT* lut = before->GetPartLut()) {
            // The lock ends with this block, before SetRxChannel is called.
            CPartLutLock lock(lut);
            lut->DrumFlag = (record[22] >> 6) & 1;
        }
        // Takes the low four bits of the byte, so the channel passed is 0 to 15.
        before->SetRxChannel(record[22] & 0x0F, 4, false, false, app);
    }

    const BYTE flags = record[21];
    if (patch) {
        std::uint32_t key = 0;
        for (int i = 0; i < 3; ++i) {
            // A clear flag bit gives 0xFF whatever the byte holds: 0x05, 0x79, 0x7F with flags 3
            // give key 0x00FF7905 again.
            const std::uint32_t b = flags & (1 << i) ? record[18 + i] & 0x7F : 0xFF;
            key |= b << (8 * i);
        }
        *patch = static_cast<int>(key);
    }
    // Each of the results is optional. State and mute are read from the same bits, so a state of 3
    // also gives mute 1.
    if (state)
        *state = flags >> 4;
    if (mute)
        *mute = (flags >> 4) & 1;
    if (general)
        *general = flags & 0x20 ? 0 : 1;
    return 0;
}

void CSubstitute::WriteText(FILE* file, bool csv) const
{
    if (!file)
        return;
    // The separators in the formats below also make up the indentation, so adding or dropping one
    // shifts the columns of the CSV form.
    const char s = csv ? ';' : ' ';
    // Tracks, channels and parts count from 0 here and from 1 in the text, so a value of -1 prints
    // as 0.
    std::fprintf(file, "  Song:\n   %cTrack:%c%d    %c       %cSubTrack:%c%d\n", s, s, m_Track + 1, s, s, s,
                 m_SubTrack + 1);
    std::fprintf(file, "   %cNr Events:%c%5d  %c %cChannel Data:%c%c   %c   %cNotes: %c%c\n", s, s, m_EventCount, s, s,
                 s, m_HasChannelData == 1 ? 'y' : 'n', s, s, s, m_HasNotes == 1 ? 'y' : 'n');
    std::fprintf(file, " %cOriginal:\n  %c%cInstrument: %c%d\n", s, s, s, s, m_OriginalInstrumentId);
    std::fprintf(file, "  %c%cTrack:   %c   %d  %c(MIDI Channel%c%d)  %c(Name of Track: %s)\n", s, s, s,
                 m_OriginalTrack + 1, s, s, m_OriginalChannel + 1, s, m_OriginalTrackName.GetString());
    std::fprintf(file, "  %c%cSound:    %c %cPC:%c%03d, %c%cCC00:%c%03d, %c%cCC32:%c%03d %c%c (Name of Sound: %s)\n", s,
                 s, s, s, s, m_OriginalPatch.Program, s, s, s, m_OriginalPatch.BankMSB, s, s, s,
                 m_OriginalPatch.BankLSB, s, s, m_OriginalSoundName.GetString());

    // Without an instrument or part the names stay empty and the channel reads 0.
    CInstrument* instrument = m_pInstrument;
    const char* family = instrument ? instrument->m_MakerName.GetString() : "";
    const char* model = instrument ? instrument->m_ModelName.GetString() : "";
    std::fprintf(file, " %cNew Assignment:\n  %c%cInstrument:%c%d %c(%s %s)\n", s, s, s, s, m_InstrumentId, s, family,
                 model);
    CInstrumentPart* part = GetAssignedPart();
    const int channel = part ? part->GetRxChannel() : -1;
    // The sub-part is a letter: 0 gives A, and the -1 of no sub-part gives the character before
    // it, @.
    std::fprintf(file, "  %c%cPart:  %c    %c%02d    %c   %cSubPart %c%c    %c%s  %c(MIDI Ch: %d)\n", s, s, s, s,
                 m_PartIndex + 1, s, s, s, 'A' + m_SubPart, s, "", s, channel + 1);
    if (instrument) {
        const char* formats[2] = {
            "  %c%cSound%c(sel.)%cPC:%c%03d, %c%cCC00:%c%03d, %c%cCC32:%c%03d   %c(Name of Sound: %s)\n",
            "  %c%cSound%c(sug.)%cPC:%c%03d, %c%cCC00:%c%03d, %c%cCC32:%c%03d   %c(Name of Sound: %s)\n"};
        // In the order of the two formats: selected, then suggested.
        const int keys[2] = {m_SelectedSound, m_SuggestedSound};
        for (int i = 0; i < 2; ++i) {
            // A negative key means that no sound is chosen; its line is left out, as is that of a
            // key the instrument does not know.
            if (keys[i] < 0)
                continue;
            SOUND_TYPE* sound = instrument->FindSoundByKey(keys[i], true);
            if (!sound)
                continue;
            CString name;
            RecordGetName(sound, &name);
            // The numbers come from the sound found and not from the key.
            std::fprintf(file, formats[i], s, s, s, s, s, sound->Patch.Program, s, s, s, sound->Patch.BankMSB, s, s, s,
                         sound->Patch.BankLSB, s, name.GetString());
        }
    }
    if (csv) {
        std::fputs(";;Controller;GUI;", file);
        // Pairs of index and value in list order; a value that is not set prints as 255.
        for (int entry : GUI_CONTROLLER_LIST)
            std::fprintf(file, ";%d;%d;", entry, m_Values[entry]);
    }
}

BYTE GmChannelBankMsb(int gmLevel, int channel, BYTE msb)
{
    // An MSB other than 0 or 0xFF was chosen on purpose by the patch and is kept, even on the drum
    // channel.
    return gmLevel >= 1 && channel == GM_DRUM_CHANNEL && (msb == 0xFF || msb == 0) ? GM_DRUM_BANK_MSB : msb;
}

// Gives A to Z for 0 to 25, a to z for 26 to 51, the digits for 52 to 61 and # above; 27 gives b
// and 53 gives 1. A negative index gives an empty text.
void SubTrackLetter(int index, char* buffer)
{
    if (!buffer)
        return;
    buffer[0] = 0;
    if (index < 0)
        return;
    char letter;
    if (index <= 25)
        letter = static_cast<char>('A' + index);
    else if (index <= 51)
        letter = static_cast<char>('a' + index - 26);
    else if (index <= 61)
        letter = static_cast<char>('0' + index - 52);
    else
        letter = '#';
    // The size covers the letter and the closing zero, so the buffer must hold at least two
    // characters.
    std::snprintf(buffer, 2, "%c", letter);
}
