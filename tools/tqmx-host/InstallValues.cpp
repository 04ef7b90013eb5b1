/*
 * Stores installation values in the model's registry as zero-terminated UTF-16 strings.
 * WriteDriverInstallValues fills the key shared by the whole driver, while WriteDeviceInfPath
 * fills the driver key of one device and needs that key to be named already. ProgramReadmeFolder
 * finds a folder that can be handed to the first.
 */
#include "tools/tqmx-host/InstallValues.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "driver/Driver.h"
#include "platform/base/Log.h"
#include "platform/kernel/Registry.h"

const char16_t kInstallKeyPath[] =
    u"\\Registry\\Machine\\Software\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\\TQDV4402";
const char16_t kSetupFileName[] = u"Tqmx4402.inf";
const char16_t kNoticeLine[] = u"\u00A9 Zorvan Musical Instruments";

namespace {

std::vector<UCHAR> Text(std::u16string_view text)
{
    std::u16string value(text);
    // The closing zero is part of the stored data: the 12 characters of "Tqmx4402.inf" become 26
    // bytes.
    value.push_back(0);
    const auto* bytes = reinterpret_cast<const UCHAR*>(value.data());
    return std::vector<UCHAR>(bytes, bytes + value.size() * sizeof(char16_t));
}

} // namespace

bool WriteDriverInstallValues(const std::string& readmeFolder)
{
    KmRegistryEnsureKey(kInstallKeyPath);
    bool ok = true;
    if (!readmeFolder.empty())
        ok = KmRegistrySetValue(kInstallKeyPath, u"", REG_SZ, Text(Utf8ToWide(readmeFolder))) && ok;
    // The call stands before "&& ok" so that this value is still tried after an earlier one has
    // failed.
    ok = KmRegistrySetValue(kInstallKeyPath, u"version", REG_SZ, Text(tqmx::DRIVER_VERSION)) && ok;
    ok = KmRegistrySetValue(kInstallKeyPath, u"copyright", REG_SZ, Text(kNoticeLine)) && ok;
    if (!ok)
        LogWrite(LogCategory::Driver, "The driver's install values cannot be written to %s",
                 KmRegistryFilePath().c_str());
    return ok;
}

bool WriteDeviceInfPath(DEVICE_OBJECT* physicalDevice)
{
    if (!physicalDevice || physicalDevice->DriverKey.empty())
        return false;
    KmRegistryEnsureKey(physicalDevice->DriverKey);
    return KmRegistrySetValue(physicalDevice->DriverKey, u"InfPath", REG_SZ, Text(kSetupFileName));
}

std::string ProgramReadmeFolder()
{
    char path[4096];
    // readlink writes no closing zero, so the string below is built from the length n.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    std::string folder(path, static_cast<size_t>(n));
    // Cuts at the last slash: "/opt/x/host" becomes "/opt/x". A program directly in "/" leaves an
    // empty folder, which counts as no readme.
    folder.erase(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
    struct stat st;
    if (folder.empty() || ::stat((folder + "/Readme").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::string();
    return folder;
}
