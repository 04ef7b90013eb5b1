// The host's configuration: which USB devices (vendor and product id) it drives through libusb.
// No id is built in; they come from "tqmx-host.conf" in $XDG_CONFIG_HOME/VEXA (~/.config/VEXA)
// or a file given with --config, one "device = VVVV:PPPP" line (hexadecimal) per device, and from
// --device VVVV:PPPP on the command line. Lines starting with '#' or ';' are comments.
#pragma once

#include <string>
#include <vector>

struct UsbId {
    unsigned short vendor = 0;
    unsigned short product = 0;
    bool operator==(const UsbId& other) const = default;
};

// "VVVV:PPPP"; false for anything else.
bool ParseUsbId(const std::string& text, UsbId* id);

struct HostConfig {
    std::vector<UsbId> devices;
    std::vector<std::string> errors;  // lines that were not understood
};

// Reads the configuration text; unknown or malformed lines are reported in errors.
HostConfig ParseHostConfig(const std::string& text);
std::string DefaultHostConfigPath();
// Reads the file (missing: empty configuration).
HostConfig LoadHostConfig(const std::string& path);
