// What an exported line needs to know of the events before it in its track: how often the same
// message was sent and received before, and the bank select last given on a channel. Events are
// added in track order, so a whole track is exported in one pass. Internal to MIRUVO.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class CEventMIDI;

// Marks of recorded traffic in m_UserData2.
constexpr int EVENT_MARK_SENT = 0x80;
constexpr int EVENT_MARK_RECEIVED = 0x81;

class ExportHistory {
public:
    // Records an event that comes before the next one looked up.
    void Add(const CEventMIDI& event);
    // Earlier repetitions of the event's message (same status and the same data bytes, or a SysEx
    // with the same bytes), counted by their marks.
    void Repeats(const CEventMIDI& event, int* sent, int* received) const;
    // The bank select MSB and LSB of the last earlier control changes 0 and 32 on the channel with
    // the same mark; -1 when there was none.
    void Bank(int channel, int mark, int* msb, int* lsb) const;

private:
    struct Counts {
        int Sent = 0;
        int Received = 0;
    };
    struct BankSelect {
        int Msb = -1;
        int Lsb = -1;
    };
    // The message as compared for repetitions; false for messages that never repeat.
    static bool RepeatKey(const CEventMIDI& event, std::string* key);
    static std::int64_t BankKey(int channel, int mark) { return static_cast<std::int64_t>(mark) * 16 + channel; }

    std::unordered_map<std::string, Counts> m_Repeats;
    std::unordered_map<std::int64_t, BankSelect> m_Banks;
};
