/*
 * Clears, counts, reads and writes the operations of a key table; null pointers and keys outside
 * the table are ignored without an error.
 */
#include "app/instruments/KeyAssignment.h"

void KeyAssignmentClear(KEY_ASSIGNMENT* assignment)
{
    if (!assignment)
        return;
    assignment->Name.Empty();
    for (std::int32_t& operation : assignment->Operation)
        operation = 0;
}

int KeyAssignmentCount(const KEY_ASSIGNMENT* assignment)
{
    if (!assignment)
        return 0;
    int count = 0;
    // A negative operation is stored by KeyAssignmentSet but not counted: 5, 0 and -1 on three
    // keys count as 1.
    for (std::int32_t operation : assignment->Operation)
        if (operation > 0)
            ++count;
    return count;
}

void KeyAssignmentGet(const KEY_ASSIGNMENT* assignment, int key, int* value)
{
    if (assignment && value && key >= 0 && key < KEY_ASSIGNMENT_KEYS)
        *value = assignment->Operation[key];
}

void KeyAssignmentSet(KEY_ASSIGNMENT* assignment, int key, const int* value)
{
    if (assignment && value && key >= 0 && key < KEY_ASSIGNMENT_KEYS)
        assignment->Operation[key] = *value;
}
