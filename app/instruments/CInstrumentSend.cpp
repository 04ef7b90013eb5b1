// CInstrument: message sending.
#include "app/instruments/CInstrument.h"

#include "app/instruments/CArrangerModel.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/MessageTables.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/midi/MidiTypes.h"
#include "platform/thread/ThreadMessages.h"
#include "suite/CEventMIDI.h"

namespace {

// Sends an instrument's MIDI messages to its output thread, or to its input thread when that has
// thru ports and the part is routed. SendMessage checks the length, then SendChecked picks the
// road: up to three bytes travel inside the posted thread message, longer ones in slots claimed in
// m_OutputRing. m_ThreadLock is held while the thread pointers are used for posting, but not while
// waiting for a slot. Song events go to the input thread through PostToInput. A part word packs
// the kind in bits 0 to 3, the part in bits 4 to 15 and the sub-part in bits 16 to 27.
WPARAM PartMessageWParam(int kind, int part, int subPart)
{
    return static_cast<WPARAM>(kind & 0xF) | static_cast<WPARAM>(part & 0xFFF) << 4 |
           static_cast<WPARAM>(subPart & 0xFFF) << 16;
}

// One long message claimed in the output ring, to be posted.
struct Claimed {
    // Stays 0 until a slot is claimed; only nonzero numbers are stored in the claimed list.
    DWORD number = 0;
    int length = 0;
    // The length with flag bits such as OUT_MESSAGE_NO_ECHO added, ready for the post to the
    // output thread.
    WPARAM lengthWord = 0;
};

} // namespace

// Builds the system exclusive message that selects a sound for a part, without sending it. Returns
// false for a null message, a part outside 0 to m_PartCount - 1, or an instrument that has no
// layout here; the caller must then not use the message.
bool CInstrument::BuildPartSoundMessage(int part, BYTE msb, BYTE lsb, BYTE program, MIDI_MESSAGE* message) const
{
    if (!message || part < 0 || part >= m_PartCount)
        return false;
    const BYTE maker = static_cast<BYTE>(m_MakerId & 0x7F);
    const BYTE device = static_cast<BYTE>(m_DeviceId & 0x7F);
    msb &= 0x7F;
    lsb &= 0x7F;
    program &= 0x7F;
    if (IsArrangerQL()) {
        // This layout puts the bank LSB before the MSB, the reverse of the sound module's layout
        // below.
        const BYTE built[11] = {0xF0, maker, device, 0x42, 0x12, static_cast<BYTE>(part), lsb, msb, program, 0, 0xF7};
        MidiMessageSet(message, built, 11);
        // The checksum is computed last, over a message whose other bytes are already in place,
        // and replaces the 0 in front of the closing 0xF7.
        message->Data[9] = static_cast<BYTE>(ComputeZorvanChecksum(message, 5));
        return true;
    }
    if (m_TypeId == INSTRUMENT_SOUND_MODULE && part < 16) {
        // The part is added to 0x20, so part 3 gives 0x23; the limit of 16 parts keeps this byte
        // within 0x20 to 0x2F.
        const BYTE built[16] = {0xF0, maker, device, 0x00, 0x00, static_cast<BYTE>(m_ModelByte & 0x7F), 0x12, 0x18,
                                0x00, static_cast<BYTE>(0x20 + part), 0x06, msb, lsb, program, 0, 0xF7};
        MidiMessageSet(message, built, 16);
        message->Data[14] = static_cast<BYTE>(ComputeZorvanChecksum(message, 7));
        return true;
    }
    return false;
}

// Entry check for sending: SendChecked reads Data[0] and indexes by the length without testing it
// again, so empty and oversized messages must stop here. An empty one is dropped silently, an
// oversized one is logged.
void CInstrument::SendMessage(MIDI_MESSAGE* message, int checksumStart, int part, int subPart, int partKind)
{
    if (!message || !m_pOutputThread.load())
        return;
    if (message->Length < 0 || message->Length > MIDI_MESSAGE_MAX) {
        LogWrite(LogCategory::Midi, "%s %s: a message of %d bytes is not sent (at most %d)", m_MakerName.GetString(),
                 m_ModelName.GetString(), message->Length, MIDI_MESSAGE_MAX);
        return;
    }
    if (message->Length == 0)
        return;
    SendChecked(message, checksumStart, part, subPart, partKind);
}

void CInstrument::SendChecked(MIDI_MESSAGE* message, int checksumStart, int part, int subPart, int partKind)
{
    const int length = message->Length;
    const BYTE* d = message->Data;
    // Must be called with m_ThreadLock held, as it reads the input thread's ports and the part. A
    // negative part stands for no particular part, so thru ports alone are enough for it.
    auto routedNow = [&]() {
        CInputMIDI* input = m_pInputThread.load();
        if (!input || input->GetThruPortCount() <= 0)
            return false;
        if (part < 0)
            return true;
        return part < m_PartCount && PartExists(part) && m_Parts[part]->IsEnabled();
    };

    if (length <= 3) {
        std::lock_guard<std::mutex> lock(m_ThreadLock);
        COutputMIDI* output = m_pOutputThread.load();
        if (!output)
            return;
        bool routed = routedNow();
        BYTE status = d[0];
        int channel = status & 0x0F;
        // A routed program change carries its program above the four channel bits: C2 05 becomes
        // 0x52. The input pointer was tested by routedNow under this same lock, so it can be used
        // here directly.
        if (length == 2 && routed && partKind != 0 && (status & 0xF0) == 0xC0) {
            PostThreadMessage(m_pInputThread.load()->m_nThreadID, TM_IN_PART_MESSAGE,
                              PartMessageWParam(PART_MESSAGE_PROGRAM, part, subPart),
                              static_cast<LPARAM>(d[1]) << 4 | channel);
            return;
        }
        // A routed controller is packed as channel, controller and value at bits 24, 12 and 0: B1
        // 07 64 becomes 0x01007064.
        if (length == 3 && routed && partKind != 0 && (status & 0xF0) == 0xB0) {
            PostThreadMessage(m_pInputThread.load()->m_nThreadID, TM_IN_PART_MESSAGE,
                              PartMessageWParam(PART_MESSAGE_CONTROLLER, part, subPart),
                              static_cast<LPARAM>(channel) << 24 | static_cast<LPARAM>(d[1]) << 12 | d[2]);
            return;
        }
        // Other short messages hold the status in the lowest byte and the data bytes above it: 90
        // 3C 40 becomes 0x403C90.
        LPARAM packed = d[0];
        if (length >= 2)
            packed |= static_cast<LPARAM>(d[1]) << 8;
        if (length == 3)
            packed |= static_cast<LPARAM>(d[2]) << 16;
        PostThreadMessage(output->m_nThreadID, TM_OUT_SHORT_MESSAGE, static_cast<WPARAM>(length) | OUT_MESSAGE_PROGRAM_MADE,
                          packed);
        return;
    }

    // Overwrites the byte before the last one in the caller's own message. Zero or a negative
    // start leaves the bytes alone, and -100 additionally asks for no echo.
    if (checksumStart > 0)
        message->Data[length - 2] = static_cast<BYTE>(ComputeZorvanChecksum(message, checksumStart));
    WPARAM lengthWord = static_cast<WPARAM>(length) | (checksumStart == -100 ? OUT_MESSAGE_NO_ECHO : 0);
    MESSAGE_RING* ring = m_OutputRing;
    if (!ring)
        return;

    // Which road: decided before the slots are claimed (a claim may wait), checked again when posting.
    bool routed = false;
    if (partKind != 0) {
        std::lock_guard<std::mutex> lock(m_ThreadLock);
        routed = routedNow();
    }
    // A routed message goes out without the framing messages; these surround only what is posted
    // straight to the output thread.
    bool framed = !routed && m_Framing == 1;
    Claimed claimed[3];
    int count = 0;
    DWORD bound = GetSlotWaitBound();
    auto claim = [&](const BYTE* bytes, int n, WPARAM word) {
        DWORD number = MessageRingWriteWaiting(ring, bytes, n, bound);
        if (number)
            claimed[count++] = Claimed{number, n, word};
    };
    const MIDI_MESSAGE& before = m_FramingMessages[0];
    const MIDI_MESSAGE& after = m_FramingMessages[1];
    if (framed && before.Length > 0 && before.Length <= MIDI_MESSAGE_MAX)
        claim(before.Data, before.Length, static_cast<WPARAM>(before.Length));
    // Remembers where the message itself will stand in the list: 1 if a framing message was
    // claimed before it, otherwise 0.
    int main = count;
    claim(message->Data, length, lengthWord);
    bool mainClaimed = count > main;
    if (framed && after.Length > 0 && after.Length <= MIDI_MESSAGE_MAX)
        claim(after.Data, after.Length, static_cast<WPARAM>(after.Length));

    // The lock is held over the whole loop, and the thread pointers are read afresh because either
    // thread may have ended during the wait for slots.
    std::lock_guard<std::mutex> lock(m_ThreadLock);
    COutputMIDI* output = m_pOutputThread.load();
    CInputMIDI* input = m_pInputThread.load();
    for (int i = 0; i < count; ++i) {
        if (!output) {  // stopped meanwhile: nothing is sent at all
            MessageRingRelease(ring, claimed[i].number);
            continue;
        }
        const Claimed& c = claimed[i];
        LPARAM slot = reinterpret_cast<LPARAM>(MessageRingSlot(ring, c.number));
        bool posted = false;
        if (routed && i == main && mainClaimed) {
            posted = input && PostThreadMessage(input->m_nThreadID, TM_IN_PART_MESSAGE,
                                                MessageRingWParam(PartMessageWParam(partKind, part, subPart), c.number),
                                                slot);
        } else {
            posted = PostThreadMessage(output->m_nThreadID, TM_OUT_LONG_MESSAGE,
                                       MessageRingWParam(c.lengthWord | OUT_MESSAGE_PROGRAM_MADE, c.number), slot);
        }
        // A slot whose post failed will reach no thread, so it is released here; otherwise it
        // would stay occupied.
        if (!posted)
            MessageRingRelease(ring, c.number);
    }
}

// Sends a message from the predefined table. True means that the row and an output thread were
// found, not that the message went out. Part kind 0 keeps it off the input thread.
bool CInstrument::SendPredefinedMessage(int code)
{
    const MIDI_SYS_EX_TYPE* row = FindPredefinedMessage(code);
    if (!row || !GetOutputThread())
        return false;
    MIDI_MESSAGE message;
    MidiMessageSet(&message, row->Bytes, row->Length);
    SendMessage(&message, row->ChecksumOffset + 2, -1, -1, 0);
    return true;
}

// Plays a song event as if it had arrived at the input. The channel is read and written: 120 means
// "take the event's own", and the channel found is stored back, so later calls with the same
// variable keep using it.
void CInstrument::InjectInputMessage(bool muteNotes, const CEventMIDI* event, int* channel)
{
    if (!event || !GetInputThread())
        return;
    BYTE status = event->GetStatus();
    if (status == 0xF0 || status == 0xF7 || status == 0xFF)
        return;  // system exclusive and meta events are not handed over
    BYTE data1 = event->GetData1();
    BYTE data2 = event->GetData2();
    BYTE sent = status;
    if (status < 0xF0) {
        int ch = channel ? *channel : 120;
        if (ch == 120) {
            ch = event->GetChannel();
            if (channel)
                *channel = ch;
        }
        if (ch < 0 || ch > 15) {
            LogWrite(LogCategory::Midi, "%s %s: song event for MIDI channel %d not played", m_MakerName.GetString(),
                     m_ModelName.GetString(), ch);
            return;
        }
        // Only note-on events are muted; note-offs still pass, so notes already sounding can end.
        if ((status & 0xF0) == 0x90 && muteNotes)
            return;
        // Replaces the channel and keeps the kind of message: status 0x93 with channel 5 becomes
        // 0x95.
        sent = static_cast<BYTE>((status & 0xF0) | ch);
    }
    LPARAM packed;
    switch (event->GetNrBytes()) {
    case 3:
        packed = SHORT_MESSAGE_PROGRAM_MADE | static_cast<LPARAM>(data2) << 16 | static_cast<LPARAM>(data1) << 8 | sent;
        break;
    case 2:
        packed = SHORT_MESSAGE_PROGRAM_MADE | static_cast<LPARAM>(data1) << 8 | sent;
        break;
    case 1:
        packed = SHORT_MESSAGE_PROGRAM_MADE | status;
        break;
    default:
        return;  // system exclusive is not handed over
    }
    PostToInput(MM_MIM_DATA, 0, packed);
}

// Has the input thread reset its counters, waits for its acknowledgement, then sends a five-byte
// probe. The caller is blocked for up to one second, and without the acknowledgement no probe is
// sent.
void CInstrument::SendLoopProbe(int probe, CInstrumentApplication* app)
{
    CEvent* acknowledged = app ? app->GetInputAckEvent() : nullptr;
    if (!GetInputThread() || !acknowledged)
        return;
    // Must come before the post: an event still set from an earlier round would end the wait at
    // once.
    acknowledged->ResetEvent();
    if (!PostToInput(TM_IN_RESET_COUNTERS, 0, 1))
        return;
    if (WaitForSingleObject(acknowledged, 1000) != WAIT_OBJECT_0)
        return;
    const BYTE bytes[5] = {0xF0, 0x5F, static_cast<BYTE>(probe), static_cast<BYTE>(m_TypeId & 0xFF), 0xF7};
    MIDI_MESSAGE message;
    MidiMessageSet(&message, bytes, 5);
    // A start of -1 means no checksum, so the type byte in front of 0xF7 is not overwritten.
    SendMessage(&message, -1, -1, -1, 0);
}

void CInstrument::RequestVersionInfo(CInstrumentApplication* app)
{
    if (CArrangerModel* arranger = ArrangerModel())
        arranger->RequestVersion(app);
}
