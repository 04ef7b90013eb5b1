/*
 * Builds what the MIDI check shows and sends, without sending or waiting itself: a test is a
 * vector of text, message and pause steps that has to be carried out in order. Text, Send and Wait
 * append one step apiece, PlayNote strings four of them together, and the two step builders repeat
 * a sound change and a note for the parts chosen. MidiCheckPartChannel is the common source of a
 * part's channel for the tests, the box texts and the supervisor rows. A missing arranger gives an
 * empty vector, not an error.
 */
#include "app/arranger/MidiCheckSteps.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CInputMIDI.h"
#include "app/shared/OperationMode.h"
#include "stylelib/StyleTables.h"

namespace {

constexpr const char* kProgramName = "VEXA";
// The two programs have to differ, or a part that ignores the change would sound just like one
// that obeys it.
constexpr int kPrograms[2] = {0, 49};
// With its two notes a part takes 2 * (500 + 100) = 1200 ms of pauses, and the sixteen song parts
// together 19.2 seconds.
constexpr DWORD kNoteMs = 500;
constexpr DWORD kAfterNoteMs = 100;

void Text(std::vector<MIDI_CHECK_STEP>* steps, const CString& text)
{
    MIDI_CHECK_STEP step;
    step.kind = MIDI_CHECK_STEP_TEXT;
    step.text = text;
    steps->push_back(step);
}

// The ints let callers write sums such as 0x90 + channel. The mask only cuts to a byte, so the
// channel must already be 0 to 15. A checksumStart of 0 can mean "none" because index 0 holds the
// status byte. The longest list passed here has 30 bytes, which Data must hold.
void Send(std::vector<MIDI_CHECK_STEP>* steps, std::initializer_list<int> bytes, int checksumStart)
{
    MIDI_CHECK_STEP step;
    step.kind = MIDI_CHECK_STEP_SEND;
    step.checksumStart = checksumStart;
    for (int b : bytes)
        step.message.Data[step.message.Length++] = static_cast<BYTE>(b & 0xFF);
    steps->push_back(step);
}

void Wait(std::vector<MIDI_CHECK_STEP>* steps, DWORD milliseconds)
{
    MIDI_CHECK_STEP step;
    step.kind = MIDI_CHECK_STEP_WAIT;
    step.waitMs = milliseconds;
    steps->push_back(step);
}

// Note on, the pause, note off, the pause after it.
void PlayNote(std::vector<MIDI_CHECK_STEP>* steps, int channel, int note)
{
    Send(steps, {0x90 + channel, note, 0x40}, 0);
    Wait(steps, kNoteMs);
    Send(steps, {0x80 + channel, note, 0x40}, 0);
    Wait(steps, kAfterNoteMs);
}

// The text in first must bring its own line break, since the next sentence follows it directly.
CString ReceiveText(const char* first, const char* set)
{
    CString text;
    text.Format("%s%s will send a MIDI message to the instrument\nand if the Rx Settings of the MIDI channel/part "
                "are correct, you will hear the note.\nThen %s will send a SysEx Command to change the patch\nand "
                "will play the same note again.If you hear a different sound, the \"Rx Event\" is %s.\nIf you hear "
                "the same sound as before, you must set the \"Rx Event\" to \"Select All  On\". ",
                first, kProgramName, kProgramName, set);
    return text;
}

} // namespace

CString MidiCheckChannelText(int channel)
{
    CString text;
    if (channel >= 0 && channel <= 15)
        text.Format("%d", channel + 1);
    else
        text = "Off";
    return text;
}

// The part number and both pointer levels are checked before the part is touched, so callers may
// pass any number. The -1 of a missing part stays distinct from 16, a channel that is off.
int MidiCheckPartChannel(CInstrument* arranger, int part, bool song)
{
    if (!arranger || part < 0 || part >= arranger->m_PartCount || !arranger->m_Parts || !arranger->m_Parts[part])
        return -1;
    return arranger->m_Parts[part]->GetRxChannelForKind(song ? PART_KIND_SONG : PART_KIND_TONE);
}

CString MidiCheckSongReceiveText(int n)
{
    if (n > 0) {
        CString first;
        first.Format("A note will be played on MIDI Channel %d.\n", n);
        return ReceiveText(first, "sett correctly");
    }
    return ReceiveText("A note will be played on each MIDI Channel.\n", "set correctly");
}

CString MidiCheckToneReceiveText(CInstrument* arranger, int part)
{
    if (part > 0) {
        CString first;
        // The channel text is a temporary that lives until Format has returned, so its pointer is
        // valid for the call.
        first.Format("A note will be played on MIDI Channel %s.\n",
                     MidiCheckChannelText(MidiCheckPartChannel(arranger, part, false)).GetString());
        return ReceiveText(first, "set correctly");
    }
    return ReceiveText("A note will be played on the MIDI Channels of the Tone Parts.\n", "set correctly");
}

std::vector<MIDI_CHECK_STEP> MidiCheckSongReceiveSteps(CInstrument* arranger, int n)
{
    std::vector<MIDI_CHECK_STEP> steps;
    if (!arranger || n < 0 || n > 16)
        return steps;
    const int maker = arranger->m_MakerId;
    const int device = arranger->m_DeviceId;
    const int model = arranger->m_ModelByte;
    for (int i = 0; i < 16; ++i) {
        // n counts from 1 and i from 0: n = 3 keeps only i = 2, and n = 0 keeps all sixteen.
        if (n > 0 && i != n - 1)
            continue;
        CString text;
        text.Format("Test Part %d (MIDI Channel %s)", i + 1,
                    MidiCheckChannelText(MidiCheckPartChannel(arranger, i, true)).GetString());
        Text(&steps, text);
        for (int program : kPrograms) {
            // The part is addressed by 0x20 + i, so 0x22 for i = 2. The checksum starts at index
            // 7, the 0x18 behind 0x12. The message goes out before the first note too, so neither
            // note depends on the sound chosen earlier.
            Send(&steps, {0xF0, maker, device, 0x00, 0x00, model, 0x12, 0x18, 0x00, 0x20 + i, 0x06, 0x00, 0x04, program,
                          0x00, 0xF7},
                 7);
            // The note goes out on channel i even when the text names another receive channel. The
            // pitch rises with the part, from 60 to 75.
            PlayNote(&steps, i, 60 + i);
        }
    }
    Text(&steps, "");
    return steps;
}

std::vector<MIDI_CHECK_STEP> MidiCheckToneReceiveSteps(CInstrumentQL* arranger, int part)
{
    std::vector<MIDI_CHECK_STEP> steps;
    if (!arranger)
        return steps;
    const int maker = arranger->m_MakerId;
    const int device = arranger->m_DeviceId;
    // Tone parts start at 16. A part number from 1 to 15 matches none of them and leaves only the
    // closing text step.
    for (int i = 16; i < arranger->m_PartCount; ++i) {
        if (part > 0 && i != part)
            continue;
        CString name;
        arranger->GetPartName(i, OPERATION_MODE_STYLES_INSTRUMENT, &name);
        const int channel = MidiCheckPartChannel(arranger, i, false);
        CString text;
        // The -1 of a missing part is caught here as well: 0x90 - 1 would be 0x8F, a note off on
        // another channel.
        if (channel < 0 || channel > 15) {
            // A note on "channel 16" would be a message of the next status.
            text.Format("Test Part %s skipped: its MIDI channel is off", name.GetString());
            Text(&steps, text);
            continue;
        }
        text.Format("Test Part %s (MIDI Channel %d)", name.GetString(), channel + 1);
        Text(&steps, text);
        for (int program : kPrograms) {
            // Parts from 20 up take a bank select (controllers 0 and 32) and then a program
            // change; the bank goes first because the program change picks from it. Parts 16 to 19
            // are set by SysEx, with a code in place of the part number: part 18 gives 3.
            if (i >= 20) {
                Send(&steps, {0xB0 + channel, 0, 0}, 0);
                Send(&steps, {0xB0 + channel, 32, 4}, 0);
                Send(&steps, {0xC0 + channel, program}, 0);
            } else {
                static constexpr int kToneCodes[4] = {0, 1, 3, 5};
                Send(&steps, {0xF0, maker, device, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x00, kToneCodes[i - 16], 0x00, 0x04,
                              program, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x51, 0, 0, 0, 0, 0x00, 0xF7},
                     5);
            }
            PlayNote(&steps, channel, 60 + i);
        }
    }
    Text(&steps, "");
    return steps;
}

std::vector<CString> MidiSupervisorRows(CInstrumentQL* arranger, int partFilter, bool style, bool thru)
{
    std::vector<CString> rows;
    CInputMIDI* input = arranger ? arranger->GetInputThread() : nullptr;
    if (!input)
        return rows;
    const int count = style ? STYLE_PARTS : 16;
    for (int r = 0; r < count; ++r) {
        // The filter counts rows, not parts: for style rows it is compared before the row is
        // turned into a part index.
        if (partFilter >= 0 && r != partFilter)
            continue;
        // The style rows in the order DRUMS, BASS, ACC 1 to ACC 6.
        const int part = style ? PART_INDEX_STYLE[r] : r;
        CString text;
        if (style) {
            text.Format("Style: %s", PART_NAME_STYLE[r]);
        } else {
            text.Format("Part %d", r);
        }
        const int channel = MidiCheckPartChannel(arranger, part, !style);
        CString row;
        // THRU mode asks one question about the whole input, whatever the row's channel; the other
        // mode asks about each row's channel.
        if (thru)
            row.Format("\t%s \t%2d \t%s", text.GetString(), channel + 1,
                       input->IsProbeAcknowledged() ? "MIDI THRU active ??? " : "MIDI THRU disabled");
        else
            row.Format("\t%s Channel \t%2d \t%s", text.GetString(), channel + 1,
                       input->IsChannelSeen(channel) ? "Active MIDI channel" : "Inactive MIDI channel");
        rows.push_back(row);
    }
    return rows;
}
