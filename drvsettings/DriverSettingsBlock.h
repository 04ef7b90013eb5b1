// The driver's settings block as DriverSettings exchanges it: the 324-byte record and the 328-byte
// buffer of the settings read and write requests, little-endian, laid out byte for byte as the
// driver keeps them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the settings buffer is little-endian");

constexpr uint32_t IOCTL_READ_SETTINGS = 0x2221E8;
constexpr uint32_t IOCTL_WRITE_SETTINGS = 0x2221EC;

#pragma pack(push, 1)
struct SETTING_PAIR {
    uint32_t Enabled;
    uint32_t Value;
};

struct DRIVER_SETTINGS {
    uint32_t Reserved[70];
    uint32_t RunSwitchA;
    uint32_t RunSwitchB;
    uint32_t RunLevel;
    uint32_t RunSpare;
    SETTING_PAIR RunPairA;
    SETTING_PAIR RunPairB;
    uint32_t MidiInLite;
    uint32_t StartOptionA;
    uint32_t StartOptionB;
};

struct DRIVER_SETTINGS_IO {
    DRIVER_SETTINGS Block;
    uint32_t Status;
};
#pragma pack(pop)

static_assert(sizeof(DRIVER_SETTINGS) == 324);
static_assert(offsetof(DRIVER_SETTINGS, RunSwitchA) == 280);
static_assert(offsetof(DRIVER_SETTINGS, RunPairA) == 296);
static_assert(offsetof(DRIVER_SETTINGS, MidiInLite) == 312);
static_assert(sizeof(DRIVER_SETTINGS_IO) == 328);

// The defaults of the run and start fields; Reserved is left as it is.
inline void SetDefaultSettings(DRIVER_SETTINGS* block)
{
    block->RunSwitchA = 1;
    block->RunSwitchB = 0;
    block->RunLevel = 5;
    block->RunSpare = 0;
    block->RunPairA = {1, 0};
    block->RunPairB = {1, 0};
    block->MidiInLite = 0;
    block->StartOptionA = 1;
    block->StartOptionB = 0;
}
