#include "app/instruments/MessageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "app/instruments/MessageTables.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\b' || c == '/' || c == ';';
}

int DigitValue(char c, bool hexadecimal)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hexadecimal && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hexadecimal && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsNoCase(std::string_view token, const char* word)
{
    size_t n = std::strlen(word);
    if (token.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = token[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

// A number token: hexadecimal with an optional "0x", or decimal with an optional sign; the digits
// up to the first other character, kept as their low 8 bits. false when no digit comes.
bool ParseNumber(std::string_view token, bool hexadecimal, BYTE* value)
{
    size_t at = 0;
    bool negative = false;
    if (hexadecimal) {
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') &&
            DigitValue(token[2], true) >= 0)
            at = 2;
    } else if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        at = 1;
    }
    const unsigned base = hexadecimal ? 16 : 10;
    unsigned low = 0;  // the number modulo 256: no overflow however long it is
    size_t digits = 0;
    for (; at < token.size(); ++at, ++digits) {
        int d = DigitValue(token[at], hexadecimal);
        if (d < 0)
            break;
        low = (low * base + static_cast<unsigned>(d)) & 0xFF;
    }
    if (digits == 0)
        return false;
    *value = static_cast<BYTE>(negative ? (256 - low) & 0xFF : low);
    return true;
}

struct Token {
    std::string_view text;
    bool quoted;  // begins with a double quote
};

// Splits a line into tokens; false when it holds more than limit.
bool SplitLine(std::string_view line, size_t limit, std::vector<Token>* tokens)
{
    tokens->clear();
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsSeparator(line[at]))
            ++at;
        if (at >= line.size())
            break;
        size_t start = at;
        bool ended = false;
        while (at < line.size() && !ended) {
            char c = line[at];
            if (c == '"') {
                // Quoted text runs to the next quote, which ends the token.
                size_t close = line.find('"', at + 1);
                at = close == std::string_view::npos ? line.size() : close + 1;
                ended = true;
            } else if (IsSeparator(c)) {
                ended = true;
            } else {
                ++at;
            }
        }
        if (tokens->size() == limit)
            return false;
        tokens->push_back(Token{line.substr(start, at - start), line[start] == '"'});
    }
    return true;
}

// The tokens that tell a meta event line: a description, FF and one more.
constexpr size_t kMetaLineTokens = 3;

// A meta event as the exports write it: FF, its type (a text event's characters before it), its
// data. Sent, it would be a System Reset and stray bytes; a lone FF is a System Reset.
bool IsMetaEventLine(const std::vector<Token>& tokens, bool hexadecimal)
{
    const size_t first = !tokens.empty() && tokens[0].quoted ? 1 : 0;
    BYTE status = 0;
    return tokens.size() > first + 1 && !tokens[first].quoted &&
           ParseNumber(tokens[first].text, hexadecimal, &status) && status == 0xFF;
}

CString LineText(const char* format, int line, const char* path)
{
    CString text;
    text.Format(format, line, path);
    return text;
}

} // namespace

bool IsHexadecimalMessageFile(const char* path)
{
    if (!path)
        return false;
    size_t n = std::strlen(path);
    return n >= 4 && path[n - 4] == '.' && EqualsNoCase(std::string_view(path + n - 3, 3), "MMH");
}

int MessageFileChecksum(const BYTE* bytes, int length)
{
    MIDI_MESSAGE message;
    if (!MidiMessageSet(&message, bytes, length))
        return CHECKSUM_UNKNOWN_FORMAT;
    return ComputeZorvanMessageChecksum(&message);
}

MESSAGE_FILE_RESULT ReadMessageFileText(const char* text, size_t size, bool hexadecimal, const char* path,
                                        int fileIndex, std::vector<MESSAGE_FILE_ENTRY>* entries)
{
    MESSAGE_FILE_RESULT result;
    result.opened = true;
    if (!entries || (!text && size > 0))
        return result;
    if (!path)
        path = "";
    std::vector<Token> tokens;
    tokens.reserve(64);
    size_t at = 0;
    int lineNumber = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        std::string_view line(text + at, end - at);
        at = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '/')
            continue;
        // Meta lines go before the limits: a long text is no error either.
        SplitLine(line, kMetaLineTokens, &tokens);
        if (IsMetaEventLine(tokens, hexadecimal)) {
            result.anyTokens = true;
            LogWrite(LogCategory::Midi, "Line %d in file \"%s\": meta event left out\n", lineNumber, path);
            continue;
        }
        if (line.size() > static_cast<size_t>(MESSAGE_FILE_MAX_LINE)) {
            result.problems.push_back(
                LineText("Line %d in file \"%s\" too long!\nContent will be ignored", lineNumber, path));
            continue;
        }
        if (!SplitLine(line, MESSAGE_FILE_MAX_TOKENS, &tokens)) {
            result.anyTokens = true;
            result.problems.push_back(
                LineText("Line %d in file \"%s\" has too many MIDI bytes!\nContent will be ignored", lineNumber, path));
            continue;
        }
        if (tokens.empty())
            continue;
        result.anyTokens = true;

        MESSAGE_FILE_ENTRY entry;
        std::memset(&entry, 0, sizeof(entry));
        entry.varIndex = -1;
        entry.csIndex = -1;
        entry.fileIndex = fileIndex;
        size_t first = 0;
        if (tokens[0].quoted) {
            std::string_view quoted = tokens[0].text.substr(1);
            if (!quoted.empty() && quoted.back() == '"')
                quoted.remove_suffix(1);
            if (quoted.size() > static_cast<size_t>(MESSAGE_FILE_MAX_DESCRIPTION)) {
                CString problem;
                problem.Format("Error in line %d in file \"%s\"!\nDescription of message is too long\n(max %d "
                               "characters allowed).\nMessage will be ignored!",
                               lineNumber, path, MESSAGE_FILE_MAX_DESCRIPTION);
                result.problems.push_back(problem);
                continue;
            }
            std::memcpy(entry.description, quoted.data(), quoted.size());
            first = 1;
        } else {
            std::strcpy(entry.description, "No description");
        }
        const int count = static_cast<int>(tokens.size() - first);
        if (count > MESSAGE_FILE_MAX_BYTES) {
            CString problem;
            problem.Format("Error in line %d in file \"%s\"!\nMessage contains %d bytes a nd is too long\n(max %d "
                           "bytes allowed).\nMessage will be ignored!",
                           lineNumber, path, count, MESSAGE_FILE_MAX_BYTES);
            result.problems.push_back(problem);
            continue;
        }
        bool refused = false;
        std::vector<int> checksums;
        for (size_t t = first; t < tokens.size() && !refused; ++t) {
            const int index = static_cast<int>(t - first);
            std::string_view token = tokens[t].text;
            if (EqualsNoCase(token, "CS")) {
                entry.bytes[index] = 0;
                entry.csIndex = index;
                checksums.push_back(index);
            } else if (EqualsNoCase(token, "VAR")) {
                entry.bytes[index] = 0;
                entry.varIndex = index;
            } else if (tokens[t].quoted || !ParseNumber(token, hexadecimal, &entry.bytes[index])) {
                CString problem;
                problem.Format("Error in line %d in file \"%s\"!\n\"%.*s\" is not a number.\nMessage will be "
                               "ignored!",
                               lineNumber, path, static_cast<int>(std::min<size_t>(token.size(), 40)), token.data());
                result.problems.push_back(problem);
                refused = true;
            }
        }
        if (refused)
            continue;
        entry.byteCount = count;
        if (!checksums.empty()) {
            // Over the whole message, every CS byte 0 while summing.
            int sum = MessageFileChecksum(entry.bytes, count);
            if (sum > 0x7F) {
                result.problems.push_back(LineText(
                    "Error in line %d in file \"%s\"!\nCannot compute checksum.\nMessage will be ignored!", lineNumber,
                    path));
                continue;
            }
            for (int index : checksums)
                entry.bytes[index] = static_cast<BYTE>(sum);
        }
        try {
            entries->push_back(entry);
        } catch (const std::bad_alloc&) {
            result.problems.push_back(
                LineText("Error in line %d in file \"%s\"!\nNot enough memory", lineNumber, path));
            result.outOfMemory = true;
            break;
        }
        ++result.added;
    }
    return result;
}

MESSAGE_FILE_RESULT ReadMessageFile(const char* path, int fileIndex, std::vector<MESSAGE_FILE_ENTRY>* entries)
{
    MESSAGE_FILE_RESULT result;
    FILE* file = path ? FOpenForReading(path) : nullptr;
    if (!file)
        return result;
    std::vector<char> text;
    char block[65536];
    bool failed = false;
    try {
        for (size_t n; (n = std::fread(block, 1, sizeof(block), file)) > 0;)
            text.insert(text.end(), block, block + n);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    failed = failed || std::ferror(file);
    std::fclose(file);
    if (failed)
        return result;
    return ReadMessageFileText(text.data(), text.size(), IsHexadecimalMessageFile(path), path, fileIndex, entries);
}
