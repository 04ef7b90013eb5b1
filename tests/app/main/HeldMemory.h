// What a simulated instrument holds, as its memory lines give it (CQLArrangerPeer::MemoryLines,
// CCantaraPeer::MemoryLines), and what changed in it between two readings: the tests of controls
// that must change what they name and nothing else.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Types.h"

// The memory by address: "gs 40 11 02 01" holds "01" at "gs 40 11 02", "own 18 00 20 44 01" holds
// "01" at "own 18 00 20 44", "sound 03 00 00 28" holds "00 00 28" at "sound 03", "arranger 02 ..."
// the data of that type, "slots ..." the boards; of a channel: "cc 02 41 7F" holds "7F" at "cc 02 41",
// "program 02 ..." and "bend 02 ..." the rest, "rpn 02 00 00 0C" holds "0C" at "rpn 02 00 00".
inline std::map<std::string, std::string> HeldByAddress(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> held;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        const bool parameter = kind == "rpn" || kind == "nrpn" || kind == "rpn-lsb" || kind == "nrpn-lsb";
        const int addressWords = kind == "gs" || parameter ? 3 : kind == "own" ? 4 : kind == "cc" ? 2 : kind == "slots" ? 0 : 1;
        std::string address = kind;
        for (int i = 0; i < addressWords; ++i) {
            std::string word;
            words >> word;
            address += " " + word;
        }
        std::string value;
        std::getline(words, value);
        held[address] = value.empty() ? value : value.substr(1);
    }
    return held;
}

// The addresses whose value differs between the two readings, each with "before -> after" ("-" for
// an address not held).
inline std::map<std::string, std::string> ChangedMemory(const std::vector<std::string>& before,
                                                        const std::vector<std::string>& after)
{
    const std::map<std::string, std::string> was = HeldByAddress(before);
    const std::map<std::string, std::string> is = HeldByAddress(after);
    std::map<std::string, std::string> changed;
    for (const auto& [address, value] : was) {
        const auto now = is.find(address);
        if (now == is.end())
            changed[address] = value + " -> -";
        else if (now->second != value)
            changed[address] = value + " -> " + now->second;
    }
    for (const auto& [address, value] : is)
        if (!was.count(address))
            changed[address] = "- -> " + value;
    return changed;
}

// The address of a GS byte ("gs a0 a1 a2") and of an own byte ("own a1 a2 a3 a4"), as the lines
// write them.
inline std::string GsAddress(BYTE a0, BYTE a1, BYTE a2)
{
    char text[16];
    std::snprintf(text, sizeof text, "gs %02X %02X %02X", a0, a1, a2);
    return text;
}
inline std::string OwnAddress(BYTE a1, BYTE a2, BYTE a3, BYTE a4)
{
    char text[20];
    std::snprintf(text, sizeof text, "own %02X %02X %02X %02X", a1, a2, a3, a4);
    return text;
}

// The address of a controller of a channel (0-based), as the lines write it.
inline std::string ControllerAddress(int channel, int controller)
{
    char text[16];
    std::snprintf(text, sizeof text, "cc %02X %02X", channel & 0xFF, controller & 0xFF);
    return text;
}

// The addresses of the changes.
inline std::vector<std::string> ChangedAddresses(const std::map<std::string, std::string>& changed)
{
    std::vector<std::string> addresses;
    for (const auto& entry : changed)
        addresses.push_back(entry.first);
    return addresses;
}
