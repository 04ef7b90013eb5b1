/*
 * Sends short and long MIDI messages to one back-end output and posts open, done and close
 * notifications to the callback thread. The calls ask the back-end for a Fault before they change
 * anything, then work under m_Lock, which guards m_Output, the running status and the record of
 * channels with notes. Open must come before sending; without an output the sends and Reset return
 * MMSYSERR_INVALHANDLE. A long message must first pass through Prepare.
 */
#include "platform/midi/CMidiOutPort.h"

#include "platform/base/MidiBytes.h"
#include "platform/midi/MidiApi.h"
#include "platform/thread/ThreadMessages.h"

CMidiOutPort::CMidiOutPort(HMIDIOUT handle, DWORD callbackThread, DWORD_PTR instance, DWORD flags)
    : m_Handle(handle), m_Thread(callbackThread), m_Instance(instance), m_Flags(flags)
{
}

void CMidiOutPort::Post(UINT message, LPARAM lParam)
{
    if ((m_Flags & CALLBACK_THREAD) && m_Thread)
        PostThreadMessage(m_Thread, message, reinterpret_cast<WPARAM>(Handle()), lParam);
}

MMRESULT CMidiOutPort::Open(UINT deviceId)
{
    IMidiBackend& backend = MidiBackend();
    if (MMRESULT fault = backend.Fault(MidiOp::OutOpen))
        return fault;
    // With no output the mapper is refused here, before device 0 is asked for.
    if (deviceId == MIDI_MAPPER) {
        // The mapper plays through the first output.
        if (backend.OutputCount() == 0)
            return MIDIERR_NODEVICE;
        deviceId = 0;
    }
    std::unique_ptr<IMidiBackendOutput> output;
    MMRESULT result = backend.OpenOutput(deviceId, this, &output);
    if (result != MMSYSERR_NOERROR)
        return result;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Output = std::move(output);
    }
    Post(MM_MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiOutPort::Prepare(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR) || !header->lpData)
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutPrepare))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiOutPort::Unprepare(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutUnprepare))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Fills in a status the caller left out, so the output gets complete messages. After 0x403C90, a
// call with 0x403E goes out as 90 3E 40. Without an earlier status to use, the message is refused.
MMRESULT CMidiOutPort::ShortMsg(DWORD message)
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutShort))
        return fault;
    BYTE bytes[3] = {static_cast<BYTE>(message), static_cast<BYTE>(message >> 8), static_cast<BYTE>(message >> 16)};
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Output)
        return MMSYSERR_INVALHANDLE;
    BYTE status = bytes[0];
    const BYTE* data = bytes;
    BYTE withStatus[3];
    if (!MidiIsStatus(status)) {  // running status: the first byte is data 1
        if (!m_Status)
            return MMSYSERR_INVALPARAM;
        withStatus[0] = m_Status;
        withStatus[1] = bytes[0];
        withStatus[2] = bytes[1];
        data = withStatus;
        status = m_Status;
    }
    int length = MidiMessageLength(status);
    if (length == 0)
        return MMSYSERR_INVALPARAM;  // SysEx goes as a long message
    // Channel messages set the running status, system common ones end it, and real-time ones leave
    // it as it was.
    if (status < 0xF0)
        m_Status = status;
    else if (!MidiIsRealTime(status))
        m_Status = 0;
    // A note-on with velocity 0 is a note-off and marks nothing. The bit is the channel: status 92
    // sets 0x0004. It stays set after the notes end, until Reset.
    if (MidiStatusClass(status) == 0x90 && data[2] != 0)
        m_NotesSounding |= static_cast<WORD>(1u << (status & 0x0F));
    return m_Output->Send(data, static_cast<size_t>(length)) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// The send is finished when this returns, so the header is marked done at once and is not queued.
// A failed send also leaves MHDR_DONE set, but returns the error and posts no MM_MOM_DONE.
MMRESULT CMidiOutPort::LongMsg(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR) || !header->lpData || !header->dwBufferLength)
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutLong))
        return fault;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Output)
            return MMSYSERR_INVALHANDLE;
        if (!(header->dwFlags & MHDR_PREPARED))
            return MIDIERR_UNPREPARED;
        if (header->dwFlags & MHDR_INQUEUE)
            return MIDIERR_STILLPLAYING;
        header->dwFlags &= ~MHDR_DONE;
        bool sent = m_Output->Send(reinterpret_cast<const BYTE*>(header->lpData), header->dwBufferLength);
        // A short message after this must bring its own status.
        m_Status = 0;
        header->dwFlags |= MHDR_DONE;
        if (!sent)
            return MMSYSERR_ERROR;
    }
    Post(MM_MOM_DONE, reinterpret_cast<LPARAM>(header));
    return MMSYSERR_NOERROR;
}

// Silences only the channels marked by ShortMsg, each with controller 123, all notes off: channel
// 2 gets B2 7B 00.
MMRESULT CMidiOutPort::Reset()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutReset))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Output)
        return MMSYSERR_INVALHANDLE;
    bool sent = true;
    for (int channel = 0; channel < 16; ++channel) {
        if (m_NotesSounding & (1u << channel)) {
            const BYTE allNotesOff[3] = {static_cast<BYTE>(0xB0 | channel), 0x7B, 0x00};
            // Send stands before the && so that the remaining channels are still silenced after
            // one send has failed.
            sent = m_Output->Send(allNotesOff, 3) && sent;
        }
    }
    m_NotesSounding = 0;
    m_Status = 0;
    return sent ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

// The exchange lets only the first loss be posted. It does not take m_Lock, so it need not wait
// for a send in progress.
void CMidiOutPort::OnMidiDeviceLost(const char* reason)
{
    if (!m_Lost.exchange(true))
        Post(MM_MOM_CLOSE, MidiCloseCause(reason));
}

MMRESULT CMidiOutPort::Close()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::OutClose))
        return fault;
    std::unique_ptr<IMidiBackendOutput> output;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Sends that take the lock from here on find no output. The object itself is destroyed
        // after the lock is released.
        output = std::move(m_Output);
    }
    output.reset();
    // A close asked for by the program carries 0, where a lost device carries its MidiCloseCause.
    Post(MM_MOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}
