// The driver's one settings block, its store, the buffer of the two settings I/O controls, the
// status rules of a write, and the registry value MidiInLite that keeps the Light Load setting.
#pragma once

#include <cstddef>

#include "platform/kernel/Ke.h"

namespace tqmx {

class CUsbMidiDevice;

#pragma pack(push, 1)
struct SETTING_PAIR {
    ULONG Enabled;
    ULONG Value;
};

struct DRIVER_SETTINGS {
    ULONG Reserved[70];
    ULONG RunSwitchA;
    ULONG RunSwitchB;
    ULONG RunLevel;
    ULONG RunSpare;
    SETTING_PAIR RunPairA;
    SETTING_PAIR RunPairB;
    ULONG MidiInLite;
    ULONG StartOptionA;
    ULONG StartOptionB;
};

struct DRIVER_SETTINGS_IO {
    DRIVER_SETTINGS Block;
    ULONG Status;
};
#pragma pack(pop)
static_assert(sizeof(DRIVER_SETTINGS) == 324);
static_assert(offsetof(DRIVER_SETTINGS, RunSwitchA) == 280);
static_assert(offsetof(DRIVER_SETTINGS, RunPairA) == 296);
static_assert(offsetof(DRIVER_SETTINGS, MidiInLite) == 312);
static_assert(sizeof(DRIVER_SETTINGS_IO) == 328);

constexpr ULONG SETTINGS_RUN_BYTES = 312;  // Reserved and the run fields

constexpr ULONG IOCTL_READ_SETTINGS = 0x2221E8;
constexpr ULONG IOCTL_WRITE_SETTINGS = 0x2221EC;

struct CSettingsStore {
    DRIVER_SETTINGS Current;
    DRIVER_SETTINGS Pending;
    LONG InUseCount = 0;
    KSPIN_LOCK Lock;
};

void SetDefaultSettings(DRIVER_SETTINGS* block);
bool FlagValueEqual(const SETTING_PAIR& a, const SETTING_PAIR& b);
bool SettingsEqual(const DRIVER_SETTINGS& a, const DRIVER_SETTINGS& b);
// With the store's lock held: 2 when a start field differs, plus 1 when the run fields differ.
ULONG SettingsChangeStatus(const CSettingsStore* store);
bool SettingsBusy(CSettingsStore* store);
ULONG StoreSettings(CSettingsStore* store, const DRIVER_SETTINGS_IO* io);

// The driver-wide store: made once by DriverEntry, forgotten by the unload.
void CreateSettingsStore();
CSettingsStore* GetSettingsStore();
void ForgetSettingsStore();

NTSTATUS ReadSettingsIoctl(CUsbMidiDevice* device, DRIVER_SETTINGS_IO* io);
NTSTATUS WriteSettingsIoctl(CUsbMidiDevice* device, DRIVER_SETTINGS_IO* io);
void LoadSettings(CUsbMidiDevice* device);
void SaveSettings(CUsbMidiDevice* device);
void ReadMidiInLite(DRIVER_SETTINGS* block, USHORT deviceIndex);
void WriteMidiInLite(const DRIVER_SETTINGS* block, USHORT deviceIndex);

// The registry path the system handed to DriverEntry, kept until unload.
void SaveRegistryPath(const UNICODE_STRING* path);
void FreeRegistryPath();
const WCHAR* SavedRegistryPath();

// Short-lived access to the key "Parameters\Common" below the service key.
class CParametersKey {
public:
    CParametersKey();
    ~CParametersKey() { CloseParametersKey(); }
    CParametersKey(const CParametersKey&) = delete;
    CParametersKey& operator=(const CParametersKey&) = delete;

    // Opens (or makes) the service key's Parameters and Common keys.
    bool OpenCommonKey();
    void CloseParametersKey();
    USHORT ReadRegistryWord(const WCHAR* valueName, USHORT defaultValue);
    bool WriteRegistryDword(const WCHAR* valueName, ULONG value);

    HANDLE ServiceKey = nullptr;
    HANDLE ParametersKey = nullptr;
    HANDLE CommonKey = nullptr;
    ULONG IsOpen = 0;
    const WCHAR* SubkeyName = u"Common";
};

// The two names of one control device.
constexpr size_t CONTROL_NAME_CHARS = 260;
struct CONTROL_DEVICE_NAMES {
    WCHAR DeviceName[CONTROL_NAME_CHARS];
    WCHAR LinkName[CONTROL_NAME_CHARS];
    UNICODE_STRING DeviceNameString;
    UNICODE_STRING LinkNameString;
};
extern const WCHAR DRIVER_NAME[];  // "Tqmx4402"
void FormatControlDeviceNames(CONTROL_DEVICE_NAMES* names, ULONG number, const WCHAR* driverName);

} // namespace tqmx
