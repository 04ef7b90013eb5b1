/*
 * Turns configuration text into a list of USB ids, working from the file to trimmed lines to pairs
 * of hexadecimal numbers. A line that fails does not stop the reading: it lands in errors and the
 * next one is tried. Ids keep the order of their lines, and duplicates stay in the list.
 */
#include "tools/tqmx-host/HostConfig.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/base/Files.h"

namespace {

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool ParseHex16(const std::string& text, unsigned short* value)
{
    // At most four digits keep the value within 16 bits. Fewer are accepted, so "1a" gives 0x001A.
    if (text.empty() || text.size() > 4)
        return false;
    unsigned v = 0;
    for (char c : text) {
        int h = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (h < 0)
            return false;
        v = v << 4 | static_cast<unsigned>(h);
    }
    *value = static_cast<unsigned short>(v);
    return true;
}

} // namespace

bool ParseUsbId(const std::string& text, UsbId* id)
{
    std::string t = Trim(text);
    size_t colon = t.find(':');
    if (colon == std::string::npos)
        return false;
    UsbId parsed;
    // Only the outer blanks were trimmed, so "12 :34" fails, as does a second colon. The caller's
    // id changes only when both halves parse.
    if (!ParseHex16(t.substr(0, colon), &parsed.vendor) || !ParseHex16(t.substr(colon + 1), &parsed.product))
        return false;
    *id = parsed;
    return true;
}

HostConfig ParseHostConfig(const std::string& text)
{
    HostConfig config;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        size_t eq = t.find('=');
        UsbId id;
        // Comments count only at the start of a line; text behind the id makes the whole line an
        // error.
        if (eq != std::string::npos && Trim(t.substr(0, eq)) == "device" && ParseUsbId(t.substr(eq + 1), &id))
            config.devices.push_back(id);
        else
            config.errors.push_back(t);
    }
    return config;
}

std::string DefaultHostConfigPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return std::string(config) + "/VEXA/tqmx-host.conf";
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative to the current folder.
    return std::string(home ? home : ".") + "/.config/VEXA/tqmx-host.conf";
}

HostConfig LoadHostConfig(const std::string& path)
{
    FILE* file = FOpenForReading(path.c_str());
    if (!file)
        return {};
    std::string text;
    char buffer[4096];
    size_t n;
    // Reading stops once 1 MiB of text is held, which bounds the memory a huge file can take.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < (1u << 20))
        text.append(buffer, n);
    std::fclose(file);
    return ParseHostConfig(text);
}
