#include "app/instruments/MessageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Bytes of text between two reports of a read's progress.
constexpr size_t kProgressStep = 64 * 1024;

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
                                        int fileIndex, CMessageFileStore* store, const MESSAGE_FILE_CALLS& calls)
{
    MESSAGE_FILE_RESULT result;
    result.opened = true;
    if (!store || (!text && size > 0))
        return result;
    if (!path)
        path = "";
    auto refuse = [&](const CString& problem) {
        if (calls.problem)
            calls.problem(problem);
        else
            result.problems.push_back(problem);
    };
    std::vector<Token> tokens;
    tokens.reserve(64);
    BYTE bytes[MESSAGE_FILE_MAX_BYTES];
    size_t at = 0;
    size_t nextReport = 0;
    int lineNumber = 0;
    while (at < size) {
        if (at >= nextReport && calls.progress) {
            if (!calls.progress(at, size)) {
                result.stopped = true;
                return result;
            }
            nextReport = at + kProgressStep;
        }
        const char* lineEnd = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        const size_t end = lineEnd ? static_cast<size_t>(lineEnd - text) : size;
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
            refuse(LineText("Line %d in file \"%s\" too long!\nContent will be ignored", lineNumber, path));
            continue;
        }
        if (!SplitLine(line, MESSAGE_FILE_MAX_TOKENS, &tokens)) {
            result.anyTokens = true;
            refuse(LineText("Line %d in file \"%s\" has too many MIDI bytes!\nContent will be ignored", lineNumber,
                            path));
            continue;
        }
        if (tokens.empty())
            continue;
        result.anyTokens = true;

        size_t first = 0;
        std::string_view description;
        if (tokens[0].quoted) {
            description = tokens[0].text.substr(1);
            if (!description.empty() && description.back() == '"')
                description.remove_suffix(1);
            if (description.size() > static_cast<size_t>(MESSAGE_FILE_MAX_DESCRIPTION)) {
                CString problem;
                problem.Format("Error in line %d in file \"%s\"!\nDescription of message is too long\n(max %d "
                               "characters allowed).\nMessage will be ignored!",
                               lineNumber, path, MESSAGE_FILE_MAX_DESCRIPTION);
                refuse(problem);
                continue;
            }
            first = 1;
        }
        const int count = static_cast<int>(tokens.size() - first);
        if (count > MESSAGE_FILE_MAX_BYTES) {
            CString problem;
            problem.Format("Error in line %d in file \"%s\"!\nMessage contains %d bytes a nd is too long\n(max %d "
                           "bytes allowed).\nMessage will be ignored!",
                           lineNumber, path, count, MESSAGE_FILE_MAX_BYTES);
            refuse(problem);
            continue;
        }
        bool refused = false;
        int varIndex = -1;
        int csIndex = -1;
        for (size_t t = first; t < tokens.size() && !refused; ++t) {
            const int index = static_cast<int>(t - first);
            std::string_view token = tokens[t].text;
            if (EqualsNoCase(token, "CS")) {
                bytes[index] = 0;
                csIndex = index;
            } else if (EqualsNoCase(token, "VAR")) {
                bytes[index] = 0;
                varIndex = index;
            } else if (tokens[t].quoted || !ParseNumber(token, hexadecimal, &bytes[index])) {
                CString problem;
                problem.Format("Error in line %d in file \"%s\"!\n\"%.*s\" is not a number.\nMessage will be "
                               "ignored!",
                               lineNumber, path, static_cast<int>(std::min<size_t>(token.size(), 40)), token.data());
                refuse(problem);
                refused = true;
            }
        }
        if (refused)
            continue;
        if (csIndex >= 0) {
            // Over the whole message, every CS byte 0 while summing.
            const int sum = MessageFileChecksum(bytes, count);
            if (sum > 0x7F) {
                refuse(LineText("Error in line %d in file \"%s\"!\nCannot compute checksum.\nMessage will be ignored!",
                                lineNumber, path));
                continue;
            }
            for (size_t t = first; t < tokens.size(); ++t)
                if (EqualsNoCase(tokens[t].text, "CS"))
                    bytes[t - first] = static_cast<BYTE>(sum);
        }
        if (!store->Add(first ? &description : nullptr, bytes, count, varIndex, csIndex, fileIndex)) {
            refuse(LineText("Error in line %d in file \"%s\"!\nNot enough memory", lineNumber, path));
            result.outOfMemory = true;
            break;
        }
        if (result.added++ == 0)
            result.firstMessageLine = lineNumber;
    }
    if (calls.progress)
        calls.progress(size, size);
    return result;
}

MESSAGE_FILE_RESULT ReadMessageFile(const char* path, int fileIndex, CMessageFileStore* store,
                                    const MESSAGE_FILE_CALLS& calls)
{
    std::vector<unsigned char> text;
    if (!path || !ReadWholeFile(path, &text))
        return MESSAGE_FILE_RESULT{};
    return ReadMessageFileText(reinterpret_cast<const char*>(text.data()), text.size(), IsHexadecimalMessageFile(path),
                               path, fileIndex, store, calls);
}
