// The developer's sound scan: which internal sound each bank-select and program-change key selects
// on the arranger, written step by step as a C header with one 128 x 128 table per program.
//
// One step is one key: the user-interface thread writes the cell's separator, sends the key and a
// request, and the key then awaits its answer. Whichever comes first of the arranger's reply
// (with a sound for part 16) and the step timer takes the key: it writes the cell and asks for the
// next step; the other, or a reply that comes late, writes nothing. A reply without a sound only
// writes its line and leaves the key to the timer. The file, the key and the flag are under one
// lock, so a toggle never closes the file under a writer.
//
// The file is written in place and flushed piece by piece: a scan that ends, is toggled off or stops
// with the program leaves the file as far as it came.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrument;

// The key of a step: bank MSB, bank LSB, program, in the order the instruments' sound look-up takes.
struct SOUND_SCAN_KEY {
    BYTE MSB = 0;
    BYTE LSB = 0;
    BYTE Program = 0;
};

// What a step did.
struct SOUND_SCAN_STEP {
    bool Completed = false;  // the last key was done: the file is closed
    bool RowStart = false;   // a new MSB row begins (LSB 0)
    SOUND_SCAN_KEY Key;      // the key to send
};

class CSoundScan {
public:
    static constexpr BYTE kStartMSB = 111;
    static constexpr BYTE kStartLSB = 0;
    static constexpr BYTE kStartProgram = 116;

    // Whether the scan file is open.
    bool IsOpen() const;
    // The toggle asked for a first step that has not run yet.
    void SetStarting(bool on);
    bool IsStarting() const;

    // Creates (or empties) the file and writes its header; the key goes to the start point. False
    // when it cannot be opened as a regular file (nothing changes).
    bool Open(const char* path);
    // Moves the key on and writes what comes before its cell (a separator, a row end, a block end
    // and the next block's head, or the file's end, which closes it). gmName gives the General MIDI
    // name of a program ("------" for none).
    SOUND_SCAN_STEP Advance(const std::function<CString(int program)>& gmName);
    // The step's request went out with its timer: the key awaits its answer.
    void Await(UINT_PTR timer);
    // The arranger's reply (any thread): while the key awaits it, its line; with a sound in part 16
    // (partHasSound) the key is taken: the line of a sound other than the arranger's own list says
    // (found by the part's defined key), the file flushed. True when the reply took the key: then
    // *timer is the step timer to stop and the next step is to be posted.
    bool Reply(CInstrument* arranger, int internalMSB, int internalLSB, bool partHasSound, int definedKey,
               UINT_PTR* timer);
    // The step timer passed: while the key awaits, "  -1" and one more unassigned key of the block.
    // True when the timer took the key (the next step is to be posted).
    bool TimeOut();
    // Ends the scan where it stands: the file stays as written so far. *timer the step timer that
    // may run. False when no scan ran.
    bool Close(UINT_PTR* timer);

    SOUND_SCAN_KEY GetKey() const;
    int GetUnassigned() const;
    bool IsAwaiting() const;
    CString GetPath() const;
    // For tests: the key (and the block's count) a scan continues from.
    void SetKey(const SOUND_SCAN_KEY& key, int unassigned);

private:
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the file; the caller holds the lock.
    void CloseLocked();

    mutable std::mutex m_Lock;
    struct FileCloser {
        void operator()(FILE* file) const;
    };
    std::unique_ptr<FILE, FileCloser> m_File;
    CString m_Path;
    SOUND_SCAN_KEY m_Key;
    int m_Unassigned = 0;
    bool m_Awaiting = false;
    bool m_Starting = false;
    UINT_PTR m_Timer = 0;
};
