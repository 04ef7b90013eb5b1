// A bare libjack client for tests and benchmarks, "<name>:out": once started it writes count notes,
// one every fourth period at an offset that moves through the period, and notes the frame of each
// (the n-th note carries n in its data bytes), and when each of its periods ran by the real clock.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/JackEcho.h"

class JackFrameSender {
public:
    JackFrameSender(const char* name, size_t count) : m_Frames(count), m_Cycles(count * 4 + 64)
    {
        m_Client = jack_client_open(name, JackNoStartServer, nullptr);
        if (!m_Client)
            return;
        m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &JackFrameSender::Process, this);
        if (!m_Out || jack_activate(m_Client) != 0) {
            jack_client_close(m_Client);
            m_Client = nullptr;
        }
    }
    ~JackFrameSender()
    {
        if (m_Client)
            jack_client_close(m_Client);
    }
    JackFrameSender(const JackFrameSender&) = delete;
    JackFrameSender& operator=(const JackFrameSender&) = delete;

    bool Ok() const { return m_Client != nullptr; }
    std::string Out() const { return std::string(jack_get_client_name(m_Client)) + ":out"; }
    void Go() { m_Go.store(true); }
    size_t Sent() const { return m_Sent.load(); }
    jack_nframes_t Frame(size_t n) const { return m_Frames[n]; }
    // The note of the n-th message: n in its data bytes.
    static void Note(size_t n, unsigned char* message)
    {
        message[0] = 0x90;
        message[1] = static_cast<unsigned char>((n >> 7) & 0x7F);
        message[2] = static_cast<unsigned char>(n & 0x7F);
    }
    static size_t NumberOf(const unsigned char* message) { return static_cast<size_t>(message[1]) << 7 | message[2]; }
    // After the run: the longest time between two of the server's cycles, in milliseconds, and how
    // many cycles came more than half a period late.
    void CycleLateness(double periodMs, double* longestMs, double* late) const
    {
        *longestMs = 0;
        *late = 0;
        for (size_t n = 1; n < m_CycleCount; ++n) {
            double gap = static_cast<double>(m_Cycles[n] - m_Cycles[n - 1]) / 1000.0;
            *longestMs = std::max(*longestMs, gap);
            if (gap > periodMs * 1.5)
                *late += 1;
        }
    }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackFrameSender*>(arg);
        void* out = jack_port_get_buffer(self->m_Out, frames);
        jack_midi_clear_buffer(out);
        if (!self->m_Go.load())
            return 0;
        if (self->m_CycleCount < self->m_Cycles.size() && self->m_Sent.load() < self->m_Frames.size())
            self->m_Cycles[self->m_CycleCount++] = jack_get_time();
        if (++self->m_Cycle % 4 != 0)
            return 0;
        size_t n = self->m_Sent.load();
        if (n >= self->m_Frames.size())
            return 0;
        auto offset = static_cast<jack_nframes_t>((n * 37) % frames);
        unsigned char message[3];
        Note(n, message);
        if (jack_midi_event_write(out, offset, message, 3) == 0) {
            self->m_Frames[n] = jack_last_frame_time(self->m_Client) + offset;
            self->m_Sent.store(n + 1);
        }
        return 0;
    }

    jack_client_t* m_Client = nullptr;
    jack_port_t* m_Out = nullptr;
    std::vector<jack_nframes_t> m_Frames;
    std::vector<jack_time_t> m_Cycles;
    size_t m_CycleCount = 0;  // the process thread's, read after the run
    std::atomic<size_t> m_Sent{0};
    std::atomic<bool> m_Go{false};
    unsigned m_Cycle = 0;
};

// How the sender's notes that a recorder got lie against the frames they were sent at, for a road
// that is to pass each on one period later: exactly then, or at the first frame of a later cycle
// when the hand-on missed it; anything else (sooner, or later inside a cycle) is wrong.
struct JackOnePeriodLater {
    size_t exact = 0;
    size_t atACyclesFirstFrame = 0;
    size_t wrong = 0;
};

inline JackOnePeriodLater OnePeriodLater(const JackFrameSender& sender, const std::vector<JackEcho::Arrival>& arrivals,
                                         jack_nframes_t period)
{
    JackOnePeriodLater timing;
    for (const JackEcho::Arrival& arrival : arrivals) {
        const unsigned char bytes[3] = {arrival.status, arrival.data[0], arrival.data[1]};
        const size_t n = JackFrameSender::NumberOf(bytes);
        if (arrival.size != 3 || n >= sender.Sent()) {
            ++timing.wrong;
            continue;
        }
        const auto late = static_cast<std::int32_t>(arrival.frame - sender.Frame(n));
        if (late == static_cast<std::int32_t>(period))
            ++timing.exact;
        else if (late > static_cast<std::int32_t>(period) && arrival.offset == 0)
            ++timing.atACyclesFirstFrame;
        else
            ++timing.wrong;
    }
    return timing;
}
