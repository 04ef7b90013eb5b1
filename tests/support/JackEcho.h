// A bare libjack client for tests and benchmarks: "<name>:in" and "<name>:out"; every event that
// comes in goes out again in the same cycle at the same frame, and its frame time is recorded.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

class JackEcho {
public:
    struct Arrival {
        jack_nframes_t frame;  // frame time of the event
        std::uint8_t status;
        std::uint32_t size;
        jack_nframes_t offset;  // its frame in its cycle (0: the cycle's first)
        std::uint8_t data[2];   // its first two data bytes, where it has them
    };

    // capacity: arrivals recorded at most.
    explicit JackEcho(const std::string& name, size_t capacity = 1 << 20) : m_Arrivals(capacity)
    {
        m_Client = jack_client_open(name.c_str(), JackNoStartServer, &m_OpenStatus);
        if (!m_Client)
            return;
        m_In = jack_port_register(m_Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &JackEcho::Process, this);
        m_Name = jack_get_client_name(m_Client);
        if (!m_In || !m_Out || jack_activate(m_Client) != 0) {
            jack_client_close(m_Client);
            m_Client = nullptr;
        }
    }
    ~JackEcho()
    {
        if (m_Client)
            jack_client_close(m_Client);
    }
    JackEcho(const JackEcho&) = delete;
    JackEcho& operator=(const JackEcho&) = delete;

    bool Ok() const { return m_Client != nullptr; }
    // libjack's status of the open (its failure bits when it failed).
    unsigned OpenStatus() const { return static_cast<unsigned>(m_OpenStatus); }
    std::string In() const { return m_Name + ":in"; }
    std::string Out() const { return m_Name + ":out"; }
    jack_client_t* Client() const { return m_Client; }
    // Stops passing events on (they are still recorded).
    void SetSilent(bool silent) { m_Silent.store(silent); }

    size_t Count() const { return m_Count.load(std::memory_order_acquire); }
    std::vector<Arrival> Arrivals() const
    {
        return std::vector<Arrival>(m_Arrivals.begin(), m_Arrivals.begin() + static_cast<long>(Count()));
    }
    size_t Bytes() const { return m_Bytes.load(); }
    size_t Dropped() const { return m_Dropped.load(); }
    void Clear()
    {
        m_Count.store(0);
        m_Bytes.store(0);
    }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackEcho*>(arg);
        void* in = jack_port_get_buffer(self->m_In, frames);
        void* out = jack_port_get_buffer(self->m_Out, frames);
        jack_midi_clear_buffer(out);
        jack_nframes_t first = jack_last_frame_time(self->m_Client);
        std::uint32_t count = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size == 0)
                continue;
            size_t n = self->m_Count.load(std::memory_order_relaxed);
            if (n < self->m_Arrivals.size()) {
                Arrival& arrival = self->m_Arrivals[n];
                arrival = Arrival{first + event.time, event.buffer[0], static_cast<std::uint32_t>(event.size),
                                  event.time, {0, 0}};
                for (size_t b = 1; b < 3 && b < event.size; ++b)
                    arrival.data[b - 1] = event.buffer[b];
                self->m_Count.store(n + 1, std::memory_order_release);
            }
            self->m_Bytes.fetch_add(event.size);
            if (!self->m_Silent.load() && jack_midi_event_write(out, event.time, event.buffer, event.size) != 0)
                self->m_Dropped.fetch_add(1);
        }
        return 0;
    }

    jack_client_t* m_Client = nullptr;
    jack_status_t m_OpenStatus = jack_status_t(0);
    jack_port_t* m_In = nullptr;
    jack_port_t* m_Out = nullptr;
    std::string m_Name;
    std::vector<Arrival> m_Arrivals;
    std::atomic<size_t> m_Count{0};
    std::atomic<size_t> m_Bytes{0};
    std::atomic<size_t> m_Dropped{0};
    std::atomic<bool> m_Silent{false};
};

// Connects two ports of other clients through a short-lived client of its own; true when they are
// connected (also when they were already).
inline bool JackConnect(const std::string& from, const std::string& to)
{
    jack_client_t* patch = jack_client_open("jackpatch", JackNoStartServer, nullptr);
    if (!patch)
        return false;
    const int result = jack_connect(patch, from.c_str(), to.c_str());
    jack_client_close(patch);
    return result == 0 || result == EEXIST;
}
