// The registry of the kernel model: keys with typed values, kept in one INI file of ours,
// "KernelRegistry.ini" in $VEXA_KERNEL_REGISTRY_DIR (tests) or else in $XDG_CONFIG_HOME/VEXA
// (~/.config/VEXA). Each section is a key by its full path ("[\Registry\Machine\...]"); values are
// "name=dword:0000000a", "name=sz:text" (UTF-8) or "name=hex:01,02"; a key's default value (the
// empty name) is "@=...". Names compare case-insensitively. A text value with a line break is
// refused.
// Every change is written at once, atomically. A file with lines that are not understood is read
// as far as it is understood and logged line by line; before it is written anew it is kept aside as
// "KernelRegistry.ini.damaged" (the first free name of "...damaged", "...damaged_", ...), and said
// so in the log; when it cannot be set aside it is not written over. The calls are passive-level only.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/Io.h"

constexpr ULONG REG_NONE = 0;
constexpr ULONG REG_SZ = 1;
constexpr ULONG REG_BINARY = 3;
constexpr ULONG REG_DWORD = 4;

constexpr ULONG REG_OPTION_NON_VOLATILE = 0;
constexpr ULONG REG_CREATED_NEW_KEY = 1;
constexpr ULONG REG_OPENED_EXISTING_KEY = 2;

constexpr ULONG OBJ_CASE_INSENSITIVE = 0x40;
constexpr ULONG OBJ_KERNEL_HANDLE = 0x200;

constexpr ACCESS_MASK KEY_QUERY_VALUE = 0x0001;
constexpr ACCESS_MASK KEY_SET_VALUE = 0x0002;
constexpr ACCESS_MASK KEY_READ = 0x20019;
constexpr ACCESS_MASK KEY_ALL_ACCESS = 0xF003F;

struct OBJECT_ATTRIBUTES {
    ULONG Length;
    HANDLE RootDirectory;
    UNICODE_STRING* ObjectName;
    ULONG Attributes;
    PVOID SecurityDescriptor;
    PVOID SecurityQualityOfService;
};

inline void InitializeObjectAttributes(OBJECT_ATTRIBUTES* attributes, UNICODE_STRING* name, ULONG flags,
                                       HANDLE root, PVOID securityDescriptor)
{
    attributes->Length = sizeof(OBJECT_ATTRIBUTES);
    attributes->RootDirectory = root;
    attributes->ObjectName = name;
    attributes->Attributes = flags;
    attributes->SecurityDescriptor = securityDescriptor;
    attributes->SecurityQualityOfService = nullptr;
}

enum KEY_VALUE_INFORMATION_CLASS { KeyValueBasicInformation = 0, KeyValueFullInformation = 1,
                                   KeyValuePartialInformation = 2 };

struct KEY_VALUE_FULL_INFORMATION {
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataOffset;
    ULONG DataLength;
    ULONG NameLength;
    WCHAR Name[1];
};

struct KEY_VALUE_PARTIAL_INFORMATION {
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataLength;
    UCHAR Data[1];
};

NTSTATUS ZwOpenKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes);
NTSTATUS ZwCreateKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, ULONG titleIndex,
                     UNICODE_STRING* className, ULONG createOptions, ULONG* disposition);
NTSTATUS ZwQueryValueKey(HANDLE key, UNICODE_STRING* valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info,
                         ULONG length, ULONG* resultLength);
NTSTATUS ZwSetValueKey(HANDLE key, UNICODE_STRING* valueName, ULONG titleIndex, ULONG type, PVOID data,
                       ULONG dataSize);

// The key of a physical device: PLUGPLAY_REGKEY_DRIVER is its driver key, which the bus names when
// the device is plugged in (DEVICE_OBJECT::DriverKey); made when missing.
constexpr ULONG PLUGPLAY_REGKEY_DEVICE = 1;
constexpr ULONG PLUGPLAY_REGKEY_DRIVER = 2;
NTSTATUS IoOpenDeviceRegistryKey(DEVICE_OBJECT* device, ULONG keyType, ACCESS_MASK access, HANDLE* key);

// For the loader and tests.
void KmRegistryEnsureKey(std::u16string_view path);
bool KmRegistryKeyExists(std::u16string_view path);
bool KmRegistrySetValue(std::u16string_view path, std::u16string_view name, ULONG type,
                        const std::vector<UCHAR>& data);
bool KmRegistryGetValue(std::u16string_view path, std::u16string_view name, ULONG* type, std::vector<UCHAR>* data);
// Forgets what was read, so that the next call reads the file again (a test changed the folder).
void KmRegistryReload();
std::string KmRegistryFilePath();
