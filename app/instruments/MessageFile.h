// MIDI message files (*.mmd decimal, *.mmh hexadecimal): one message per line, an optional quoted
// description first, then the bytes. "CS" stands for the instrument maker's checksum, computed over
// the whole message; "VAR" for a byte that takes a slider's value when the message is sent. A line
// whose first character is '#', '*' or '/' is a comment. Tokens are separated by blanks, tabs,
// line ends, vertical tabs, backspaces, '/' and ';'; a double quote opens text that runs to the
// next one (or the line's end), in which separators do not split.
//
// The reader checks every line against the limits below; a line that breaks one is left out with
// the text of the box that tells the user why, and reading goes on. A meta event as the exports
// write it (FF, a text event's characters, the type, the data) cannot be sent: it is left out, with
// a log line and no box, whatever its length.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "app/instruments/CMessageFileStore.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

constexpr int MESSAGE_FILE_MAX_TOKENS = 510;      // tokens of one line, the description included
constexpr int MESSAGE_FILE_MAX_LINE = 2041;       // characters of one line, its line feed not counted
// The largest file that is read: what the message store can hold (its block's offsets are 32 bits).
constexpr unsigned long long MESSAGE_FILE_MAX_SIZE = CMessageFileStore::kMostBytes;

// What reading one file gave.
struct MESSAGE_FILE_RESULT {
    bool opened = false;
    bool tooLarge = false;     // larger than MESSAGE_FILE_MAX_SIZE: nothing read
    unsigned long long size = 0;  // the size of a file too large
    bool anyTokens = false;    // false: "No MIDI messages found in file!"
    bool outOfMemory = false;  // reading stopped; what was read before stays
    bool stopped = false;      // the progress call ended the read; what was read before stays
    int added = 0;
    int firstMessageLine = 0;  // the line of the first message added
    // The texts of the boxes for the lines left out, in the order of the lines (when the read has
    // no call of its own for them).
    std::vector<CString> problems;
};

// How a read reports on its way: the text of each line left out, in order (without it the texts go
// into the result); how far it has come in bytes of the file's text, now and then and at the end,
// and whether it goes on.
struct MESSAGE_FILE_CALLS {
    std::function<void(const CString& text)> problem;
    std::function<bool(size_t done, size_t size)> progress;
};

// Whether the path names a hexadecimal file (extension "mmh", any case).
bool IsHexadecimalMessageFile(const char* path);

// Reads the text of a file (size bytes) and appends its messages to the store as those of the file
// fileIndex. path only names the file in the texts.
MESSAGE_FILE_RESULT ReadMessageFileText(const char* text, size_t size, bool hexadecimal, const char* path,
                                        int fileIndex, CMessageFileStore* store,
                                        const MESSAGE_FILE_CALLS& calls = {});
// The same for the file at the path, read piece by piece: of a line no more is kept than a line may
// hold. opened false when it cannot be read; a file larger than MESSAGE_FILE_MAX_SIZE is not read.
MESSAGE_FILE_RESULT ReadMessageFile(const char* path, int fileIndex, CMessageFileStore* store,
                                    const MESSAGE_FILE_CALLS& calls = {});

// The maker's checksum of a message whose CS bytes are 0, summed over the whole message; 0 to 127,
// or above 127 when the message has no form the checksum knows.
int MessageFileChecksum(const BYTE* bytes, int length);
