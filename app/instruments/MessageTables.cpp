/*
 * Holds two constant tables of ready SysEx messages, looked up by code, and computes the maker's
 * checksum in two layers. The message-level function checks the header, works out where the summed
 * bytes begin and passes that position to the summing function. Its error codes all lie above 127,
 * so one comparison tells them from a checksum. Nothing here changes a message: storing the sum is
 * the caller's work.
 */
#include "app/instruments/MessageTables.h"

const MIDI_SYS_EX_TYPE RequestTable[REQUEST_TABLE_ROWS] = {
    {REQUEST_CONNECTION_STATUS, 13, "RQ1: Connection Status", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}},
    {REQUEST_CONFIGURATION_STATUS, 13, "RQ1: Configuration Status", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7}},
    {REQUEST_PERFORMANCE_LIST_NAME, 13, "RQ1: Name of Performance List", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7}},
    {REQUEST_PERFORMANCES_IN_LIST, 13, "RQ1: Performances in List", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00, 0x00, 0xF7}},
    {REQUEST_VERSION_OPERATING_SYSTEM, 13, "RQ1: Version Operating System", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x0D, 0xF7}},
    {REQUEST_SCALE_TUNE, 13, "RQ1: Scale Tune", 3, 7, 2, -1, 0,
     {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x02, 0x00, 0x00, 0x00, 0xF7}},
};

// Rows of length 6 are whole messages ending in F7. The shorter ones stop before any F7, so they
// are only the beginning of a message.
const MIDI_SYS_EX_TYPE UniversalTable[UNIVERSAL_TABLE_ROWS] = {
    {UNIVERSAL_IDENTITY_REQUEST, 6, "Identity Request", -10, 4, -1, -1, 0, {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}},
    {UNIVERSAL_GM_SYSTEM_OFF, 6, "GM System Off", -10, 4, -1, -1, 1, {0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}},
    {UNIVERSAL_GM2_SYSTEM_ON, 6, "GM2 System On", -10, 4, -1, -1, 1, {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}},
    {UNIVERSAL_GM1_SYSTEM_ON, 6, "GM1 System On", -10, 4, -1, -1, 1, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
    {0x08000004, 5, "Broadcast: Master Volume", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x01}},
    {0x08000005, 5, "Broadcast: Fine Tuning", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x03}},
    {0x08000006, 5, "Broadcast: Coarse Tuning", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x04}},
    {0x08000007, 5, "Global Parameter: Reverb", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x05}},
    {0x08000008, 5, "Global Parameter: Chorus", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F, 0x04, 0x06}},
    {0x08000009, 3, "Realtime Broadcasting", -10, 4, -1, -1, 0, {0xF0, 0x7F, 0x7F}},
    {0x0800000A, 2, "Universal Non Realtime", -10, 4, -1, -1, 0, {0xF0, 0x7E}},
    {0x0800000B, 2, "Universal Realtime Mess.", -10, 4, -1, -1, 0, {0xF0, 0x7F}},
};

// The code ranges of the two tables do not overlap, so the search order does not affect the
// result. The pointer leads into a constant table and must not be freed.
const MIDI_SYS_EX_TYPE* FindPredefinedMessage(int code)
{
    for (const MIDI_SYS_EX_TYPE& row : RequestTable)
        if (row.Code == code)
            return &row;
    for (const MIDI_SYS_EX_TYPE& row : UniversalTable)
        if (row.Code == code)
            return &row;
    return nullptr;
}

int ComputeZorvanChecksum(const MIDI_MESSAGE* message, int start)
{
    if (!message || start <= 0 || message->Length < start || message->Length > MIDI_MESSAGE_MAX)
        return 0;
    int sum = 0;
    // Leaves out the last two bytes, the checksum's place and F7. With length 13 and start 5,
    // bytes 5 to 10 are summed.
    for (int i = start; i <= message->Length - 3; ++i)
        sum += message->Data[i];
    // The connection status request sums to 0x6E + 0x01 = 111, giving 128 - 111 = 17, the 0x11
    // before its F7. Remainder 0 needs its own case, as 128 would not fit in a 7-bit data byte.
    int remainder = sum % 128;
    return remainder == 0 ? 0 : 128 - remainder;
}

int ComputeZorvanMessageChecksum(const MIDI_MESSAGE* message)
{
    if (!message || message->Length < 1 || message->Length > MIDI_MESSAGE_MAX || message->Data[0] != 0xF0)
        return CHECKSUM_NO_SYSEX;
    const BYTE* d = message->Data;
    if (message->Length < 3 || d[1] != 0x41 || d[2] != 0x10)
        return CHECKSUM_OTHER_MAKER;
    // The model bytes differ in number, so start is set to the position just after the command
    // byte: 5 for 42, 6 for 00 5C, 7 where 00 00 leads.
    int start;
    if (message->Length > 3 && d[3] == 0x42)
        start = 5;
    else if (message->Length > 5 && d[3] == 0x00 && d[4] == 0x00)
        start = 7;
    else if (message->Length > 4 && d[3] == 0x00 && d[4] == 0x5C)
        start = 6;
    else
        return CHECKSUM_UNKNOWN_FORMAT;
    // The length test must come first, as it keeps the read of the command byte at start - 1
    // inside the message.
    if (message->Length < start || (d[start - 1] != 0x11 && d[start - 1] != 0x12))
        return CHECKSUM_UNKNOWN_FORMAT;
    return ComputeZorvanChecksum(message, start);
}
