/*
 * Keeps one log file for the process. A start builds a time-stamped run folder, opens the file in
 * it and only then publishes the stream and start time, which all writers share under one lock.
 * Text writes put the elapsed time in front, while other library code borrows the stream through a
 * callback under the same lock. With no stream open, both do nothing.
 */
#include "suite/LogFile.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/MessageBox.h"
#include "suite/LogStream.h"

MIRUVO_API CString NameOfTool;

namespace {

std::mutex g_StartLock;  // one start at a time
std::mutex g_LogLock;    // the stream and the start time
FILE* g_LogStream = nullptr;
DWORD g_LogStart = 0;

bool EndsWithSeparator(const CString& path)
{
    return !path.IsEmpty() && IsPathSeparator(path[path.GetLength() - 1]);
}

// The form the file system gets: a backslash counts as a separator, as in CreateDirectoryTree.
std::string Native(const CString& path)
{
    std::string native = path.Str();
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

bool LogIsOpen()
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    return g_LogStream != nullptr;
}

} // namespace

void LogFilePathCreate(CString* directory, CString toolName, CString* workFolder, CString* runFolder)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString dir = directory ? *directory : CString();
    CString work = workFolder ? *workFolder : CString();
    CString run;
    CreateDirectoryTree(dir);
    if (dir.GetLength() < 2) {
        // The stamp appended below is 20 characters long: 10 for the date, a space, 8 for the time
        // and a slash. The cut therefore takes off a stamp that ends the work folder text; with a
        // shorter text the stamp stands alone.
        if (work.GetLength() >= 20)
            run = work.Left(work.GetLength() - 20);
    } else {
        work.Format(EndsWithSeparator(dir) ? "%sLogfiles" : "%s/Logfiles", dir.GetString());
        if (CreateDirectoryOne(Native(work).c_str()) == DirResult::Failed) {
            CString text;
            text.Format("Cannot create directory \"%s\" to write the logfile.\nLogfile will not be generated!",
                        work.GetString());
            AfxMessageBox(text, MB_OK);
        }
        run.Format("%s/%s ", work.GetString(), toolName.GetString());
    }
    run.AppendFormat("%4d-%02d-%02d %02d-%02d-%02d/", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                     now.wSecond);
    if (workFolder)
        *workFolder = work;
    if (runFolder)
        *runFolder = run;
}

void LogFileStart(bool enable, CString* directory, CString toolName, CString* filePath, CString* runFolder,
                  int* startTime)
{
    if (!enable)
        return;
    // Held for the whole start, so two threads cannot both find no log open. g_LogLock is taken
    // inside it and only briefly, so writers do not wait while a message box is up.
    std::lock_guard<std::mutex> serial(g_StartLock);
    if (LogIsOpen())
        return;

    CString path = filePath ? *filePath : CString();
    CString run;
    LogFilePathCreate(directory, toolName, &path, &run);
    path.Format("%sLogfile.csv", run.GetString());
    FILE* stream = nullptr;
    // Any result but Created leaves the stream null, so a log in a folder that already exists is
    // not overwritten.
    if (CreateDirectoryOne(Native(run).c_str()) == DirResult::Created)
        stream = std::fopen(Native(path).c_str(), "w");
    if (!stream) {
        CString text;
        text.Format("Cannot open logfile\n\"%s\"\nto write the data.\nLogfile will be disabled!", path.GetString());
        AfxMessageBox(text, MB_OK);
    }
    DWORD start = timeGetTime();
    {
        std::lock_guard<std::mutex> lock(g_LogLock);
        g_LogStream = stream;
        g_LogStart = start;
    }
    if (filePath)
        *filePath = path;
    if (runFolder)
        *runFolder = run;
    if (startTime)
        *startTime = static_cast<int>(start);
}

void LogFileStop()
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    if (g_LogStream) {
        std::fclose(g_LogStream);
        g_LogStream = nullptr;
    }
}

void LogFileWrite(CString text, bool extraLineEnd)
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    if (!g_LogStream)
        return;
    if (text.IsEmpty()) {
        std::fputs("\n", g_LogStream);
        return;
    }
    // The unsigned difference stays right when the millisecond counter wraps once; 61005 ms prints
    // as 1:01:005.
    DWORD elapsed = timeGetTime() - g_LogStart;
    std::fprintf(g_LogStream, ";  %d:%02d:%03d  ; ;%s", static_cast<int>(elapsed / 60000),
                 static_cast<int>(elapsed / 1000 % 60), static_cast<int>(elapsed % 1000), text.GetString());
    if (extraLineEnd)
        std::fputs("\n", g_LogStream);
    std::fflush(g_LogStream);
}

// The callback runs with the non-recursive g_LogLock held, so it must not call LogFileWrite or
// LogFileStop, nor close the stream.
bool LogFileUseStream(const std::function<void(FILE*)>& write)
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    if (!g_LogStream)
        return false;
    write(g_LogStream);
    std::fflush(g_LogStream);
    return true;
}
