#include "platform/midi/CJackMidiPort.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cstdint>

#include "platform/midi/CJackClient.h"
#include "platform/midi/MidiBackend.h"

CJackMidiPort::CJackMidiPort(std::shared_ptr<CJackClient> client, jack_port_t* port, bool input, std::string target,
                             IJackMidiReceiver* receiver)
    : m_Client(std::move(client)), m_Port(port), m_Input(input), m_Target(std::move(target)),
      m_FullName(jack_port_name(port)), m_Receiver(receiver), m_Ring(input ? kInputRing : kOutputRing)
{
}

CJackMidiPort::~CJackMidiPort()
{
    m_Client->RemovePort(this);
}

bool CJackMidiPort::Connected() const
{
    std::shared_lock<std::shared_mutex> handle(m_Client->m_HandleLock);
    return !m_Client->m_Closed && !m_Client->Stopped() && m_Port && jack_port_connected(m_Port) > 0;
}

bool CJackMidiPort::Send(const BYTE* data, size_t length, const char** reason)
{
    const char* why = LostReason();
    if (!why && (m_Input || length == 0))
        why = "nothing to send";
    if (!why) {
        std::shared_lock<std::shared_mutex> handle(m_Client->m_HandleLock);
        std::lock_guard<std::mutex> lock(m_SendLock);
        if (m_Client->m_Closed || m_Client->Stopped()) {
            why = kMidiServerStopped;
        } else {
            // Stamped and queued under the lock; the process callback never writes an event before
            // one queued ahead of it, whatever their stamps.
            jack_nframes_t frame = m_Client->SendFrame();
            if (m_Ring.Push(frame, data, length))
                return true;
            why = length > m_Ring.MaxEvent() ? "the message is longer than the port's ring holds"
                                             : "the port's ring is full";
        }
    }
    if (reason)
        *reason = why;
    return false;
}

bool CJackMidiPort::Lose(const char* reason)
{
    const char* none = nullptr;
    return m_LostReason.compare_exchange_strong(none, reason);
}

bool CJackMidiPort::Process(const Cycle& cycle, size_t periodLimit)
{
    if (m_Input)
        return Read(cycle);
    Write(cycle.frames, cycle.first, periodLimit);
    return false;
}

// Each event is kept with its frame and the time it came in: JACK hands on in a cycle what came in
// during the period before it, each event at its place: its frame's time by the cycle's times,
// less a period.
bool CJackMidiPort::Read(const Cycle& cycle)
{
    void* buffer = jack_port_get_buffer(m_Port, cycle.frames);
    std::uint32_t count = jack_midi_get_event_count(buffer);
    const bool timed = cycle.begins > cycle.period && cycle.next > cycle.begins && cycle.frames > 0;
    const jack_time_t span = timed ? cycle.next - cycle.begins : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        const jack_time_t came = timed ? cycle.begins + span * event.time / cycle.frames - cycle.period : 0;
        if (!m_Ring.Push(cycle.first + event.time, event.buffer, event.size, came))
            m_Lost.fetch_add(1, std::memory_order_relaxed);
    }
    return count > 0;
}

// Each event goes out one period after the frame it was stamped with, at the cycle's first frame
// when that has passed, and never before an event queued ahead of it; one stamped in this period
// waits for the next. A SysEx longer than what is left of the period's buffer goes out in pieces,
// the rest in the next periods, and nothing else is written before its end.
void CJackMidiPort::Write(jack_nframes_t frames, jack_nframes_t first, size_t periodLimit)
{
    void* buffer = jack_port_get_buffer(m_Port, frames);
    jack_midi_clear_buffer(buffer);
    if (m_Muted.load(std::memory_order_relaxed))
        return;
    size_t budget = periodLimit ? periodLimit : SIZE_MAX;
    jack_nframes_t last = 0;
    std::uint32_t frame;
    size_t length;
    while (budget > 0 && m_Ring.Front(&frame, &length)) {
        auto due = static_cast<std::int32_t>(frame + frames - first);
        if (due >= static_cast<std::int32_t>(frames))
            break;  // stamped in this period
        jack_nframes_t offset = due < 0 ? 0 : static_cast<jack_nframes_t>(due);
        offset = std::max(offset, last);
        BYTE status;
        m_Ring.CopyFront(0, &status, 1);
        size_t rest = length - m_Offset;
        size_t piece = std::min({rest, jack_midi_max_event_size(buffer), budget});
        if (piece == 0 || (piece < rest && status != 0xF0))
            break;  // a message other than SysEx goes whole
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, offset, piece);
        if (!data)
            break;
        m_Ring.CopyFront(m_Offset, data, piece);
        m_Offset += piece;
        budget -= piece;
        last = offset;
        if (m_Offset < length)
            break;
        m_Ring.Pop();
        m_Offset = 0;
    }
}
