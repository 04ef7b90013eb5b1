// A controller's key assignments: a name and one operation per key 0 to 127 (0 none).
#pragma once

#include <cstdint>

#include "platform/base/CString.h"

constexpr int KEY_ASSIGNMENT_KEYS = 128;

struct KEY_ASSIGNMENT {
    CString Name;
    std::int32_t Operation[KEY_ASSIGNMENT_KEYS] = {};
};

// Empty name, every operation 0.
void KeyAssignmentClear(KEY_ASSIGNMENT* assignment);
// The number of keys with an operation above 0.
int KeyAssignmentCount(const KEY_ASSIGNMENT* assignment);
// The operation of a key into *value; a key outside 0 to 127 leaves *value alone.
void KeyAssignmentGet(const KEY_ASSIGNMENT* assignment, int key, int* value);
void KeyAssignmentSet(KEY_ASSIGNMENT* assignment, int key, const int* value);
