#include "app/instruments/MessageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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

namespace {

// The checks of one line after another, for a text in memory and for a file read piece by piece.
class LineReader {
public:
    LineReader(bool hexadecimal, const char* path, int fileIndex, CMessageFileStore* store,
               const MESSAGE_FILE_CALLS& calls, MESSAGE_FILE_RESULT* result)
        : m_Hexadecimal(hexadecimal), m_Path(path ? path : ""), m_FileIndex(fileIndex), m_Store(store),
          m_Calls(calls), m_Result(result)
    {
        m_Tokens.reserve(64);
    }

    // One line without its line feed; cut: the line went on beyond what is given (a reader keeps
    // no more than a line may hold). False when reading stops.
    bool Line(std::string_view line, bool cut);

private:
    void Refuse(const CString& problem)
    {
        if (m_Calls.problem)
            m_Calls.problem(problem);
        else
            m_Result->problems.push_back(problem);
    }

    const bool m_Hexadecimal;
    const char* const m_Path;
    const int m_FileIndex;
    CMessageFileStore* const m_Store;
    const MESSAGE_FILE_CALLS& m_Calls;
    MESSAGE_FILE_RESULT* const m_Result;
    std::vector<Token> m_Tokens;
    BYTE m_Bytes[MESSAGE_FILE_MAX_BYTES];
    int m_LineNumber = 0;
};

bool LineReader::Line(std::string_view line, bool cut)
{
    MESSAGE_FILE_RESULT& result = *m_Result;
    std::vector<Token>& tokens = m_Tokens;
    BYTE* const bytes = m_Bytes;
    const bool hexadecimal = m_Hexadecimal;
    const char* const path = m_Path;
    const int lineNumber = ++m_LineNumber;
    if (line.empty() || line[0] == '#' || line[0] == '*' || line[0] == '/')
        return true;
    // Meta lines go before the limits: a long text is no error either (its start tells).
    SplitLine(line, kMetaLineTokens, &tokens);
    if (IsMetaEventLine(tokens, hexadecimal)) {
        result.anyTokens = true;
        LogWrite(LogCategory::Midi, "Line %d in file \"%s\": meta event left out\n", lineNumber, path);
        return true;
    }
    if (cut || line.size() > static_cast<size_t>(MESSAGE_FILE_MAX_LINE)) {
        Refuse(LineText("Line %d in file \"%s\" too long!\nContent will be ignored", lineNumber, path));
        return true;
    }
    if (!SplitLine(line, MESSAGE_FILE_MAX_TOKENS, &tokens)) {
        result.anyTokens = true;
        Refuse(LineText("Line %d in file \"%s\" has too many MIDI bytes!\nContent will be ignored", lineNumber,
                        path));
        return true;
    }
    if (tokens.empty())
        return true;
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
            Refuse(problem);
            return true;
        }
        first = 1;
    }
    const int count = static_cast<int>(tokens.size() - first);
    if (count > MESSAGE_FILE_MAX_BYTES) {
        CString problem;
        problem.Format("Error in line %d in file \"%s\"!\nMessage contains %d bytes a nd is too long\n(max %d "
                       "bytes allowed).\nMessage will be ignored!",
                       lineNumber, path, count, MESSAGE_FILE_MAX_BYTES);
        Refuse(problem);
        return true;
    }
    int varIndex = -1;
    int csIndex = -1;
    for (size_t t = first; t < tokens.size(); ++t) {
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
            Refuse(problem);
            return true;
        }
    }
    if (csIndex >= 0) {
        // Over the whole message, every CS byte 0 while summing.
        const int sum = MessageFileChecksum(bytes, count);
        if (sum > 0x7F) {
            Refuse(LineText("Error in line %d in file \"%s\"!\nCannot compute checksum.\nMessage will be ignored!",
                            lineNumber, path));
            return true;
        }
        for (size_t t = first; t < tokens.size(); ++t)
            if (EqualsNoCase(tokens[t].text, "CS"))
                bytes[t - first] = static_cast<BYTE>(sum);
    }
    if (!m_Store->Add(first ? &description : nullptr, bytes, count, varIndex, csIndex, m_FileIndex)) {
        Refuse(LineText("Error in line %d in file \"%s\"!\nNot enough memory", lineNumber, path));
        result.outOfMemory = true;
        return false;
    }
    if (result.added++ == 0)
        result.firstMessageLine = lineNumber;
    return true;
}

// The pieces a file is read in: one report of the progress each.
constexpr size_t kReadPiece = kProgressStep;

} // namespace

MESSAGE_FILE_RESULT ReadMessageFileText(const char* text, size_t size, bool hexadecimal, const char* path,
                                        int fileIndex, CMessageFileStore* store, const MESSAGE_FILE_CALLS& calls)
{
    MESSAGE_FILE_RESULT result;
    result.opened = true;
    if (!store || (!text && size > 0))
        return result;
    LineReader reader(hexadecimal, path, fileIndex, store, calls, &result);
    size_t at = 0;
    size_t nextReport = 0;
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
        const std::string_view line(text + at, end - at);
        at = end + 1;
        if (!reader.Line(line, false))
            break;
    }
    if (calls.progress)
        calls.progress(size, size);
    return result;
}

MESSAGE_FILE_RESULT ReadMessageFile(const char* path, int fileIndex, CMessageFileStore* store,
                                    const MESSAGE_FILE_CALLS& calls)
{
    MESSAGE_FILE_RESULT result;
    if (!path || !store)
        return result;
    std::unique_ptr<FILE, int (*)(FILE*)> file(FOpenForReading(path), &std::fclose);
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0)
        return result;
    result.opened = true;
    const size_t size = static_cast<size_t>(std::max<off_t>(status.st_size, 0));
    if (status.st_size > 0 && static_cast<unsigned long long>(status.st_size) > MESSAGE_FILE_MAX_SIZE) {
        result.tooLarge = true;
        result.size = static_cast<unsigned long long>(status.st_size);
        return result;
    }
    LineReader reader(IsHexadecimalMessageFile(path), path, fileIndex, store, calls, &result);
    // The line so far: no more than a line may hold and one character, which tells that it is too long.
    std::string line;
    line.reserve(MESSAGE_FILE_MAX_LINE + 1);
    bool cut = false;
    std::vector<char> piece(kReadPiece);
    size_t done = 0;
    for (;;) {
        if (calls.progress && !calls.progress(done, std::max(size, done))) {
            result.stopped = true;
            return result;
        }
        const size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
        if (got == 0)
            break;
        done += got;
        size_t at = 0;
        while (at < got) {
            const char* lineEnd = static_cast<const char*>(std::memchr(piece.data() + at, '\n', got - at));
            const size_t end = lineEnd ? static_cast<size_t>(lineEnd - piece.data()) : got;
            const size_t room = MESSAGE_FILE_MAX_LINE + 1 - line.size();
            const size_t taken = std::min(end - at, room);
            line.append(piece.data() + at, taken);
            cut = cut || taken < end - at;
            at = end + 1;
            if (!lineEnd)
                continue;
            if (!reader.Line(line, cut)) {
                if (calls.progress)
                    calls.progress(std::max(size, done), std::max(size, done));
                return result;
            }
            line.clear();
            cut = false;
        }
    }
    if (std::ferror(file.get())) {
        // Not the whole file: read as not opened, as a file that cannot be read at all.
        result.opened = false;
        return result;
    }
    if (!line.empty() || cut)
        reader.Line(line, cut);
    if (calls.progress)
        calls.progress(std::max(size, done), std::max(size, done));
    return result;
}
