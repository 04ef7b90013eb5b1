/*
 * Records composed SysEx messages in a growable heap array, works out how many steps a job has,
 * builds the bytes of one step and exports the array as text. SysExJobSize turns the record's
 * start, stop and increment bytes into per-position ranges; five values picked from them go to
 * SysExJobBuildMessage, and SysExJobAppend stores finished bytes. Init, clear, append and export
 * hold the record's lock while they touch the entries. The cancel flag and wake event live in a
 * separate control block.
 */
#include "app/instruments/SysExJob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "suite/CEventMIDI.h"
#include "suite/Exporter.h"

// Frees whatever entries points to, so the pointer must be null or a C heap block before the first
// call.
void SysExJobInit(SYSEX_JOB_TYPE* job)
{
    if (!job)
        return;
    std::lock_guard<std::mutex> lock(job->lock);
    job->entryCount = 0;
    std::free(job->entries);
    job->entries = nullptr;
    job->nextToShow = 0;
    for (int i = 0; i < SYSEX_JOB_BYTES; ++i) {
        job->start[i] = 0;
        job->stop[i] = 0;
        job->increment[i] = 1;
    }
    job->messageType = SYSEX_TYPE_WQ_DT1;
    job->addressMode = 0;
}

void SysExJobClear(SYSEX_JOB_TYPE* job)
{
    if (!job)
        return;
    std::lock_guard<std::mutex> lock(job->lock);
    std::free(job->entries);
    job->entries = nullptr;
    job->entryCount = 0;
    job->nextToShow = 0;
}

bool SysExJobAppend(SYSEX_JOB_TYPE* job, const BYTE* bytes, int length)
{
    if (!job || !bytes || length < 0)
        return false;
    std::lock_guard<std::mutex> lock(job->lock);
    // The array is full exactly when the count is a multiple of the block size: at 0 realloc acts
    // as a first allocation, at 25 the room grows to 50.
    if (job->entryCount % SYSEX_JOB_BLOCK == 0) {
        size_t count = static_cast<size_t>(job->entryCount) + SYSEX_JOB_BLOCK;
        auto* grown = static_cast<SYSEX_JOB_ENTRY*>(std::realloc(job->entries, count * sizeof(SYSEX_JOB_ENTRY)));
        // A failed realloc leaves the old block allocated, so it is freed here, and the count and
        // show position go back to 0 with it.
        if (!grown) {
            std::free(job->entries);
            job->entries = nullptr;
            job->entryCount = 0;
            job->nextToShow = 0;
            return false;
        }
        job->entries = grown;
    }
    SYSEX_JOB_ENTRY& entry = job->entries[job->entryCount++];
    entry.length = std::min(length, SYSEX_JOB_ENTRY_SIZE);
    std::memcpy(entry.bytes, bytes, static_cast<size_t>(entry.length));
    return true;
}

void SysExJobCancel(SYSEX_JOB_CONTROL* control)
{
    if (!control)
        return;
    // The flag is set before the event, so a pause that the event ends already finds the cancel.
    control->cancel.store(1);
    control->wake.SetEvent();
}

void SysExJobArm(SYSEX_JOB_CONTROL* control)
{
    if (!control)
        return;
    // An event still set from an earlier cancel would cut short the next job's pauses.
    control->wake.ResetEvent();
    control->cancel.store(0);
}

int SysExJobPercent(std::int64_t progress, std::int64_t steps)
{
    // With 3 steps, a progress of 200 gives 66; the division rounds down.
    return steps > 0 ? static_cast<int>(progress / steps) : 0;
}

bool SysExJobParseField(const char* text, BYTE* value)
{
    if (!text || !value)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    // The prefix is optional, and "0x" with nothing behind it reads as 0.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    unsigned low = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        const char c = *text;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        // Masking at each digit keeps the low byte and prevents overflow on long input: "1FF"
        // gives 0xFF.
        low = (low * 16 + static_cast<unsigned>(d)) & 0xFF;
    }
    while (*text == ' ' || *text == '\t')
        ++text;
    // Anything left after the trailing blanks, as in "12 34", rejects the field and leaves *value
    // untouched.
    if (*text)
        return false;
    *value = static_cast<BYTE>(digits ? low : 0);
    return true;
}

int SysExJobSize(SYSEX_JOB_TYPE* job, std::int64_t* steps, int* first, int* last, int* increment)
{
    if (!job)
        return 1;
    std::int64_t total = 1;
    for (int i = 0; i < SYSEX_JOB_BYTES; ++i) {
        int s = job->start[i];
        int e = job->stop[i];
        int step = job->increment[i];
        // Every mode but 1 counts as single: stop and increment are ignored, not checked, and the
        // total stays 1.
        if (job->addressMode != 1) {
            e = s;
            step = 1;
        } else {
            if (e < s)
                return 1;
            if (step == 0) {
                if (s != e)
                    return 2;
                job->increment[i] = 1;
                step = 1;
            }
            // Counts the values from start that do not pass stop: 0 to 10 by 4 gives 10 / 4 + 1 =
            // 3, namely 0, 4 and 8. An error at a later position leaves *steps unwritten, though
            // the arrays may already hold earlier positions.
            total *= (e - s) / step + 1;
        }
        if (first)
            first[i] = s;
        if (last)
            last[i] = e;
        if (increment)
            increment[i] = step;
    }
    if (steps)
        *steps = total;
    return 0;
}

// *checksumStart is the index of the first address byte, just behind the command byte 0x12 or
// 0x11. The checksum slot is the second byte from the end. Only the type with the 00 00 54 header
// uses p[0], and an unknown type writes nothing.
int SysExJobBuildMessage(int messageType, const int* p, BYTE* bytes, int* checksumStart)
{
    auto b = [&](int i) { return static_cast<BYTE>(p[i] & 0xFF); };
    switch (messageType) {
    case SYSEX_TYPE_GS_DT1: {
        const BYTE m[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, b(1), b(2), b(3), b(4), 0x00, 0xF7};
        std::memcpy(bytes, m, sizeof(m));
        *checksumStart = 5;
        return 11;
    }
    case SYSEX_TYPE_WQ_DT1: {
        const BYTE m[14] = {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, b(0), b(1), b(2), b(3), b(4), 0x00, 0xF7};
        std::memcpy(bytes, m, sizeof(m));
        *checksumStart = 7;
        return 14;
    }
    case SYSEX_TYPE_GS_LONG_ADDRESS: {
        const BYTE m[13] = {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, b(1), b(2), b(3), b(4), 0x00, 0xF7};
        std::memcpy(bytes, m, sizeof(m));
        *checksumStart = 5;
        return 13;
    }
    default:
        return 0;
    }
}

int SysExJobExportCsv(SYSEX_JOB_TYPE* job, const char* path, bool describeSysEx, CInstrumentApplication* app)
{
    auto box = [&](const CString& text) {
        if (app)
            app->ShowMessageBox(text, MB_OK | MB_ICONERROR);
        else
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
    };
    if (!job || !path)
        return 2;
    CEventMIDI event;
    // A trial allocation of the largest entry, released at once, so that a lack of memory shows up
    // before the file is opened.
    if (event.DataAllocate(SYSEX_JOB_ENTRY_SIZE) != 0) {
        box("Not enough memory to save data!");
        return 1;
    }
    event.DataFree();
    AtomicFile file;
    if (!file.Open(path)) {
        CString text;
        text.Format("Cannot open file \"%s\" to save data!", path);
        box(text);
        return 2;
    }
    FILE* stream = file.Stream();
    {
        // Held for the whole loop, because an append may move the array through realloc while
        // entry refers into it.
        std::lock_guard<std::mutex> lock(job->lock);
        for (int i = 0; i < job->entryCount; ++i) {
            const SYSEX_JOB_ENTRY& entry = job->entries[i];
            // Every message the composer builds: 11, 13 and 14 bytes (and 12).
            if (entry.length < 11 || entry.length > 14 || entry.bytes[0] != 0xF0)
                continue;
            // SetFromBytes takes the length through a pointer to short, so it gets a copy and the
            // recorded entry stays unchanged.
            short length = static_cast<short>(entry.length);
            if (event.SetFromBytes(entry.bytes, &length) != 0) {
                box("Not enough memory to save data!");
                return 1;
            }
            ExportEventASCII(&stream, INSTRUMENT_NONE, 10, 10, 13, 13, &event, nullptr, nullptr, nullptr, true, 0, true,
                             false, describeSysEx, false, false, 0);
        }
    }
    // The lock is released by now, so appends need not wait while the file is finished.
    if (!file.Commit()) {
        CString text;
        text.Format("Cannot open file \"%s\" to save data!", path);
        box(text);
        return 2;
    }
    return 0;
}
