// What an installation of the driver leaves in the driver's registry (the kernel model's
// KernelRegistry.ini): the name of its setup file as "InfPath" in the driver key of each device,
// and below the class-identifier key {1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\TQDV4402 the readme
// folder (the key's default value), the driver version ("version") and the notice line
// ("copyright"), which DriverSettings shows.
#pragma once

#include <string>

struct DEVICE_OBJECT;

extern const char16_t kInstallKeyPath[];
extern const char16_t kSetupFileName[];
// The maker's notice, in no particular language.
extern const char16_t kNoticeLine[];

// Writes the key's values; the readme folder only when one is given. False when the registry
// cannot be written.
bool WriteDriverInstallValues(const std::string& readmeFolder);
// Writes "InfPath" into the device's driver key.
bool WriteDeviceInfPath(DEVICE_OBJECT* physicalDevice);
// The folder of this program when it holds the readme files ("Readme"), else empty.
std::string ProgramReadmeFolder();
