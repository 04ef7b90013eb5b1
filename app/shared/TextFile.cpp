/*
 * Cuts text files into lines and each line into fields. ReadTextFileLine fetches one physical line
 * through ReadLine, drops comment and empty lines, then walks the characters once and writes
 * string ends over the separators, so the fields point into the caller's buffer and hold until the
 * next read into it. Errors go through ReportTextFileError, which remembers for each open file,
 * under a lock, whether a box was shown; CloseTextFile clears that mark.
 */
#include "app/shared/TextFile.h"

#include <cstring>
#include <mutex>
#include <set>

#include "platform/base/CString.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// Reads one line of at most capacity - 1 bytes (its '\n' included, "\r\n" read as "\n") and ends
// it with a string end. Returns the bytes read (0 at the end of the file); *complete tells whether
// the line's end (or the file's) was reached.
size_t ReadLine(FILE* file, char* buffer, size_t capacity, bool* complete)
{
    size_t count = 0;
    *complete = false;
    // One byte stays free for the string end: with a capacity of 250 at most 249 bytes are read,
    // and complete stays false when the line goes on.
    while (count + 1 < capacity) {
        int ch = std::getc(file);
        // A last line without '\n' counts as complete too: its bytes are returned now, and the
        // next call gives 0.
        if (ch == EOF) {
            *complete = true;
            break;
        }
        if (ch == '\r') {
            int next = std::getc(file);
            if (next == '\n')
                ch = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(ch);
        if (ch == '\n') {
            *complete = true;
            break;
        }
    }
    buffer[count] = '\0';
    return count;
}

// Reads and drops the rest of the physical line.
void SkipRestOfLine(FILE* file)
{
    int ch;
    while ((ch = std::getc(file)) != EOF && ch != '\n') {
    }
}

// The open files that have shown their message already.
std::mutex g_ReportedLock;
// Keyed by the FILE pointer, which the C library may hand out again after fclose, so a mark must
// not outlive its file.
std::set<FILE*> g_Reported;

void ShowReadError(FILE* file, const char* path)
{
    CString text;
    text.Format("Error while reading file \"%s\"!\n    ", path ? path : "");
    ReportTextFileError(file, text, MB_OK);
}

bool IsBrace(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']';
}

}  // namespace

FILE* OpenTextFile(const char* path, BYTE quiet)
{
    FILE* file = path ? FOpenForReading(path) : nullptr;
    if (!file && !quiet) {
        CString text;
        text.Format("Cannot open file \"%s\" to read data!", path ? path : "");
        AfxMessageBox(text, MB_OK);
    }
    return file;
}

void CloseTextFile(FILE* file)
{
    if (!file)
        return;
    {
        std::lock_guard<std::mutex> lock(g_ReportedLock);
        // The mark goes before fclose: afterwards another thread could open a file at the same
        // address and lose its own mark here.
        g_Reported.erase(file);
    }
    std::fclose(file);
}

void ReportTextFileError(FILE* file, const char* text, UINT type)
{
    bool first;
    {
        std::lock_guard<std::mutex> lock(g_ReportedLock);
        // insert tells whether the file was new to the set. The lock ends before the box opens, so
        // a box waiting for the user holds up no other thread's report.
        first = g_Reported.insert(file).second;
    }
    if (first) {
        AfxMessageBox(text, type);
        return;
    }
    CString line = text ? text : "";
    line.Replace("\n", " ");
    LogWrite(LogCategory::Files, "%s", line.GetString());
}

int ReadTextFileLine(FILE* file, const char* path, int* fieldCount, int* lineNumber, char** fields, char* buffer,
                     BYTE tabOnly, BYTE comments, BYTE equalSeparates, BYTE colonSeparates, BYTE commaSeparates,
                     BYTE bracesSeparate, int bufferSize, int* error)
{
    *error = 0;
    *fieldCount = 0;
    bool complete = false;
    size_t filled = 0;  // the bytes read, string ends inside the line included
    if (file && buffer && fields && bufferSize >= 2)
        filled = ReadLine(file, buffer, static_cast<size_t>(bufferSize), &complete);
    // Null pointers and a buffer below 2 bytes end here as well, so a caller's loop stops instead
    // of spinning.
    if (filled == 0) {
        *lineNumber = -1;
        return 0;
    }
    ++*lineNumber;
    size_t read = std::strlen(buffer);

    char first = buffer[0];
    // Tested before the length, so an overlong comment line is skipped without an error report.
    if ((first == '#' && comments) || first == '\n' || first == '\r' || first == '*' || first == ';') {
        if (!complete)
            SkipRestOfLine(file);
        return 0;
    }
    // With 250 bytes, 248 read bytes pass (248 + 2 = 250) and 249 are reported. A line cut off by
    // the buffer has filled 249, so no partial line gets past this point.
    if (filled + 2 > static_cast<size_t>(bufferSize)) {
        ShowReadError(file, path);
        if (!complete)
            SkipRestOfLine(file);
        return 0;
    }

    int count = 0;
    // afterText is true while the walk is inside a field; the first character that is no separator
    // while it is false starts the next field.
    bool quoted = false;
    bool bracesSpecial = true;
    bool afterText = false;
    // In tab-only mode a field is forced at offset 0 and after each tab, even if it stays empty.
    // The other value is one that i does not reach.
    size_t forcedStart = tabOnly ? 0 : static_cast<size_t>(-1);
    auto addField = [&](size_t at) {
        fields[count++] = buffer + at;
        // The 30th field still fits the table at index 29 but counts as an error, so 29 fields are
        // the most a good line has.
        if (count < TEXT_FILE_FIELDS)
            return true;
        ShowReadError(file, path);
        *error = 1;
        *fieldCount = count;
        return false;
    };

    // With '=' and ',' on, the line Name = "A B", 5 gives Name, A B and 5: the quotes are
    // separators themselves, and the space between A and B is kept because quoted is true there.
    for (size_t i = 0; i < read; ++i) {
        bool started = false;
        if (i == forcedStart) {
            if (!addField(i))
                return 0;
            started = true;
        }
        char c = buffer[i];
        bool separator;
        if (!tabOnly) {
            switch (c) {
            case '\t': case '\n': case '\r': case '\v': case '\f':
                separator = true;
                break;
            case ' ':
            case ';':
                separator = !quoted;
                break;
            case '"':
                quoted = !quoted;
                separator = true;
                break;
            case ',':
                // With commaSeparates off, a comma inside a field is text, but one that follows a
                // separator is still dropped.
                separator = !quoted && (commaSeparates || !afterText);
                break;
            case ':':
                separator = colonSeparates && !quoted;
                break;
            case '=':
                separator = equalSeparates && !quoted;
                break;
            default:
                // A bracketed name is read like quoted text, so [My Part] gives the single field
                // My Part.
                if (c == '[' && i == 0) {
                    separator = true;
                    quoted = true;
                    bracesSpecial = false;
                } else if ((c == ']' || c == '[') && quoted) {
                    quoted = false;
                    separator = true;
                } else if (IsBrace(c)) {
                    separator = bracesSpecial ? (bracesSeparate && !quoted) : !afterText;
                } else {
                    separator = false;
                }
                break;
            }
        } else {
            switch (c) {
            case '\t':
            case '\n':  // the line's end never belongs to its last field
            case '\r':
                separator = true;
                break;
            case ',': case ';':
                separator = !afterText;
                break;
            default:
                if (c == '[' && i == 0) {
                    separator = true;
                    bracesSpecial = false;
                } else if (IsBrace(c)) {
                    separator = !bracesSpecial && !afterText;
                } else {
                    separator = false;
                }
                break;
            }
        }
        if (separator) {
            buffer[i] = '\0';
            afterText = false;
            // The text a, tab, tab, b gives a, an empty field and b: the second tab sits on the
            // forced start, becomes a field and is then overwritten by its string end.
            if (tabOnly && c == '\t')
                forcedStart = i + 1;
        } else {
            if (!afterText && !started && !addField(i))
                return 0;
            afterText = true;
        }
    }

    *fieldCount = count;
    if (count == 0)
        return 0;
    // Catches comments that the first test missed because separators such as spaces stood before
    // the '#' or '*'.
    if ((comments && fields[0][0] == '#') || fields[0][0] == '*')
        return 0;
    return 1;
}
