// A bare libjack client for tests, "<name>:out", that plays a schedule of short messages at exact
// frames: once started, each message at its frame counted from a start a few periods ahead, and it
// notes the frame each went out at and that frame's time on the server's clock (its own send
// stamps; one whose frame had passed when its cycle ran goes out at that cycle's first frame, and
// that frame is noted). The server's clock is the system's steady clock, the program's too.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class JackNotePlayer {
public:
    struct Event {
        jack_nframes_t at;  // frames after the start
        std::array<unsigned char, 3> bytes;
    };

    explicit JackNotePlayer(const char* name)
    {
        m_Client = jack_client_open(name, JackNoStartServer, nullptr);
        if (!m_Client)
            return;
        m_Out = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &JackNotePlayer::Process, this);
        if (!m_Out || jack_activate(m_Client) != 0) {
            jack_client_close(m_Client);
            m_Client = nullptr;
        }
    }
    ~JackNotePlayer()
    {
        if (m_Client)
            jack_client_close(m_Client);
    }
    JackNotePlayer(const JackNotePlayer&) = delete;
    JackNotePlayer& operator=(const JackNotePlayer&) = delete;

    bool Ok() const { return m_Client != nullptr; }
    // Whether the server's clock has settled: its last 50 periods each took their nominal time
    // within 1 % by its estimate (a server just started takes a while).
    bool ClockSettled() const { return m_Steady.load() >= 50; }
    std::string Out() const { return std::string(jack_get_client_name(m_Client)) + ":out"; }
    jack_nframes_t Rate() const { return jack_get_sample_rate(m_Client); }
    // Plays the events (in the order of their frames) from a start four periods after the next cycle.
    void Play(std::vector<Event> events)
    {
        m_Events = std::move(events);
        m_Frames.assign(m_Events.size(), 0);
        m_Times.assign(m_Events.size(), 0);
        m_Next.store(0);
        m_Go.store(true);
    }
    size_t Played() const { return m_Next.load(); }
    bool Done() const { return m_Go.load() && m_Next.load() == m_Events.size(); }
    // The frame event n went out at, and its time in microseconds of the server's clock.
    jack_nframes_t Frame(size_t n) const { return m_Frames[n]; }
    jack_time_t Time(size_t n) const { return m_Times[n]; }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackNotePlayer*>(arg);
        void* out = jack_port_get_buffer(self->m_Out, frames);
        jack_midi_clear_buffer(out);
        jack_nframes_t cycleFrame;
        jack_time_t begins;
        jack_time_t next;
        float periodUs;
        const double nominalUs = 1e6 * frames / jack_get_sample_rate(self->m_Client);
        if (jack_get_cycle_times(self->m_Client, &cycleFrame, &begins, &next, &periodUs) == 0 &&
            std::fabs(static_cast<double>(next - begins) - nominalUs) <= nominalUs / 100)
            self->m_Steady.fetch_add(1);
        else
            self->m_Steady.store(0);
        if (!self->m_Go.load())
            return 0;
        const jack_nframes_t first = jack_last_frame_time(self->m_Client);
        if (!self->m_Started) {
            self->m_Start = first + 4 * frames;
            self->m_Started = true;
        }
        for (size_t n = self->m_Next.load(); n < self->m_Events.size(); ++n) {
            const jack_nframes_t due = self->m_Start + self->m_Events[n].at;
            const auto offset = static_cast<std::int32_t>(due - first);
            if (offset >= static_cast<std::int32_t>(frames))
                break;
            const jack_nframes_t at = offset < 0 ? 0 : static_cast<jack_nframes_t>(offset);
            if (jack_midi_event_write(out, at, self->m_Events[n].bytes.data(), 3) != 0)
                break;
            self->m_Frames[n] = first + at;
            self->m_Times[n] = jack_frames_to_time(self->m_Client, first + at);
            self->m_Next.store(n + 1);
        }
        return 0;
    }

    jack_client_t* m_Client = nullptr;
    jack_port_t* m_Out = nullptr;
    std::vector<Event> m_Events;
    std::vector<jack_nframes_t> m_Frames;
    std::vector<jack_time_t> m_Times;
    std::atomic<size_t> m_Next{0};
    std::atomic<bool> m_Go{false};
    std::atomic<int> m_Steady{0};
    bool m_Started = false;  // the process thread's
    jack_nframes_t m_Start = 0;
};
