// The instrument maker's checksum, and the predefined requests and universal messages the program
// sends.
#pragma once

#include "app/instruments/InstrumentTypes.h"
#include "suite/NamePacking.h"

// Codes of the request table.
constexpr int REQUEST_CONNECTION_STATUS = 0x10000000;
constexpr int REQUEST_CONFIGURATION_STATUS = 0x10000001;
constexpr int REQUEST_PERFORMANCE_LIST_NAME = 0x10000002;
constexpr int REQUEST_PERFORMANCES_IN_LIST = 0x10000003;
constexpr int REQUEST_VERSION_OPERATING_SYSTEM = 0x10000004;
constexpr int REQUEST_SCALE_TUNE = 0x10000005;
constexpr int REQUEST_TABLE_ROWS = 6;
// Codes of the universal table.
constexpr int UNIVERSAL_IDENTITY_REQUEST = 0x08000000;
constexpr int UNIVERSAL_GM_SYSTEM_OFF = 0x08000001;
constexpr int UNIVERSAL_GM2_SYSTEM_ON = 0x08000002;
constexpr int UNIVERSAL_GM1_SYSTEM_ON = 0x08000003;
constexpr int UNIVERSAL_TABLE_ROWS = 12;

extern const MIDI_SYS_EX_TYPE RequestTable[REQUEST_TABLE_ROWS];
extern const MIDI_SYS_EX_TYPE UniversalTable[UNIVERSAL_TABLE_ROWS];
// The row of a code of either table; null for another code.
const MIDI_SYS_EX_TYPE* FindPredefinedMessage(int code);

// The instrument maker's checksum of a message from position start (F0 = 0) up to length - 3: 0 to
// 127; 0 when start <= 0 or the message is shorter than start.
int ComputeZorvanChecksum(const MIDI_MESSAGE* message, int start);
// Header check results.
constexpr int CHECKSUM_NO_SYSEX = 130;       // byte 0 is not F0
constexpr int CHECKSUM_OTHER_MAKER = 131;    // bytes 1 and 2 are not 41 10
constexpr int CHECKSUM_UNKNOWN_FORMAT = 135; // unknown model or command byte
// The checksum of a message of the maker's format (0 to 127), or one of the codes above.
int ComputeZorvanMessageChecksum(const MIDI_MESSAGE* message);
