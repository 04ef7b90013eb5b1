// CEditorTrack: the playback cursor and the outputs to the track's instrument. SendDueEvents and
// SendSoundOff run on the playback thread, Rewind and Chase there at the start of playing;
// SendTrackSetup runs on the user-interface thread.
#include "app/songs/CEditorTrack.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/ParameterMessage.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/MessageBox.h"
#include "suite/PartParameters.h"

namespace {

bool PassesFilter(const CEventMIDI& e, int filter)
{
    return filter <= 0 || e.m_SubChannel == filter;
}

int ClampTick(long long tick)
{
    return tick >= INT_MAX ? INT_MAX : tick <= INT_MIN ? INT_MIN : static_cast<int>(tick);
}

constexpr int kNoteOff = 0x80;
constexpr int kNoteOn = 0x90;
constexpr int kPolyPressure = 0xA0;
constexpr int kController = 0xB0;
constexpr int kProgram = 0xC0;
constexpr int kChannelPressure = 0xD0;
constexpr int kPitchBend = 0xE0;

constexpr int kBankMSB = 0;
constexpr int kBankLSB = 32;
constexpr int kAllSoundOff = 120;
constexpr int kAllNotesOff = 123;
constexpr int kFirstModeMessage = 124;  // 124 to 127 (omni, mono, poly) end the notes too

// Data entry and its parameter numbers (6, 38, 96 to 101): each value belongs to the selection
// before it, so the chase keeps all of them.
bool IsDataEntryController(int controller)
{
    return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
}

constexpr int kChannels = 16;
constexpr int kKeys = 128;
constexpr int kNone = -1;

// What a chase sends, from the events the cursor passed (in the track's order): the last value of
// each controller, program, channel pressure and pitch bend of a channel, the last pressure of a
// sounding key, every data entry with its selection, and a note-off for each note that still
// sounds, where its note-on was.
std::vector<CEventMIDI> ChasedState(const std::vector<const CEventMIDI*>& passed, int trackChannel)
{
    // The channel a message is played on: the track's, or its own while the track has none.
    auto channelOf = [trackChannel](const CEventMIDI& e) {
        return trackChannel >= 0 && trackChannel < kChannels ? trackChannel : (e.m_Status & 0x0F);
    };
    const int count = static_cast<int>(passed.size());
    // The index of the last event of each kind of value; of the note-on of a sounding note.
    std::vector<int> controller(kChannels * kKeys, kNone), poly(kChannels * kKeys, kNone);
    std::vector<int> sounding(kChannels * kKeys, kNone);
    int program[kChannels], pressure[kChannels], bend[kChannels];
    // The bank bytes in force at each channel's last program change (kNone: none before it).
    int bankAtProgram[kChannels][2];
    std::fill(std::begin(program), std::end(program), kNone);
    std::fill(std::begin(pressure), std::end(pressure), kNone);
    std::fill(std::begin(bend), std::end(bend), kNone);
    for (auto& banks : bankAtProgram)
        banks[0] = banks[1] = kNone;
    std::vector<bool> keep(count, false);

    for (int i = 0; i < count; ++i) {
        const CEventMIDI& e = *passed[i];
        const int channel = channelOf(e);
        const int kind = e.m_Status & 0xF0;
        const int key = channel * kKeys + (e.m_Data1 & 0x7F);
        switch (kind) {
        case kNoteOn:
            sounding[key] = e.m_Data2 > 0 ? i : kNone;
            break;
        case kNoteOff:
            sounding[key] = kNone;
            break;
        case kPolyPressure:
            poly[key] = i;
            break;
        case kController: {
            const int number = e.m_Data1 & 0x7F;
            if (number == kAllSoundOff || number == kAllNotesOff || number >= kFirstModeMessage)
                std::fill(sounding.begin() + channel * kKeys, sounding.begin() + (channel + 1) * kKeys, kNone);
            if (number == kAllSoundOff || number == kAllNotesOff)
                break;  // no state of their own
            if (IsDataEntryController(number))
                keep[i] = true;
            else
                controller[key] = i;
            break;
        }
        case kProgram: {
            program[channel] = i;
            const int msb = controller[channel * kKeys + kBankMSB];
            const int lsb = controller[channel * kKeys + kBankLSB];
            bankAtProgram[channel][0] = msb == kNone ? kNone : passed[msb]->m_Data2;
            bankAtProgram[channel][1] = lsb == kNone ? kNone : passed[lsb]->m_Data2;
            break;
        }
        case kChannelPressure:
            pressure[channel] = i;
            break;
        case kPitchBend:
            bend[channel] = i;
            break;
        default:
            break;
        }
    }
    for (int index : controller)
        if (index != kNone)
            keep[index] = true;
    for (int key = 0; key < kChannels * kKeys; ++key)
        if (poly[key] != kNone && sounding[key] != kNone)
            keep[poly[key]] = true;
    for (int channel = 0; channel < kChannels; ++channel)
        for (int index : {program[channel], pressure[channel], bend[channel]})
            if (index != kNone)
                keep[index] = true;

    // A bank select after the last program change goes out after it as well: the program is
    // given the bank it was played with.
    std::vector<bool> noteOffAt(count, false);
    for (int index : sounding)
        if (index != kNone)
            noteOffAt[index] = true;
    std::vector<CEventMIDI> sent;
    for (int i = 0; i < count; ++i) {
        const CEventMIDI& e = *passed[i];
        const int channel = channelOf(e);
        if (noteOffAt[i]) {
            CEventMIDI off;
            off.m_Status = static_cast<unsigned char>(kNoteOff | (e.m_Status & 0x0F));
            off.m_Data1 = e.m_Data1;
            off.m_SubChannel = e.m_SubChannel;
            sent.push_back(off);
        }
        if (!keep[i])
            continue;
        if ((e.m_Status & 0xF0) == kProgram) {
            for (int b = 0; b < 2; ++b) {
                const int last = controller[channel * kKeys + (b == 0 ? kBankMSB : kBankLSB)];
                const int atProgram = bankAtProgram[channel][b];
                if (last > i && atProgram != kNone && passed[last]->m_Data2 != atProgram) {
                    sent.push_back(*passed[last]);
                    sent.back().m_Data2 = static_cast<unsigned char>(atProgram);
                }
            }
        }
        sent.push_back(e);
    }
    return sent;
}

void ShowBox(CInstrumentApplication* app, const CString& text)
{
    if (app)
        app->ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    else
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

void CEditorTrack::SendEvent(const CEventMIDI* event, bool skipNoteOns)
{
    CInstrument* instrument = m_pInstrument;
    if (!instrument || !event)
        return;
    // Only channel messages are played: a meta event (status 0xFF) would reach the instrument as a
    // System Reset, SysEx is not handed to the play path, and the style library keeps marks of its
    // own in style tracks as system statuses (0xF4 to 0xFE).
    const BYTE status = event->m_Status;
    if (status < 0x80 || status >= 0xF0)
        return;
    if (m_pChased) {
        m_pChased->push_back(event);
        return;
    }
    int channel = m_Channel;
    instrument->InjectInputMessage(skipNoteOns, event, &channel);
    if (channel != m_Channel)
        m_Channel = static_cast<unsigned char>(channel);  // learnt from the first channel message
}

void CEditorTrack::StepCursor()
{
    if (m_NextPosition)
        m_pCurrentEvent = &m_EventList.GetNext(m_NextPosition);
    else
        m_pCurrentEvent = nullptr;
}

void CEditorTrack::Rewind()
{
    m_NextPosition = m_EventList.GetHeadPosition();
    StepCursor();
    m_NextTick = m_pCurrentEvent ? m_pCurrentEvent->m_Ticks : -1;
    m_CachedPos = nullptr;
}

bool CEditorTrack::SendDueEvents(const int* position, bool skipNoteOns, const int* filter, int* nextDue)
{
    int p = position ? *position : 0;
    const int f = filter ? *filter : 0;
    const bool looping = m_Loop == 1 && m_LoopLength > 0;
    long long passStart = 0;  // song position of the current pass's tick 0

    if (looping) {
        const int pass = p > 0 ? p / m_LoopLength : 0;
        if (pass > m_LoopPass) {
            // A new pass has begun: what the old one still holds goes out at once.
            for (; m_pCurrentEvent; StepCursor())
                if (PassesFilter(*m_pCurrentEvent, f))
                    SendEvent(m_pCurrentEvent, skipNoteOns);
            m_LoopPass = pass;
            Rewind();
            if (!m_pCurrentEvent)
                return true;
        }
        p = p > 0 ? p % m_LoopLength : p;
        passStart = static_cast<long long>(m_LoopPass) * m_LoopLength;
        if (!m_pCurrentEvent) {
            // The pass is used up: the track is due again at the start of the next one.
            if (nextDue && !m_EventList.IsEmpty()) {
                const int due = ClampTick(passStart + m_LoopLength + m_EventList.GetHead().m_Ticks);
                if (due < *nextDue)
                    *nextDue = due;
            }
            return true;
        }
    } else if (!m_pCurrentEvent) {
        m_NextTick = TRACK_NOTHING_DUE;
        return false;
    }

    bool result = true;
    m_NextTick = m_pCurrentEvent->m_Ticks;
    while (m_NextTick < p) {
        if (PassesFilter(*m_pCurrentEvent, f))
            SendEvent(m_pCurrentEvent, skipNoteOns);
        StepCursor();
        if (!m_pCurrentEvent) {
            if (!looping) {
                m_NextTick = TRACK_NOTHING_DUE;
                result = false;
            }
            break;
        }
        m_NextTick = m_pCurrentEvent->m_Ticks;
    }

    if (nextDue) {
        int due = m_NextTick;
        if (looping) {
            if (m_pCurrentEvent)
                due = ClampTick(passStart + m_NextTick);
            else if (!m_EventList.IsEmpty())
                due = ClampTick(passStart + m_LoopLength + m_EventList.GetHead().m_Ticks);
        }
        if (due < *nextDue)
            *nextDue = due;
    }
    return result;
}

void CEditorTrack::Chase(int position)
{
    // The cursor moves as playing moves it; what it passes is gathered, then reduced to the state.
    std::vector<const CEventMIDI*> passed;
    m_pChased = &passed;
    const int filter = 0;
    int nextDue = TRACK_NOTHING_DUE;
    SendDueEvents(&position, true, &filter, &nextDue);
    m_pChased = nullptr;
    for (const CEventMIDI& event : ChasedState(passed, m_Channel))
        SendEvent(&event, true);
}

void CEditorTrack::SendSoundOff()
{
    if (m_Channel > 15 || m_EventList.IsEmpty() || !m_pInstrument)
        return;
    CEventMIDI message;
    message.m_Status = static_cast<BYTE>(0xB0 | m_Channel);
    message.m_Data1 = 120;
    SendEvent(&message, false);
    message.m_Data1 = 121;
    SendEvent(&message, false);
}

int CEditorTrack::SendTrackSetup(int instrumentId, int partIndex, int subPart, bool stopAtFirstNote,
                                 CInstrumentApplication* app, const MIDI_PATCH_TYPE* sound, bool playingSound,
                                 int gmLevel)
{
    CString text;
    CInstrument* instrument = app ? app->FindInstrument(instrumentId) : nullptr;
    if (!instrument) {
        text.Format("The instrument %d selected for the track %d is not defined.\nPlease select a different "
                    "instrument for the track and try it again",
                    m_InstrumentId, m_Index);
        ShowBox(app, text);
        return 2;
    }
    CWorkspaceSettings* settings = app->GetWorkspaceSettings();
    if (!settings || !settings->IsInstrumentEnabled(instrumentId)) {
        text.Format("The instrument %d selected for the track %d is not enabled.\nPlease enable the instrument and "
                    "try it again",
                    m_InstrumentId, m_Index);
        ShowBox(app, text);
        return 2;
    }
    if (!instrument->GetInputThread()) {
        text.Format("The input thread of the instrument %d assigned to the track %d cannot be addressed.\nPlease "
                    "select a valid part and try it again",
                    m_InstrumentId, m_Index);
        ShowBox(app, text);
        return 4;
    }
    if (partIndex < 0 || partIndex >= instrument->m_PartCount) {
        text.Format("The part %d of the instrument %d assigned to the track %d is not valid.\nPlease select a valid "
                    "part and try it again",
                    partIndex, m_InstrumentId, m_Index);
        ShowBox(app, text);
        return 3;
    }
    CInstrumentPart* part = instrument->m_Parts ? instrument->m_Parts[partIndex] : nullptr;
    if (!part || !part->GetSubPartLut(subPart)) {
        text.Format("The subpart %d of the part %d in the instrument %d assigned to the track %d cannot be "
                    "addressed.\nPlease select a valid part and try it again",
                    subPart, partIndex, m_InstrumentId, m_Index);
        ShowBox(app, text);
        return 3;
    }

    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    // A bank byte is unset only above 127: bank 127 is a bank like any other.
    int bankMSB = 0xFF;
    int bankLSB = 0xFF;
    auto sendProgram = [&](int program) {
        ParameterMessageSetKind(&message, bankMSB > 127 || bankLSB > 127 ? 0xC0 : 270);
        const int bytes[3] = {bankMSB, program, bankLSB};
        instrument->SendPartParameterFull(partIndex, subPart, PART_PARAMETER_PROGRAM, program, bytes, &message, app);
    };
    bool programSent = false;
    for (POSITION pos = m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = m_EventList.GetNext(pos);
        // Sub-part k plays sub-track k + 1; the shared events (number 0) belong to every one.
        if (subPart >= 0 && e.m_SubChannel != 0 && e.m_SubChannel != subPart + 1)
            continue;
        if (!e.IsChannelMessage() || e.m_Status < 0x80)
            continue;
        const int kind = e.m_Status & 0xF0;
        if (kind == 0x90) {
            if (stopAtFirstNote)
                break;
        } else if (kind == 0xB0) {
            const int controller = e.m_Data1;
            if (controller == kBankMSB) {
                // A bank select that means the drum bank of a General MIDI drum channel names no
                // bank: the program goes alone, as it does without one.
                const bool drumChannel = GmChannelBankMsb(gmLevel, e.GetChannel(), e.m_Data2) != e.m_Data2;
                bankMSB = drumChannel ? 0xFF : e.m_Data2;
            } else if (controller == kBankLSB) {
                bankLSB = e.m_Data2;
            } else if (controller < 128) {
                ParameterMessageSetKind(&message, 0xB0);
                const int partKind = Controller4Parts[controller].Kind;
                if (partKind == PART_PARAMETER_KIND_PART || partKind == PART_PARAMETER_KIND_CONTROLLER_PART)
                    instrument->SendPartParameterFull(partIndex, subPart, controller, e.m_Data2, nullptr, &message, app);
            }
        } else if (kind == 0xC0 && !playingSound) {
            sendProgram(e.m_Data1);
            programSent = true;
        }
    }
    if (playingSound) {
        // The program alone: the input thread completes it with the banks the sub-part defines,
        // or, where they name no sound of the instrument, plays the sub-part's own.
        const int key = instrument->GetSubPartSound(partIndex, subPart).Key;
        if (key >= 0) {
            bankMSB = bankLSB = 0xFF;
            sendProgram(key & 0xFF);
        }
    } else if (!programSent && sound && sound->Program <= 127) {
        bankMSB = sound->BankMSB;
        bankLSB = sound->BankLSB;
        sendProgram(sound->Program);
    }
    return 0;
}
