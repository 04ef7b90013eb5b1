// The codes of the control device's I/O controls and the records of the private MIDI requests, at
// their 64-bit sizes. Every record travels in the request's one buffer (buffered transfer): the
// input fields are read from it and the output fields written back into it.
#pragma once

#include <cstddef>

#include "driver/midi/CPacketEncoder.h"
#include "platform/kernel/Io.h"

namespace tqmx {

// Settings and information.
constexpr ULONG IOCTL_GET_INF_PATH = 0x222034;
constexpr ULONG IOCTL_GET_PORTS_IN_USE = 0x222038;
constexpr ULONG IOCTL_GET_HOST_NAME = 0x22203C;
constexpr ULONG IOCTL_GET_FIXED_INFO = 0x222040;
constexpr ULONG IOCTL_GET_HIGH_SPEED = 0x222044;
// (IOCTL_READ_SETTINGS 0x2221E8 and IOCTL_WRITE_SETTINGS 0x2221EC are in Settings.h.)

// The device's MIDI OUT port.
constexpr ULONG IOCTL_OUT_NOP = 0x222168;
constexpr ULONG IOCTL_OUT_OPEN = 0x22216C;
constexpr ULONG IOCTL_OUT_SHORT = 0x222170;
constexpr ULONG IOCTL_OUT_BYTES = 0x222174;
constexpr ULONG IOCTL_OUT_RESET = 0x222178;
constexpr ULONG IOCTL_OUT_CLOSE = 0x22217C;

// Private readers of the device's MIDI IN port.
constexpr ULONG IOCTL_IN_OPEN = 0x222194;
constexpr ULONG IOCTL_IN_START = 0x222198;
constexpr ULONG IOCTL_IN_CHECK = 0x22219C;
constexpr ULONG IOCTL_IN_QUERY = 0x2221A0;
constexpr ULONG IOCTL_IN_STOP = 0x2221A4;
constexpr ULONG IOCTL_IN_CLOSE = 0x2221A8;

// The codes that succeed without effect.
constexpr ULONG NO_EFFECT_CODES[] = {
    0x222050, 0x222054, 0x222058, 0x222064, 0x222068, 0x22206C, 0x222070, 0x222074, 0x222078, 0x22207C, 0x222080,
    0x22208A, 0x2220A4, 0x2220A8, 0x2220B4, 0x2220B8, 0x2220BC, 0x2220C0, 0x2220C4, 0x2220C8, 0x2220CC, 0x2220D0,
    0x2220DA, 0x2220F4, 0x2220F8, 0x2220FC, 0x222100, 0x222104, 0x222108, 0x22210C, 0x222110, 0x222114, 0x22211C,
    0x222120, 0x222124, 0x222128, 0x222130, 0x222138, 0x22213C, 0x222142, 0x222144, 0x222148, 0x22214C, 0x222150,
    0x222154, 0x222158, 0x22215C, 0x222160, 0x222230, 0x222234, 0x222238, 0x22223C, 0x222240,
};
static_assert(sizeof(NO_EFFECT_CODES) / sizeof(NO_EFFECT_CODES[0]) == 53);

struct OUT_PORT_REQUEST {
    ULONG Result;  // out: 1 opened, 0 refused
    LONG Port;     // in
};

struct OUT_SHORT_REQUEST {
    ULONG Unused;
    ULONG Port;                  // in: the cable, 0 to 15
    ENCODER_STATE EncoderState;  // in and out
    ULONG Message;               // in: status, data 1 << 8, data 2 << 16
};

struct OUT_BYTES_REQUEST {
    ULONG Unused;
    ULONG Port;
    ENCODER_STATE EncoderState;
    ULONG_PTR Data;  // in and out: the bytes in the caller's memory, advanced past those taken
    LONG Count;      // in and out: bytes still to send
};

struct IN_OPEN_REQUEST {
    ULONG Result;        // out
    LONG Port;           // in
    ULONGLONG ClientId;  // out: the reader's identity, an opaque number never handed out twice
    HANDLE Event;        // in: an event of the caller
    ULONG_PTR Unused2;
};

struct IN_CLIENT_REQUEST {
    ULONG Unused;  // IOCTL_IN_CHECK writes 0 here
    LONG Port;
    ULONGLONG ClientId;  // in
};

// The four entries that IOCTL_IN_QUERY may carry; only looked at.
struct REQUEST_ENTRY {
    ULONG Active;
    ULONG Value;
};
struct REQUEST_ENTRIES {
    REQUEST_ENTRY Entries[4];
};

static_assert(sizeof(OUT_PORT_REQUEST) == 8);
static_assert(sizeof(OUT_SHORT_REQUEST) == 24 && offsetof(OUT_SHORT_REQUEST, Message) == 16);
static_assert(sizeof(OUT_BYTES_REQUEST) == 32 && offsetof(OUT_BYTES_REQUEST, Data) == 16 &&
              offsetof(OUT_BYTES_REQUEST, Count) == 24);
static_assert(sizeof(IN_OPEN_REQUEST) == 32 && offsetof(IN_OPEN_REQUEST, ClientId) == 8 &&
              offsetof(IN_OPEN_REQUEST, Event) == 16);
static_assert(sizeof(IN_CLIENT_REQUEST) == 16 && offsetof(IN_CLIENT_REQUEST, ClientId) == 8);
static_assert(sizeof(REQUEST_ENTRIES) == 32);

} // namespace tqmx
