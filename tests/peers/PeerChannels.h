// What an instrument keeps of the channel messages it receives, for each channel (0 to 15): the
// last value of each controller, the program with the bank it was chosen with (bank select waits
// for the program change), the pitch bend, and the value data entry gave each RPN and NRPN
// parameter (the parameter that the last selection of either kind named; none after RPN 7F 7F).
// Reset All Controllers (121) sets pitch bend, modulation, expression, the pedals and the
// selection back; a GS reset forgets it all.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Types.h"

struct PeerProgram {
    int msb = -1;  // -1: no bank select came before the program
    int lsb = -1;
    int program = -1;  // -1: no program change came
};

class PeerChannels {
public:
    static constexpr int kChannels = 16;

    PeerChannels();

    // A whole channel message (status 80 to EF); other messages are left alone. What it wrote, as
    // the head of its line ("cc 00 07", "rpn 00 00 02", "controllers 00" for Reset All
    // Controllers); empty when it wrote nothing (a bank select, a selection, other messages).
    std::string Take(const BYTE* data, size_t length);
    void Forget();

    // -1 when never received (or forgotten).
    int Controller(int channel, int controller) const;
    PeerProgram Program(int channel) const;
    int Bend(int channel) const;  // 0 to 16383
    int Rpn(int channel, int msb, int lsb) const;   // data entry MSB
    int Nrpn(int channel, int msb, int lsb) const;  // data entry MSB

    // "cc c n v", "program c msb lsb p", "bend c v", "rpn c m l v", "nrpn c m l v" (hex; a data
    // entry LSB adds "rpn-lsb" and "nrpn-lsb" lines); the controllers for which listed holds (all
    // without it). Bank select, data entry and the selections are not listed as controllers.
    std::vector<std::string> Lines(const std::function<bool(int controller)>& listed = {}) const;

    // Data entry, increment and decrement, and the RPN and NRPN selections (6, 38, 96 to 101).
    static bool IsSelectionOrDataEntry(int controller);

private:
    enum class Selected { None, Rpn, Nrpn };
    struct Channel {
        std::array<int, 128> controllers;
        int bankMsb = -1;
        int bankLsb = -1;
        PeerProgram program;
        int bend = -1;
        Selected selected = Selected::None;
        int rpn[2] = {-1, -1};
        int nrpn[2] = {-1, -1};
    };
    // (kind << 16 | m << 8 | l) -> value, one map for MSB and one for LSB of data entry.
    using Parameters = std::map<int, int>;

    std::string DataEntry(size_t channel, int value, bool lsb);
    int Parameter(int kind, int channel, int msb, int lsb) const;
    void ResetControllers(Channel& c);

    std::array<Channel, kChannels> m_Channels;
    std::array<Parameters, kChannels> m_Msb;
    std::array<Parameters, kChannels> m_Lsb;
};
