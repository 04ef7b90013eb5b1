#include "platform/midi/MidiBackend.h"

#include <cstdint>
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
