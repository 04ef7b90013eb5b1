#include "platform/midi/MidiBackend.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>

namespace {

constexpr size_t kMaxName = MAXPNAMELEN - 1;  // what a capability name holds
constexpr size_t kTail = 10;                  // the end kept of a long name
constexpr size_t kCode = 4;                   // the check code between beginning and end
constexpr size_t kHead = kMaxName - kTail - kCode - 2;

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Four characters from a hash of the whole name: the same in every run and on every machine.
std::string CheckCode(const std::string& name)
{
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 20;
    static const char kDigits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string code;
    for (size_t i = 0; i < kCode; ++i) {
        code += kDigits[hash & 31];
        hash >>= 5;
    }
    return code;
}

} // namespace

std::string MidiShortDeviceName(const std::string& name)
{
    if (name.size() <= kMaxName)
        return name;
    // Cut between characters where the name is UTF-8.
    size_t head = kHead;
    while (head > 0 && IsContinuation(name[head]))
        --head;
    size_t tail = name.size() - kTail;
    while (tail < name.size() && IsContinuation(name[tail]))
        ++tail;
    return name.substr(0, head) + "~" + CheckCode(name) + "~" + name.substr(tail);
}

std::vector<std::string> MidiDeviceNames(const std::vector<std::string>& names)
{
    std::vector<std::string> listed;
    std::set<std::string> used;
    for (const std::string& name : names) {
        std::string candidate = MidiShortDeviceName(name);
        for (int n = 2; used.count(candidate); ++n)
            candidate = MidiShortDeviceName(name + " (" + std::to_string(n) + ")");
        used.insert(candidate);
        listed.push_back(candidate);
    }
    return listed;
}

std::string MidiStableName(const std::string& portName)
{
    // Cut a trailing " <digits>:<digits>".
    size_t end = portName.size();
    size_t i = end;
    auto digitsBack = [&](size_t& pos) {
        size_t start = pos;
        while (pos > 0 && std::isdigit(static_cast<unsigned char>(portName[pos - 1])))
            --pos;
        return pos < start;
    };
    if (!digitsBack(i) || i == 0 || portName[i - 1] != ':')
        return portName;
    --i;
    if (!digitsBack(i) || i == 0 || portName[i - 1] != ' ')
        return portName;
    return portName.substr(0, i - 1);
}

std::string MidiDriverHostName(const std::string& stableName)
{
    const std::string client = std::string(kDriverHostClient) + ":";
    if (stableName.compare(0, client.size(), client) != 0 || stableName.size() == client.size())
        return std::string();
    std::string name = stableName.substr(client.size());
    for (const char* side : {" playback", " capture"}) {
        size_t length = std::strlen(side);
        if (name.size() > length && name.compare(name.size() - length, length, side) == 0) {
            name.erase(name.size() - length);
            break;
        }
    }
    return name;
}

std::vector<std::string> MidiPortDeviceNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> stable;
    for (const std::string& port : portNames) {
        std::string name = MidiStableName(port);
        // A device of the driver host goes by its own name.
        if (std::string device = MidiDriverHostName(name); !device.empty()) {
            stable.push_back(device);
            continue;
        }
        // Too long for a capability name: a port name that repeats its client's name drops it
        // first ("Midi Through:Midi Through Port-0" becomes "Midi Through:Port-0").
        size_t colon = name.find(':');
        if (name.size() > MAXPNAMELEN - 1 && colon != std::string::npos && colon > 0 &&
            name.compare(colon + 1, colon, name, 0, colon) == 0 && name.size() > 2 * colon + 2 &&
            name[2 * colon + 1] == ' ')
            name.erase(colon + 1, colon + 1);
        stable.push_back(name);
    }
    return MidiDeviceNames(stable);
}
