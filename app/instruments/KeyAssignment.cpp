#include "app/instruments/KeyAssignment.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/base/MessageBox.h"

namespace {

bool ReadInt32(FILE* file, std::int32_t* value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

bool WriteInt32(FILE* file, std::int32_t value)
{
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                    static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// Bytes from the position to the end of the file; -1 when the stream cannot tell.
long long BytesLeft(FILE* file)
{
    const off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (fseeko(file, position, SEEK_SET) != 0 || end < position)
        return -1;
    return static_cast<long long>(end - position);
}

} // namespace

void KeyAssignmentInit(KEY_ASSIGNMENT* assignment)
{
    KeyAssignmentClear(assignment);
}

void KeyAssignmentClear(KEY_ASSIGNMENT* assignment)
{
    if (!assignment)
        return;
    assignment->Name.Empty();
    for (int& operation : assignment->Operations)
        operation = 0;
}

void KeyAssignmentGet(const KEY_ASSIGNMENT* assignment, int key, int* value)
{
    if (assignment && value && key >= 0 && key < KEY_ASSIGNMENT_KEYS)
        *value = assignment->Operations[key];
}

void KeyAssignmentSet(KEY_ASSIGNMENT* assignment, int key, int value)
{
    if (assignment && key >= 0 && key < KEY_ASSIGNMENT_KEYS)
        assignment->Operations[key] = value;
}

int KeyAssignmentCount(const KEY_ASSIGNMENT* assignment)
{
    int count = 0;
    if (assignment)
        for (int operation : assignment->Operations)
            if (operation > 0)
                ++count;
    return count;
}

int KeyAssignmentRead(KEY_ASSIGNMENT* assignment, FILE* file)
{
    if (!assignment || !file)
        return KEY_ASSIGNMENT_READ_ERROR;
    std::int32_t version = 0;
    if (!ReadInt32(file, &version) || version != KEY_ASSIGNMENT_VERSION) {
        AfxMessageBox("Version of file format of controller data file not supported!");
        return KEY_ASSIGNMENT_READ_VERSION;
    }
    std::int32_t length = 0;
    if (!ReadInt32(file, &length) || length < 0)
        return KEY_ASSIGNMENT_READ_ERROR;
    const long long left = BytesLeft(file);
    if (left >= 0 && length > left)
        return KEY_ASSIGNMENT_READ_ERROR;  // a name beyond the end of the file
    std::string name;
    char chunk[4096];
    for (std::int32_t remaining = length; remaining > 0;) {
        const size_t want = remaining < static_cast<std::int32_t>(sizeof chunk) ? static_cast<size_t>(remaining)
                                                                                 : sizeof chunk;
        const size_t got = std::fread(chunk, 1, want, file);
        name.append(chunk, got);
        remaining -= static_cast<std::int32_t>(got);
        if (got != want) {
            assignment->Name = CString(name);
            return KEY_ASSIGNMENT_READ_ERROR;
        }
    }
    assignment->Name = CString(name);
    std::int32_t count = 0;
    if (!ReadInt32(file, &count) || count < 0 || count > KEY_ASSIGNMENT_KEYS)
        return KEY_ASSIGNMENT_READ_ERROR;
    for (std::int32_t i = 0; i < count; ++i) {
        unsigned char key = 0;
        std::int32_t operation = 0;
        if (std::fread(&key, 1, 1, file) != 1 || !ReadInt32(file, &operation))
            return KEY_ASSIGNMENT_READ_ERROR;
        if (key < KEY_ASSIGNMENT_KEYS && operation >= 0 && operation <= KEY_OPERATION_MAX)
            assignment->Operations[key] = operation;
    }
    return KEY_ASSIGNMENT_READ_OK;
}

bool KeyAssignmentWrite(const KEY_ASSIGNMENT* assignment, FILE* file)
{
    if (!assignment || !file)
        return false;
    const int length = assignment->Name.GetLength();
    const int count = KeyAssignmentCount(assignment);
    bool ok = WriteInt32(file, KEY_ASSIGNMENT_VERSION) && WriteInt32(file, length) &&
              (length == 0 || std::fwrite(assignment->Name.GetString(), 1, static_cast<size_t>(length), file) ==
                                  static_cast<size_t>(length)) &&
              WriteInt32(file, count);
    int written = 0;
    for (int key = 0; ok && key < KEY_ASSIGNMENT_KEYS && written < count; ++key) {
        const int operation = assignment->Operations[key];
        if (operation <= 0)
            continue;
        const unsigned char keyByte = static_cast<unsigned char>(key);
        ok = std::fwrite(&keyByte, 1, 1, file) == 1 && WriteInt32(file, operation);
        ++written;
    }
    return ok;
}
