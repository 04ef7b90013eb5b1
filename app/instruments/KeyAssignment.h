// The key assignments of an external MIDI controller: a name and, per key 0 to 127, the operation
// of the program that the key triggers (0 = none, 1 to 37 an operation), and their binary record
// in Controller.mvd.
//
// Record, little-endian without padding: version (int32, 2), name length L (int32), L name
// characters, count N (int32, 0 to 128) of the keys with an operation, then per such key in
// increasing key order the key (1 byte) and the operation (int32).
#pragma once

#include <cstdio>

#include "platform/base/CString.h"

constexpr int KEY_ASSIGNMENT_KEYS = 128;
constexpr int KEY_ASSIGNMENT_VERSION = 2;
constexpr int KEY_OPERATION_MAX = 37;  // the highest operation code

struct KEY_ASSIGNMENT {
    CString Name;
    int Operations[KEY_ASSIGNMENT_KEYS] = {};
};

// Results of KeyAssignmentRead.
constexpr int KEY_ASSIGNMENT_READ_OK = 0;
constexpr int KEY_ASSIGNMENT_READ_ERROR = 1;    // short read, bad count or name length
constexpr int KEY_ASSIGNMENT_READ_VERSION = 2;  // a version other than 2 (after a message box)

// Name empty, every operation 0.
void KeyAssignmentInit(KEY_ASSIGNMENT* assignment);
void KeyAssignmentClear(KEY_ASSIGNMENT* assignment);
// The key's operation into *value; a key outside 0 to 127 leaves *value as it was.
void KeyAssignmentGet(const KEY_ASSIGNMENT* assignment, int key, int* value);
// Stores the key's operation; a key outside 0 to 127 is ignored.
void KeyAssignmentSet(KEY_ASSIGNMENT* assignment, int key, int value);
// The number of keys with an operation above 0.
int KeyAssignmentCount(const KEY_ASSIGNMENT* assignment);

// Reads one record from the file's position into the assignment (keys the record does not list
// keep their operation: clear first). The name must lie within the file; entries with a key above
// 127 or an operation outside 0 to 37 are read and dropped. A short read leaves the assignment
// as read so far.
int KeyAssignmentRead(KEY_ASSIGNMENT* assignment, FILE* file);
// Writes the record at the file's position (the stream of the caller's AtomicFile); false when a
// write failed.
bool KeyAssignmentWrite(const KEY_ASSIGNMENT* assignment, FILE* file);
