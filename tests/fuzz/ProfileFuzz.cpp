// Parses arbitrary bytes as a profile file: written back unchanged it is the same bytes, and a value
// set in it reads back while the other values stay as they were.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/profile/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CProfileData first;
    first.Parse(text);
    if (first.Format() != text)
        std::abort();

    // A name made from the input's first bytes, so that existing sections and values are hit too.
    std::string section = "Settings";
    std::string entry = "Value";
    if (size > 2) {
        std::string name(text.substr(0, std::min<size_t>(size, 8)));
        if (CProfileData::IsValidSection(name))
            section = name;
        if (CProfileData::IsValidEntry(name))
            entry = name;
    }
    const ProfileValue kept = first.Find("Settings", "Kept") ? *first.Find("Settings", "Kept") : ProfileValue();
    const ProfileValue value = ProfileValue::MakeString(std::string(text.substr(0, 16)));
    if (!first.Set(section, entry, value))
        std::abort();
    CProfileData second;
    second.Parse(first.Format());
    const ProfileValue* read = second.Find(section, entry);
    if (!read || !(*read == value))
        std::abort();
    auto lower = [](std::string name) {
        for (char& c : name)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return name;
    };
    const ProfileValue* after = second.Find("Settings", "Kept");
    if ((lower(section) != "settings" || lower(entry) != "kept") && (after ? *after : ProfileValue()) != kept)
        std::abort();
    return 0;
}
