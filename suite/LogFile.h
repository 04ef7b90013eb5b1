// The one log file of the process: "Logfiles/<tool> <date> <time>/Logfile.csv" under a directory,
// one timed CSV line per write.
#pragma once

#include <cstring>

#include "platform/base/CString.h"
#include "platform/base/Log.h"
#include "suite/MiruvoApi.h"

// The tool name; written by the program at start-up, read nowhere in the library.
extern MIRUVO_API CString NameOfTool;

// Creates directory (with its parents) and "Logfiles" in it; *workFolder becomes that folder and
// *runFolder "<workFolder>/<tool> YYYY-MM-DD hh-mm-ss/". A directory of fewer than two characters
// makes no folder: the run folder is *workFolder without its last 20 characters and the stamp.
MIRUVO_API void LogFilePathCreate(CString* directory, CString toolName, CString* workFolder, CString* runFolder);
// Opens "<run folder>Logfile.csv" in a new run folder unless a log is open or enable is false.
// *filePath is the work folder in and the file path out; *startTime (when given) gets the start.
MIRUVO_API void LogFileStart(bool enable, CString* directory, CString toolName, CString* filePath, CString* runFolder,
                             int* startTime);
MIRUVO_API void LogFileStop();
// Writes ";  m:ss:mmm  ; ;<text>" (time since the start) and flushes; an empty text writes a bare
// line end. The text carries its own line end; extraLineEnd adds one more.
MIRUVO_API void LogFileWrite(CString text, bool extraLineEnd = false);

// The sink of the one log (platform/base/Log.h) that writes every line into this log file; the
// program installs it with SetLogSink. A text keeps its own line end; one without gets one, so
// that every line of the log stays a line of the file. An empty text is a blank line.
class CLogFileSink : public ILogSink {
public:
    void Write(LogCategory /*category*/, const char* text) override
    {
        size_t length = std::strlen(text);
        LogFileWrite(text, length > 0 && text[length - 1] != '\n');
    }
};
