// Result codes and modes of the Standard MIDI File reader and writer (CSongMIDI::Read,
// CSongMIDI::ReadTrack, CSongMIDI::Write, CSongMIDI::WriteTrack).
#pragma once

// CSongMIDI::Read modes (any other mode asks before repairing mixed channels).
constexpr int SMF_READ_ALL_TO_MASTER = 1;
constexpr int SMF_READ_REPAIR_SILENTLY = 3;

// CSongMIDI::Read results.
constexpr int SMF_READ_OK = 0;
constexpr int SMF_READ_NOT_OPENED = -1;
constexpr int SMF_READ_BAD_HEADER = -2;
constexpr int SMF_READ_BAD_FORMAT = -3;        // format above 2, or no track count
constexpr int SMF_READ_BAD_DIVISION = -4;      // division 0, or time-code (SMPTE) division
constexpr int SMF_READ_TRACK_FAILED = -5;      // a chunk could not be read, the repair was declined, or
                                               // memory ran out
constexpr int SMF_READ_BAD_METER = -6;         // the first Tempo or Time Signature cannot be used

// CSongMIDI::ReadTrack results.
constexpr int SMF_TRACK_OK = 0;
constexpr int SMF_TRACK_NO_MEMORY_SYSEX = 1;   // also memory running out elsewhere in the chunk
constexpr int SMF_TRACK_BAD_STATUS = 2;
constexpr int SMF_TRACK_NO_MEMORY_META = 3;
constexpr int SMF_TRACK_END_OF_FILE = 4;       // the file ends inside the chunk
constexpr int SMF_TRACK_BAD_NUMBER = 5;        // a variable-length number of more than 4 bytes
constexpr int SMF_TRACK_TIME_OVERFLOW = 6;     // the running time leaves the 32-bit tick range
constexpr int SMF_TRACK_BEYOND_CHUNK = 7;      // an event runs past the end of its chunk
constexpr int SMF_TRACK_TOO_LONG = 8;          // SysEx or meta data above 32767 bytes
constexpr int SMF_TRACK_TOO_MANY = 9;          // an event of a chunk beyond the 32 channel tracks needs
                                               // a track of its own

// CSongMIDI::Write modes (0 and 2 write the master track as format 0 or 2).
constexpr int SMF_WRITE_ALL_TRACKS = 1;
constexpr int SMF_WRITE_APPEND = 3;

// CSongMIDI::Write results beside 0: 1 not opened or not completely written (also the master or
// suite track's delta code); 2 the master or suite track holds an unsupported status; 3 the
// song's resolution, tempo or time signature cannot be written; 4 + i channel track i failed.
constexpr int SMF_WRITE_OK = 0;
constexpr int SMF_WRITE_FAILED = 1;
constexpr int SMF_WRITE_BAD_PARAMETERS = 3;
constexpr int SMF_WRITE_CHANNEL_TRACK = 4;

// CSongMIDI::WriteTrack results.
constexpr int SMF_TRACK_WRITE_OK = 0;
constexpr int SMF_TRACK_WRITE_BAD_DELTA = 1;   // a delta time outside 0 to 2^28 - 1
constexpr int SMF_TRACK_WRITE_BAD_STATUS = 2;
constexpr int SMF_TRACK_WRITE_NO_TRACK = -1;
