/*
 * Turns a raw MIDI byte stream into short messages and filled MIDIHDR buffers for one callback
 * thread. Bytes enter through OnMidiInput and are sorted by Parse; SysEx bytes gather in the ring
 * m_Pending until DrainPending copies them into the headers AddBuffer queued, and Post carries the
 * results out. The back-end's thread and the program's calls share parser, ring and header queue,
 * so the helpers from Parse to DrainPending expect m_Lock to be held. Input counts only after Open
 * and Start, and Close succeeds only with no header queued, which Reset brings about.
 */
#include "platform/midi/CMidiInPort.h"

#include <algorithm>

#include "platform/base/MidiBytes.h"
#include "platform/midi/MidiApi.h"
#include "platform/base/Log.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadMessages.h"

CMidiInPort::CMidiInPort(HMIDIIN handle, DWORD callbackThread, DWORD_PTR instance, DWORD flags)
    : m_Handle(handle), m_Thread(callbackThread), m_Instance(instance), m_Flags(flags)
{
}

CMidiInPort::~CMidiInPort() = default;

// A failure posts nothing and leaves m_Open false. MM_MIM_OPEN goes out only after m_Input and
// m_Open are set.
MMRESULT CMidiInPort::Open(UINT deviceId)
{
    IMidiBackend& backend = MidiBackend();
    if (MMRESULT fault = backend.Fault(MidiOp::InOpen))
        return fault;
    // The ring indexes are taken modulo m_Pending.size(), so it must have its size before any byte
    // is parsed.
    m_Pending.resize(kPendingSize);
    std::unique_ptr<IMidiBackendInput> input;
    MMRESULT result = backend.OpenInput(deviceId, this, &input);
    if (result != MMSYSERR_NOERROR)
        return result;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Input = std::move(input);
        m_Open = true;
        m_InPlace = backend.DeliversOnItsOwnThread();
    }
    Post(MM_MIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

// Without CALLBACK_THREAD or a thread nothing is told, yet parsing and header filling go on. While
// m_Notices is set the notification is only noted, with its time, for Tell to deliver; otherwise
// it goes straight to the thread's queue.
void CMidiInPort::Post(UINT message, LPARAM lParam)
{
    if (!(m_Flags & CALLBACK_THREAD) || !m_Thread)
        return;
    if (m_Notices) {
        m_Notices->push_back(Notice{message, lParam, m_Time});
        return;
    }
    if (message == MM_MIM_DATA || message == MM_MIM_LONGDATA)
        PostThreadMessageAt(m_Thread, message, reinterpret_cast<WPARAM>(Handle()), lParam, m_Time);
    else
        PostThreadMessage(m_Thread, message, reinterpret_cast<WPARAM>(Handle()), lParam);
}

// A delivery may end in the middle of a message: the parser's state is kept in members, so the
// next one carries on from there.
void CMidiInPort::OnMidiInput(const BYTE* data, size_t length, DWORD time)
{
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open || !m_Started || m_Lost)
            return;  // nothing comes in before midiInStart
        m_Time = time;
        // On the back-end's own thread the notifications wait for the lock's release: a handler
        // run there in the callback thread's place may use the port. That one thread delivers, so
        // the list is the port's own, kept with its room from one delivery to the next.
        held = m_InPlace && (m_Flags & CALLBACK_THREAD) && m_Thread;
        if (held) {
            m_Told.clear();
            m_Notices = &m_Told;
            // Set before the lock is released, so that an AddBuffer called by a handler during
            // Tell only queues its header and cannot post it filled ahead of notices still untold.
            m_Telling = true;
        }
        for (size_t i = 0; i < length; ++i)
            Parse(data[i]);
        m_Notices = nullptr;
    }
    if (held)
        Tell(m_Told);
}

void CMidiInPort::Tell(const std::vector<Notice>& notices)
{
    // In place only while nothing of this delivery waits in the thread's queue: the thread takes
    // the notifications in their order.
    size_t next = 0;
    // With data, data, long data, data noted, the first two may run in place and the last two are
    // posted: running the fourth in place would let it overtake the third. The lock is not held
    // here, since a handler may call back into the port and m_Lock is not recursive.
    for (; next < notices.size() && notices[next].message == MM_MIM_DATA; ++next) {
        const MSG msg{notices[next].message, reinterpret_cast<WPARAM>(Handle()), notices[next].lParam,
                      notices[next].time, CurrentOrigin()};
        if (!RunInPlaceOfIdleThread(m_Thread, [&msg](CWinThread* thread) { return thread->DispatchInPlace(msg); }))
            break;
    }
    // The rest is posted under the port's lock, and only then are the headers given back meanwhile
    // filled: nothing of a later delivery or drain comes before it.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (; next < notices.size(); ++next) {
        const Notice& notice = notices[next];
        if (notice.message == MM_MIM_DATA || notice.message == MM_MIM_LONGDATA)
            PostThreadMessageAt(m_Thread, notice.message, reinterpret_cast<WPARAM>(Handle()), notice.lParam,
                                notice.time);
        else
            PostThreadMessage(m_Thread, notice.message, reinterpret_cast<WPARAM>(Handle()), notice.lParam);
    }
    // m_Notices is null again by now, so what this drain produces is posted directly, behind the
    // notices above.
    m_Telling = false;
    DrainPending();
}

// Only the first loss of an open port is told. Queued headers stay queued until Reset gives them
// back, and the port still has to be closed.
void CMidiInPort::OnMidiDeviceLost(const char* reason)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open || m_Lost)
            return;
        m_Lost = true;
    }
    Post(MM_MIM_CLOSE, MidiCloseCause(reason));
}

// Takes one byte at a time. With running status, 90 3C 40 3E 40 gives two messages, 0x403C90 and
// 0x403E90: m_Status outlives the first, and only m_Count starts again.
void CMidiInPort::Parse(BYTE b)
{
    if (MidiIsRealTime(b)) {  // passes through anything, changes nothing
        Post(MM_MIM_DATA, b);
        return;
    }
    if (b == 0xF0) {
        if (m_InSysEx)
            DropSysEx("a new SysEx began before its F7");
        m_InSysEx = true;
        // A SysEx ends running status, so data bytes that follow its end, or its being dropped,
        // are skipped instead of joining an older status.
        m_Status = 0;
        m_Count = 0;
        SysExByte(b);
        return;
    }
    if (b == 0xF7) {
        if (m_InSysEx) {
            SysExByte(b);
            m_InSysEx = false;
            // Tested after SysExByte, because the F7 itself may be the byte that no longer fits.
            // Adding m_Collected to m_PendingCount is what makes the SysEx visible to
            // DrainPending. An F7 outside a SysEx is ignored.
            if (!m_Refused) {
                m_PendingCount += m_Collected;  // whole: it goes to the headers
                DrainPending();
            }
            m_Collected = 0;
            m_Refused = false;
        }
        return;
    }
    if (MidiIsStatus(b)) {
        if (m_InSysEx)
            DropSysEx("a status byte came before its F7");
        // A message cut short by a new status loses the data bytes it had.
        m_Count = 0;
        int length = MidiMessageLength(b);
        if (length == 1) {  // tune request
            m_Status = 0;
            PassShort(b, 1);
            return;
        }
        // A status without a known length clears the running status, so its data bytes are
        // skipped.
        m_Status = length ? b : 0;
        return;
    }
    if (m_InSysEx) {
        SysExByte(b);
        return;
    }
    if (!m_Status)
        return;  // data without status
    m_Data[m_Count++] = b;
    int length = MidiMessageLength(m_Status);
    // A two-byte message is complete after one data byte, a three-byte one after two, so m_Count
    // never passes the two places in m_Data.
    if (m_Count < length - 1)
        return;
    DWORD message = m_Status | static_cast<DWORD>(m_Data[0]) << 8;
    if (length == 3)
        message |= static_cast<DWORD>(m_Data[1]) << 16;
    m_Count = 0;
    if (m_Status >= 0xF0)
        m_Status = 0;  // system common messages have no running status
    PassShort(message, length);
}

// The status is the lowest byte of message: 0x403C90 is kept in the ring as 90 3C 40. DrainPending
// finds the length again from that status, so a message is stored whole or not at all.
void CMidiInPort::PassShort(DWORD message, int length)
{
    if (!m_PendingCount) {
        Post(MM_MIM_DATA, static_cast<LPARAM>(message));
        return;
    }
    // Behind a SysEx that waits for a header: it waits too, so that nothing overtakes it.
    if (m_PendingCount + m_Collected + static_cast<size_t>(length) > m_Pending.size()) {
        if (NoteDrop())
            LogWrite(LogCategory::Midi, "MIDI IN: a message is lost: no buffer is queued for the SysEx before it");
        return;
    }
    for (int i = 0; i < length; ++i)
        m_Pending[(m_PendingHead + m_PendingCount + static_cast<size_t>(i)) % m_Pending.size()] =
            static_cast<BYTE>(message >> (8 * i));
    m_PendingCount += static_cast<size_t>(length);
}

// The SysEx being received lies behind the m_PendingCount bytes that wait, and can use only the
// room they leave. With nothing waiting, a SysEx of exactly m_Pending.size() bytes, F0 and F7
// included, still fits.
void CMidiInPort::SysExByte(BYTE b)
{
    if (m_Refused)
        return;
    if (m_PendingCount + m_Collected == m_Pending.size()) {
        // Refused whole: never passed on cut.
        if (NoteDrop())
            LogWrite(LogCategory::Midi, "MIDI IN: a SysEx is refused whole: it is longer than the %zu bytes the port "
                     "keeps (%zu of them wait for buffers; %u SysEx dropped so far)", m_Pending.size(), m_PendingCount,
                     m_Dropped);
        // Gives the room back without touching the waiting bytes. m_InSysEx stays set, so the rest
        // is swallowed up to its F7 or another status byte.
        m_Collected = 0;
        m_Refused = true;
        return;
    }
    m_Pending[(m_PendingHead + m_PendingCount + m_Collected) % m_Pending.size()] = b;
    ++m_Collected;
}

// The collected bytes were never counted in m_PendingCount, so zeroing m_Collected forgets them.
// One already refused was counted then and is not counted twice.
void CMidiInPort::DropSysEx(const char* why)
{
    // Not whole: nothing of it is passed on.
    if (!m_Refused && NoteDrop())
        LogWrite(LogCategory::Midi, "MIDI IN: a SysEx ended without F7 is dropped (%zu bytes; %u SysEx dropped so far): %s",
                 m_Collected, m_Dropped, why);
    m_InSysEx = false;
    m_Collected = 0;
    m_Refused = false;
}

// Needs a queued header. It is unlinked and its flags are settled before the notification, because
// from then on the program may unprepare it or queue it again.
void CMidiInPort::ReturnHeader()
{
    MIDIHDR* h = m_First;
    m_First = h->lpNext;
    if (!m_First)
        m_Last = nullptr;
    h->lpNext = nullptr;
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    Post(MM_MIM_LONGDATA, reinterpret_cast<LPARAM>(h));
}

// Drops 1 to 20 are logged, then number 1000, 2000 and so on, so a steady stream of drops does not
// flood the log.
bool CMidiInPort::NoteDrop()
{
    constexpr unsigned kAllLogged = 20;
    constexpr unsigned kThenOneIn = 1000;
    ++m_Dropped;
    return m_Dropped <= kAllLogged || m_Dropped % kThenOneIn == 0;
}

// Moves waiting bytes out in order until the ring is empty or a SysEx byte finds no header. A
// 10-byte SysEx with headers of 4 bytes fills them with 4, 4 and 2. Short messages need no header.
void CMidiInPort::DrainPending()
{
    const size_t size = m_Pending.size();
    while (m_PendingCount) {
        const BYTE b = m_Pending[m_PendingHead];
        if (!m_DrainingSysEx && b != 0xF0) {
            // A short message that waited behind a SysEx.
            const int length = std::max(1, MidiMessageLength(b));
            DWORD message = 0;
            for (int i = 0; i < length; ++i)
                message |= static_cast<DWORD>(m_Pending[(m_PendingHead + static_cast<size_t>(i)) % size]) << (8 * i);
            m_PendingHead = (m_PendingHead + static_cast<size_t>(length)) % size;
            m_PendingCount -= std::min(m_PendingCount, static_cast<size_t>(length));
            Post(MM_MIM_DATA, static_cast<LPARAM>(message));
            continue;
        }
        if (!m_First)
            return;
        MIDIHDR* h = m_First;
        m_PendingHead = (m_PendingHead + 1) % size;
        --m_PendingCount;
        // Remembered across calls: when headers run out inside a SysEx, the next byte is data and
        // must not be taken for a short message.
        m_DrainingSysEx = b != 0xF7;
        h->lpData[h->dwBytesRecorded++] = static_cast<char>(b);
        if (b == 0xF7 || h->dwBytesRecorded >= h->dwBufferLength)
            ReturnHeader();
    }
}

// An empty buffer is turned away because DrainPending writes a byte before it compares the count
// with the length.
MMRESULT CMidiInPort::Prepare(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR) || !header->lpData || !header->dwBufferLength)
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InPrepare))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// A queued header is refused, since the port still links it and will write into its buffer.
MMRESULT CMidiInPort::Unprepare(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InUnprepare))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// The port keeps the caller's pointer, not a copy, so header and buffer must stay valid until
// given back. If a SysEx already waits, the header may be filled and returned before this call
// ends, even on a stopped input.
MMRESULT CMidiInPort::AddBuffer(MIDIHDR* header, UINT size)
{
    if (!header || size < sizeof(MIDIHDR))
        return MMSYSERR_INVALPARAM;
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InAddBuffer))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!(header->dwFlags & MHDR_PREPARED))
        return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    header->lpNext = nullptr;
    if (m_Last)
        m_Last->lpNext = header;
    else
        m_First = header;
    m_Last = header;
    if (!m_Telling)  // else the telling fills it once it is through
        DrainPending();
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiInPort::Start()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InStart))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Started = true;
    return MMSYSERR_NOERROR;
}

// Whole SysEx that wait for headers are kept, unlike in Reset, and later buffers still receive
// them.
MMRESULT CMidiInPort::Stop()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InStop))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Started = false;
    if (m_InSysEx)
        DropSysEx("the input stopped");
    if (m_First && m_First->dwBytesRecorded > 0)
        ReturnHeader();
    return MMSYSERR_NOERROR;
}

// Gives back each queued header, filled or not, then empties ring and parser, so that a later
// Start begins afresh.
MMRESULT CMidiInPort::Reset()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InReset))
        return fault;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Started = false;
    while (m_First)
        ReturnHeader();
    m_PendingHead = 0;
    m_PendingCount = 0;
    m_DrainingSysEx = false;
    m_Collected = 0;
    m_Refused = false;
    m_InSysEx = false;
    m_Status = 0;
    m_Count = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiInPort::Close()
{
    if (MMRESULT fault = MidiBackend().Fault(MidiOp::InClose))
        return fault;
    std::unique_ptr<IMidiBackendInput> input;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_First)
            return MIDIERR_STILLPLAYING;
        // A delivery that gets the lock after this finds the port closed and returns at once.
        m_Open = false;
        m_Started = false;
        input = std::move(m_Input);
    }
    input.reset();  // outside the lock: the back-end may be delivering right now
    Post(MM_MIM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}
