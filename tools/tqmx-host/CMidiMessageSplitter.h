// Cuts a MIDI byte stream into whole messages, as the programs on the other side of JACK or the
// ALSA sequencer expect them: channel messages with their status (running status spelled out),
// system common messages, real-time bytes on their own (also in the middle of a SysEx, which they
// do not end), and SysEx from F0 to F7 in pieces of at most kSysExPiece bytes. Data bytes without
// a status, and a SysEx that another status cuts off, end where they are: what was collected of a
// SysEx goes out, stray data is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CMidiMessageSplitter {
public:
    static constexpr size_t kSysExPiece = 1024;
    using Sink = std::function<void(const uint8_t* message, size_t length)>;

    explicit CMidiMessageSplitter(Sink sink) : m_Sink(std::move(sink)) { m_Message.reserve(kSysExPiece); }

    void Put(const uint8_t* bytes, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            Put(bytes[i]);
    }
    void Put(uint8_t b);
    void Reset();

private:
    static size_t DataBytes(uint8_t status);
    void Emit();

    Sink m_Sink;
    std::vector<uint8_t> m_Message;
    uint8_t m_Running = 0;  // the channel status in effect, 0 none
    size_t m_Needed = 0;    // data bytes the message still needs
    bool m_InSysEx = false;
};
