// Paths are the file system's bytes (UTF-8) from end to end; these convert where Qt shows a path or
// hands one back. The program's other 8-bit text is Windows-1252 (Text1252.h).
#pragma once

#include <string>
#include <string_view>

#include <QString>

// The path's bytes decoded as UTF-8.
QString PathToQString(std::string_view path);
inline QString PathToQString(const char* path)
{
    return PathToQString(path ? std::string_view(path) : std::string_view());
}
// The path's UTF-8 bytes.
std::string PathFromQString(const QString& path);

// A text of the program for a window that only shows it (a message box): a text that is valid
// UTF-8 and holds characters beyond ASCII holds a path and shows decoded as UTF-8; any other text
// shows as Windows-1252. (Windows-1252 text is practically never valid UTF-8 beyond ASCII.)
QString DisplayText(std::string_view text);
