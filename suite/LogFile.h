// The one log file of the process: "Logfiles/<tool> <date> <time>/Logfile.csv" under a directory,
// one timed CSV line per write.
#pragma once

#include "platform/base/CString.h"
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
