// The driver's install values that DriverSettings shows: the readme folder, the driver version and
// the notice line, in the class-identifier key {1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\TQDV4402
// below CLSID of the machine's classes. The driver host keeps that key in the driver's registry
// file: "KernelRegistry.ini" in $VEXA_KERNEL_REGISTRY_DIR, else in $XDG_CONFIG_HOME/VEXA
// (~/.config/VEXA); the section is the key's full path, a text value is written "name=sz:text"
// (UTF-8) and the key's default value "@=sz:text". Read-only here.
#pragma once

#include <string>
#include <string_view>

// The key's full path in the registry file.
extern const std::u16string_view kClsidKeyPath;

// The path of the driver's registry file.
std::string DriverRegistryFilePath();

// Reads a text value of the key (an empty name: its default value) when it is smaller than 360
// bytes as stored (UTF-16 with the closing zero); false when the file, the key or a text value of
// that name is missing, or the value is longer.
bool ReadClsidDefault(std::u16string* buffer, std::u16string_view valueName = {});

// The readme file of the current language below the readme folder ("<folder>/Readme/Readme_EN.htm");
// empty when the folder is not known.
std::u16string GetReadmePath();
// The readme path names an entry that is not a folder.
bool ReadmeExists();
// Asks the desktop to open the readme file when it exists.
void ShowReadme();
