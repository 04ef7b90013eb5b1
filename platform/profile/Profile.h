// The public header of platform/profile: the per-user profile that VEXA's settings live in.
//
// The profile is chosen once by a company key and a profile name; its values sit in named
// sections (a section name may hold a backslash, "Settings\Zorvan QL-4m") as text, integers or
// binary blocks. The file is "<folder>/<profile name>.ini", the folder being $VEXA_PROFILE_DIR
// when set (tests), else "$XDG_CONFIG_HOME/<company key>", else "~/.config/<company key>";
// both are read when the key or the name is set.
//
// Every write replaces the file atomically (a temporary file, then a rename), so another process
// reading it sees the old or the new contents, never a part; writers of several processes take
// turns through a lock file beside it and keep each other's values. A write keeps what the file
// holds besides the values written, comments and lines edited by hand included. Reads see what
// another process wrote as soon as its rename is done (outside a CProfileReading scope). All functions may be called from any thread.
//
// A file that is there but cannot be read (no permission, not a regular file, a read error) gives
// the defaults and is never written: every write fails, with a line in the one log (category
// Profile) that says why. A writer waits for the lock file at most ProfileLockWait milliseconds of
// the process clock, then fails.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/profile/ProfileData.h"

// How long a write waits for another process's lock on the profile before it fails.
constexpr DWORD ProfileLockWait = 5000;

// Choose the profile; an empty name (or one holding '/', or "." or "..") leaves no profile chosen,
// so that reads give their defaults and writes fail.
void SetRegistryKey(LPCTSTR company);
void SetProfileName(LPCTSTR profileName);
// The profile file's path; empty while no profile is chosen.
CString GetProfileFilePath();

// The stored integer; a text value that is a whole decimal number counts as well. Any other value,
// or none, gives the default.
int GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
// The stored text (an integer as its decimal text); a binary value, or none, gives the default
// (empty for null).
CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
// The stored binary value; FALSE (and the data empty) when there is none or the value is not binary.
BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, std::vector<BYTE>* data);
// The kind of the stored value: None when absent, Invalid when the file holds a value that could
// not be read as any type.
ProfileType GetProfileValueType(LPCTSTR section, LPCTSTR entry);

// TRUE when the value is in the file (or, inside a batch, queued for it). FALSE when no profile is
// chosen, a name cannot be stored (empty, a line end, blanks at either end; '=' in a value name),
// the file cannot be read or written, or another process holds the lock too long; the file is then
// as it was.
BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

// Reads the file once for the reads of every thread from its construction to its destruction, so
// that a load of many values reads it once; a write in between reads it again. Scopes nest.
class CProfileReading {
public:
    CProfileReading();
    ~CProfileReading();
    CProfileReading(const CProfileReading&) = delete;
    CProfileReading& operator=(const CProfileReading&) = delete;
};

// How many times the file was read since the program started.
unsigned long GetProfileFileReads();

// Collects the writes of every thread from its construction to Commit (or its destruction) into
// one replacement of the file. Batches nest; the outermost one writes.
class CProfileBatch {
public:
    CProfileBatch();
    ~CProfileBatch();
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;

    // The outermost batch: true when the file was written (or nothing was queued); on failure the
    // queued values are dropped and the file is as it was. An inner batch: true.
    bool Commit();

private:
    bool m_Open = true;
};
