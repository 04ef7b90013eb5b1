/*
 * Keeps the driver-wide settings as two copies behind one spin lock: Pending holds what was last
 * written, Current the block in use. A write lands in Pending, reaches Current only in part and
 * only while InUseCount is not above zero, and reports what still differs. Only MidiInLite goes to
 * the registry, through a short-lived CParametersKey. That key needs the path kept by
 * SaveRegistryPath; without it loading yields the defaults and saving stores nothing.
 */
#include "driver/control/Settings.h"

#include <cstring>

#include "driver/PoolNew.h"
#include "driver/midi/CSpinLockGuard.h"
#include "driver/usb/CUsbMidiDevice.h"
#include "platform/kernel/Registry.h"

namespace tqmx {

const WCHAR DRIVER_NAME[] = u"Tqmx4402";

namespace {

CSettingsStore g_Store;
CSettingsStore* g_StorePointer = nullptr;
WCHAR* g_RegistryPath = nullptr;

} // namespace

// Fills only the named fields; Reserved keeps what it held, so callers zero the block first.
void SetDefaultSettings(DRIVER_SETTINGS* block)
{
    block->RunSwitchA = 1;
    block->RunSwitchB = 0;
    block->RunLevel = 5;
    block->RunSpare = 0;
    block->RunPairA = SETTING_PAIR{1, 0};
    block->RunPairB = SETTING_PAIR{1, 0};
    block->MidiInLite = 0;
    block->StartOptionA = 1;
    block->StartOptionB = 0;
}

// Two disabled pairs are equal whatever their values: {0, 5} matches {0, 9}, but {1, 5} does not
// match {1, 9}.
bool FlagValueEqual(const SETTING_PAIR& a, const SETTING_PAIR& b)
{
    if (!a.Enabled && !b.Enabled)
        return true;
    return a.Enabled && b.Enabled && a.Value == b.Value;
}

// Switches compare as on or off, so 1 equals 2, while RunLevel must match exactly. Reserved and
// RunSpare take no part.
bool SettingsEqual(const DRIVER_SETTINGS& a, const DRIVER_SETTINGS& b)
{
    return FlagValueEqual(a.RunPairA, b.RunPairA) && FlagValueEqual(a.RunPairB, b.RunPairB) &&
           a.RunLevel == b.RunLevel && (a.RunSwitchA != 0) == (b.RunSwitchA != 0) &&
           (a.RunSwitchB != 0) == (b.RunSwitchB != 0);
}

ULONG SettingsChangeStatus(const CSettingsStore* store)
{
    const DRIVER_SETTINGS& p = store->Pending;
    const DRIVER_SETTINGS& c = store->Current;
    ULONG status = 0;
    if (p.MidiInLite != c.MidiInLite || p.StartOptionA != c.StartOptionA || p.StartOptionB != c.StartOptionB)
        status = 2;
    if (!SettingsEqual(p, c))
        status += 1;
    return status;
}

bool SettingsBusy(CSettingsStore* store)
{
    CSpinLockGuard guard(&store->Lock);
    return store->InUseCount > 0;
}

ULONG StoreSettings(CSettingsStore* store, const DRIVER_SETTINGS_IO* io)
{
    CSpinLockGuard guard(&store->Lock);
    std::memcpy(&store->Pending, &io->Block, sizeof(DRIVER_SETTINGS));
    // While idle the first 312 bytes reach Current, but MidiInLite and the two start options
    // behind them wait in Pending. Changing MidiInLite from 0 to 1 while idle thus returns 2;
    // changing RunLevel as well while in use returns 3.
    if (store->InUseCount <= 0)
        std::memcpy(&store->Current, &store->Pending, SETTINGS_RUN_BYTES);
    return SettingsChangeStatus(store);
}

void CreateSettingsStore()
{
    if (!g_StorePointer) {
        // The lock must be initialised before the guard takes it. A repeated call skips this block
        // and keeps the stored settings.
        KeInitializeSpinLock(&g_Store.Lock);
        CSpinLockGuard guard(&g_Store.Lock);
        std::memset(&g_Store.Current, 0, sizeof(DRIVER_SETTINGS));
        std::memset(&g_Store.Pending, 0, sizeof(DRIVER_SETTINGS));
        SetDefaultSettings(&g_Store.Current);
        SetDefaultSettings(&g_Store.Pending);
        g_Store.InUseCount = 0;
    }
    g_StorePointer = &g_Store;
}

CSettingsStore* GetSettingsStore()
{
    return g_StorePointer;
}

// The store is static memory, so nothing is freed; the next CreateSettingsStore resets it to
// defaults.
void ForgetSettingsStore()
{
    g_StorePointer = nullptr;
}

NTSTATUS ReadSettingsIoctl(CUsbMidiDevice* device, DRIVER_SETTINGS_IO* io)
{
    if (!io)
        return STATUS_INVALID_HANDLE;
    CSettingsStore* store = device->Settings;
    CSpinLockGuard guard(&store->Lock);
    // Hands out Pending, so a caller reads back the last write even where Current still differs.
    std::memcpy(&io->Block, &store->Pending, sizeof(DRIVER_SETTINGS));
    io->Status = 1;
    return STATUS_SUCCESS;
}

NTSTATUS WriteSettingsIoctl(CUsbMidiDevice* device, DRIVER_SETTINGS_IO* io)
{
    if (!io)
        return STATUS_INVALID_HANDLE;
    io->Status = StoreSettings(device->Settings, io);
    // Comes after StoreSettings has dropped the lock, because SaveSettings takes it again and a
    // spin lock is not recursive.
    SaveSettings(device);
    return STATUS_SUCCESS;
}

void LoadSettings(CUsbMidiDevice* device)
{
    DRIVER_SETTINGS local;
    std::memset(&local, 0, sizeof(local));
    SetDefaultSettings(&local);
    // Read into a local before the lock is taken: registry calls need PASSIVE_LEVEL, and holding a
    // spin lock raises the IRQL.
    ReadMidiInLite(&local, device->DeviceIndex);
    CSettingsStore* store = device->Settings;
    CSpinLockGuard guard(&store->Lock);
    if (store->InUseCount > 0)
        return;
    store->Current = local;
    store->Pending = local;
}

void SaveSettings(CUsbMidiDevice* device)
{
    DRIVER_SETTINGS local;
    std::memset(&local, 0, sizeof(local));
    SetDefaultSettings(&local);
    {
        CSpinLockGuard guard(&device->Settings->Lock);
        local = device->Settings->Pending;
    }
    WriteMidiInLite(&local, device->DeviceIndex);
}

void ReadMidiInLite(DRIVER_SETTINGS* block, USHORT)
{
    CParametersKey key;
    if (!key.OpenCommonKey())
        return;
    block->MidiInLite = key.ReadRegistryWord(u"MidiInLite", 0);
    key.CloseParametersKey();
}

void WriteMidiInLite(const DRIVER_SETTINGS* block, USHORT)
{
    CParametersKey key;
    if (!key.OpenCommonKey())
        return;
    // Masked to the 16 bits that ReadRegistryWord returns: 0x10001 is stored as 1.
    key.WriteRegistryDword(u"MidiInLite", block->MidiInLite & 0xFFFF);
    key.CloseParametersKey();
}

void SaveRegistryPath(const UNICODE_STRING* path)
{
    FreeRegistryPath();
    if (!path || !path->Buffer)
        return;
    // Length counts bytes, without a terminator: 20 bytes give 10 characters and an allocation of
    // 22. RtlInitUnicodeString later relies on the null added below.
    size_t chars = path->Length / 2;
    g_RegistryPath = static_cast<WCHAR*>(ExAllocatePool(NonPagedPool, (chars + 1) * sizeof(WCHAR)));
    if (!g_RegistryPath)
        return;
    std::memcpy(g_RegistryPath, path->Buffer, chars * sizeof(WCHAR));
    g_RegistryPath[chars] = 0;
}

void FreeRegistryPath()
{
    PoolFree(g_RegistryPath);
}

const WCHAR* SavedRegistryPath()
{
    return g_RegistryPath;
}

CParametersKey::CParametersKey() = default;

// Walks from the service key to Parameters to Common, closing each parent once its child has been
// tried, so on success only CommonKey stays open.
bool CParametersKey::OpenCommonKey()
{
    if (IsOpen)
        return true;
    if (!g_RegistryPath)
        return false;
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES attributes;
    RtlInitUnicodeString(&name, g_RegistryPath);
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    if (!NT_SUCCESS(ZwOpenKey(&ServiceKey, KEY_ALL_ACCESS, &attributes)))
        return false;

    RtlInitUnicodeString(&name, u"Parameters");
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, ServiceKey, nullptr);
    NTSTATUS status = ZwOpenKey(&ParametersKey, KEY_ALL_ACCESS, &attributes);
    if (!NT_SUCCESS(status))
        status = ZwCreateKey(&ParametersKey, KEY_ALL_ACCESS, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             nullptr);
    ZwClose(ServiceKey);
    ServiceKey = nullptr;
    if (!NT_SUCCESS(status)) {
        ParametersKey = nullptr;
        return false;
    }

    RtlInitUnicodeString(&name, SubkeyName);
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, ParametersKey, nullptr);
    status = ZwOpenKey(&CommonKey, KEY_ALL_ACCESS, &attributes);
    if (!NT_SUCCESS(status))
        status = ZwCreateKey(&CommonKey, KEY_ALL_ACCESS, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr);
    ZwClose(ParametersKey);
    ParametersKey = nullptr;
    if (!NT_SUCCESS(status)) {
        CommonKey = nullptr;
        CloseParametersKey();
        return false;
    }
    IsOpen = 1;
    return true;
}

// Skips null handles, so the destructor may run it again after an explicit close.
void CParametersKey::CloseParametersKey()
{
    for (HANDLE* key : {&CommonKey, &ParametersKey, &ServiceKey})
        if (*key) {
            ZwClose(*key);
            *key = nullptr;
        }
    IsOpen = 0;
}

USHORT CParametersKey::ReadRegistryWord(const WCHAR* valueName, USHORT defaultValue)
{
    if (!IsOpen)
        return defaultValue;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, valueName);
    // Holds the fixed part, the name and 44 bytes more, 20 + 20 + 44 = 84 for MidiInLite; a value
    // that needs more yields the default.
    ULONG size = static_cast<ULONG>(offsetof(KEY_VALUE_FULL_INFORMATION, Name)) + name.Length + 4 + 40;
    auto* info = static_cast<KEY_VALUE_FULL_INFORMATION*>(ExAllocatePool(PagedPool, size));
    if (!info)
        return defaultValue;
    ULONG result = 0;
    USHORT word = defaultValue;
    // Checking DataOffset alone first keeps the sum below from wrapping. Data shorter than four
    // bytes fills the low end of the zeroed value, and only the low 16 bits are returned: 0x12345
    // gives 0x2345.
    if (NT_SUCCESS(ZwQueryValueKey(CommonKey, &name, KeyValueFullInformation, info, size, &result)) &&
        info->DataOffset <= size) {
        ULONG value = 0;
        ULONG bytes = info->DataLength < 4 ? info->DataLength : 4;
        if (info->DataOffset + bytes <= size) {
            std::memcpy(&value, reinterpret_cast<UCHAR*>(info) + info->DataOffset, bytes);
            word = static_cast<USHORT>(value & 0xFFFF);
        }
    }
    ExFreePool(info);
    return word;
}

bool CParametersKey::WriteRegistryDword(const WCHAR* valueName, ULONG value)
{
    if (!IsOpen)
        return false;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, valueName);
    return NT_SUCCESS(ZwSetValueKey(CommonKey, &name, 0, REG_DWORD, &value, sizeof(value)));
}

// Number 7 with driver name Tqmx4402 ends both names in Tqmx4402007. The two UNICODE_STRINGs point
// into this same structure, so it must outlive their use, and a copy would still refer to the
// first one's buffers.
void FormatControlDeviceNames(CONTROL_DEVICE_NAMES* names, ULONG number, const WCHAR* driverName)
{
    std::string driver = WideToNarrow(std::u16string_view(driverName, WideLength(driverName)));
    SnwPrintf(names->DeviceName, CONTROL_NAME_CHARS, "\\Device\\%s%03u", driver.c_str(), number);
    SnwPrintf(names->LinkName, CONTROL_NAME_CHARS, "\\DosDevices\\%s%03u", driver.c_str(), number);
    RtlInitUnicodeString(&names->DeviceNameString, names->DeviceName);
    RtlInitUnicodeString(&names->LinkNameString, names->LinkName);
}

} // namespace tqmx
