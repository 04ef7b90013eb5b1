// A bare libjack client for benchmarks, "<name>:in" and "<name>:out", that hands each event
// through a thread of its own, as any client does that works on what it receives outside the
// process callback: the callback copies what comes in into a ring and wakes the thread (an
// eventfd); the thread puts each event into the output ring with its frame; the callback writes it
// one period after that frame, or at the cycle's first frame when that has passed. What a thread's
// hand-on costs on a machine, beside a program's figures.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/midi/CJackEventRing.h"

class JackThreadedEcho {
public:
    explicit JackThreadedEcho(const char* name) : m_In(1 << 16), m_Out(1 << 16)
    {
        m_Wake = ::eventfd(0, EFD_CLOEXEC);
        m_Client = jack_client_open(name, JackNoStartServer, nullptr);
        if (!m_Client)
            return;
        m_InPort = jack_port_register(m_Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        m_OutPort = jack_port_register(m_Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(m_Client, &JackThreadedEcho::Process, this);
        m_Thread = std::thread([this] { HandOn(); });
        jack_activate(m_Client);
    }
    ~JackThreadedEcho()
    {
        if (m_Client)
            jack_client_close(m_Client);
        m_Quit.store(true);
        std::uint64_t one = 1;
        (void)!::write(m_Wake, &one, sizeof(one));
        if (m_Thread.joinable())
            m_Thread.join();
        ::close(m_Wake);
    }
    bool Ok() const { return m_Client != nullptr; }
    std::string In() const { return std::string(jack_get_client_name(m_Client)) + ":in"; }
    std::string Out() const { return std::string(jack_get_client_name(m_Client)) + ":out"; }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<JackThreadedEcho*>(arg);
        jack_nframes_t first = jack_last_frame_time(self->m_Client);
        void* out = jack_port_get_buffer(self->m_OutPort, frames);
        jack_midi_clear_buffer(out);
        std::uint32_t frame;
        size_t length;
        unsigned char data[16];
        jack_nframes_t last = 0;
        while (self->m_Out.Front(&frame, &length) && length <= sizeof(data)) {
            auto due = static_cast<std::int32_t>(frame + frames - first);
            if (due >= static_cast<std::int32_t>(frames))
                break;
            jack_nframes_t offset = std::max<jack_nframes_t>(due < 0 ? 0 : static_cast<jack_nframes_t>(due), last);
            self->m_Out.CopyFront(0, data, length);
            if (jack_midi_event_write(out, offset, data, length) != 0)
                break;
            self->m_Out.Pop();
            last = offset;
        }
        void* in = jack_port_get_buffer(self->m_InPort, frames);
        std::uint32_t count = jack_midi_get_event_count(in);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0)
                self->m_In.Push(first + event.time, event.buffer, event.size);
        }
        if (count > 0) {
            std::uint64_t one = 1;
            (void)!::write(self->m_Wake, &one, sizeof(one));
        }
        return 0;
    }
    void HandOn()
    {
        while (!m_Quit.load()) {
            std::uint64_t count;
            (void)!::read(m_Wake, &count, sizeof(count));
            std::uint32_t frame;
            size_t length;
            unsigned char data[16];
            while (m_In.Front(&frame, &length)) {
                if (length <= sizeof(data)) {
                    m_In.CopyFront(0, data, length);
                    m_Out.Push(frame, data, length);
                }
                m_In.Pop();
            }
        }
    }
    jack_client_t* m_Client = nullptr;
    jack_port_t* m_InPort = nullptr;
    jack_port_t* m_OutPort = nullptr;
    CJackEventRing m_In;
    CJackEventRing m_Out;
    int m_Wake = -1;
    std::atomic<bool> m_Quit{false};
    std::thread m_Thread;
};
