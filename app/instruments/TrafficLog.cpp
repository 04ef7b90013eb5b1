/*
 * Opens traffic log files under names not yet in use and formats MIDI messages as
 * separator-delimited text. TrafficLogMessageLine builds a whole entry: SplitElapsed breaks up the
 * time stamp, and TrafficLogColumns adds channel, names and bytes. The formatting functions keep
 * no state and write to no file; the caller passes the text on to the stream.
 */
#include "app/instruments/TrafficLog.h"

#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>

#include "app/instruments/CInstrumentApplication.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "suite/CDataMIDI.h"
#include "suite/MidiNames.h"

FILE* TrafficLogCreate(CInstrumentApplication* app, const CString& fileName, bool ask, CString* path)
{
    if (path)
        path->Empty();
    if (!app)
        return nullptr;
    // The folder text is joined to the file name as it is, so it has to bring its own trailing
    // separator; only the copy used for the directory check loses it. A bare "/" becomes empty
    // there and skips the check.
    CString folder = app->GetLogFolder();
    CString directory = folder;
    if (!directory.IsEmpty() && IsPathSeparator(directory[directory.GetLength() - 1]))
        directory = directory.Left(directory.GetLength() - 1);
    if (!directory.IsEmpty() && !DirectoryExists(directory) && !CreateDirectoryTree(directory)) {
        LogWrite(LogCategory::Files, "Cannot create the log folder \"%s\"", directory.GetString());
        return nullptr;
    }
    CString file = folder + fileName;
    if (ask) {
        CString chosen;
        if (!app->ChooseSaveFile("Select the LogFile to save the MIDI Messages received", "CSV File (*.csv)|*.csv|",
                                 "csv", directory, nullptr, &chosen))
            return nullptr;
        file = chosen;
    }
    // A new file only: never one that exists (or a link placed under its name).
    for (int tries = 0; tries < 1000; ++tries) {
        if (!FileExists(file)) {
            // O_EXCL makes the existence test and the creation one step. A file that appears after
            // FileExists gives EEXIST, and the loop goes on to the next name.
            int fd = ::open(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                FILE* stream = ::fdopen(fd, "w");
                if (!stream) {
                    ::close(fd);
                    return nullptr;
                }
                if (path)
                    *path = file;
                return stream;
            }
            if (errno != EEXIST) {
                LogWrite(LogCategory::Files, "Cannot open the traffic log \"%s\"", file.GetString());
                return nullptr;
            }
        }
        // The underscore lands behind the extension: "in.csv", then "in.csv_", then "in.csv__".
        // After 1000 tries the result is null.
        file += "_";
    }
    return nullptr;
}

namespace {

struct ELAPSED_PARTS {
    int minutes;
    int seconds;
    int milliseconds;
};

// Minutes are not folded into hours: 125250 ms gives 2, 5 and 250, and one hour gives 60 minutes.
ELAPSED_PARTS SplitElapsed(DWORD elapsed)
{
    return {static_cast<int>(elapsed / 60000), static_cast<int>(elapsed / 1000 % 60), static_cast<int>(elapsed % 1000)};
}

} // namespace

DWORD TrafficLogTime(CInstrumentApplication* app)
{
    // The unsigned difference stays right when the millisecond clock wraps past its maximum.
    // Without an application the raw clock value is returned.
    return timeGetTime() - (app ? app->GetStartTime() : 0);
}

void TrafficLogElapsed(CInstrumentApplication* app, int* minutes, int* seconds, int* milliseconds)
{
    ELAPSED_PARTS parts = SplitElapsed(TrafficLogTime(app));
    if (minutes)
        *minutes = parts.minutes;
    if (seconds)
        *seconds = parts.seconds;
    if (milliseconds)
        *milliseconds = parts.milliseconds;
}

CString TrafficLogColumns(const BYTE* bytes, int length, int channelBase, bool hexadecimal, bool blankAfter)
{
    CString text;
    if (!bytes || length <= 0)
        return text;
    BYTE status = bytes[0];
    // Only channel messages carry a channel in the low four bits: 0x93 gives "Ch 3" with base 0
    // and "Ch 4" with base 1.
    if (status >= 0x80 && status < 0xF0)
        text.AppendFormat("Ch %d", (status & 0x0F) + channelBase);
    else
        text += " --";
    char name[64] = {};
    CDataMIDI data;
    data.SetStatus(status);
    data.GetStatusName(name);
    text.AppendFormat("%c%s", TRAFFIC_LOG_SEPARATOR, name);
    char detail[64] = {};
    if (length >= 2) {
        unsigned char data1 = bytes[1];
        // From 0x80 to 0xAF (note off, note on, key pressure) the first data byte is a note
        // number; for 0xB0 to 0xBF it is a controller number.
        if (status >= 0x80 && status <= 0xAF)
            NoteGetName(&data1, detail);
        else if (status >= 0xB0 && status <= 0xBF)
            ControllerGetName(&data1, detail, true);
    }
    // Written even when detail is empty, so that the byte columns start at the same field for
    // every message.
    text.AppendFormat("%c%s", TRAFFIC_LOG_SEPARATOR, detail);
    int n = std::min(length, 256);
    for (int i = 0; i < n; ++i) {
        if (hexadecimal)
            text.AppendFormat(blankAfter ? "%c %02X " : "%c %02X", TRAFFIC_LOG_SEPARATOR, bytes[i]);
        else
            text.AppendFormat(blankAfter ? "%c %03d " : "%c %03d", TRAFFIC_LOG_SEPARATOR, bytes[i]);
    }
    return text;
}

CString TrafficLogMessageLine(TrafficLogMessage kind, const BYTE* bytes, int length, DWORD elapsed, bool hexadecimal)
{
    constexpr char kSep = TRAFFIC_LOG_SEPARATOR;
    ELAPSED_PARTS t = SplitElapsed(elapsed);
    CString line;
    if (kind == TrafficLogMessage::Received) {
        // A received entry spans two lines of the file, the first holding just a separator. The
        // blank flag in "% 02d" takes the sign's place: 5 minutes print as " 5" and 12 as " 12",
        // whereas sent lines print "05" and "12".
        line.Format("\n    %c\n %c% 02d:%02d:%03d %c   %c  <<==  %c ", kSep, kSep, t.minutes, t.seconds, t.milliseconds,
                    kSep, kSep, kSep);
        line += TrafficLogColumns(bytes, length, 0, hexadecimal, false);
    } else {
        line.Format("\n    %c %02d:%02d:%03d%c %c   ==>>   %c", kSep, t.minutes, t.seconds, t.milliseconds, kSep, kSep,
                    kSep);
        // Sent messages count channels from 1 and received ones from 0, so status 0x90 reads "Ch
        // 1" here and "Ch 0" above.
        line += TrafficLogColumns(bytes, length, 1, hexadecimal, kind == TrafficLogMessage::SentLong);
    }
    return line;
}
