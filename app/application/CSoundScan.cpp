/*
 * Writes a sound table as C source text while stepping through bank and program keys. After Open,
 * each round is Advance, which writes what precedes a cell and gives the key, then Await, then
 * Reply or TimeOut; m_Awaiting lets only one of these two take the key. The rounds go on until
 * Advance reports Completed or Close ends the scan early. All state is under m_Lock, which is not
 * recursive: Write and CloseLocked expect it to be held, and a public method must not be called
 * from inside another.
 */
#include "app/application/CSoundScan.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/instruments/CInstrument.h"
#include "app/instruments/SoundRecord.h"

namespace {

// The scan file itself, emptied ("w"): a regular file only, so that a FIFO or a device at the path
// neither blocks nor takes the chart.
FILE* OpenScanFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // O_NONBLOCK makes the open of a FIFO without a reader fail at once instead of waiting, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. O_TRUNC is left out because the
    // kind of file is not yet known.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    FILE* file = nullptr;
    // The order matters: the file is emptied only after fstat has shown a regular one, and
    // blocking writes are restored before the stream is made. fdopen with "w" does not truncate by
    // itself.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0 && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, "w");
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; on any failure it
    // has to be closed here.
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

void CSoundScan::FileCloser::operator()(FILE* file) const
{
    std::fclose(file);
}

// The answer can be out of date once the lock is released, so the methods that write test m_File
// again under their own lock.
bool CSoundScan::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_File != nullptr;
}

void CSoundScan::SetStarting(bool on)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Starting = on;
}

bool CSoundScan::IsStarting() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Starting;
}

// Takes no lock itself; the caller must hold m_Lock.
void CSoundScan::Write(const char* format, ...)
{
    if (!m_File)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_File.get(), format, args);
    va_end(args);
    // Each piece reaches the file at once: a scan that stops leaves what it found.
    std::fflush(m_File.get());
}

bool CSoundScan::Open(const char* path)
{
    // Opened outside the lock, so other threads do not wait for the disk, and a failure leaves a
    // running scan untouched.
    std::unique_ptr<FILE, FileCloser> file(OpenScanFile(path));
    if (!file)
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_File = std::move(file);
    m_Path = path;
    // Advance moves the key before handing it out, so the first key sent after this is MSB 111,
    // LSB 1, program 116.
    m_Key = {kStartMSB, kStartLSB, kStartProgram};
    m_Awaiting = false;
    m_Starting = false;
    m_Timer = 0;
    Write("short PatchChartGlobal[%d][%d][%d] =\n{  /* Patch Chart */\n", 128, 128, 128);
    return true;
}

SOUND_SCAN_STEP CSoundScan::Advance(const std::function<CString(int program)>& gmName)
{
    SOUND_SCAN_STEP step;
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_File) {
        step.Completed = true;
        return step;
    }
    // From here until Await, a late reply or timer for the previous key finds nothing to take.
    m_Awaiting = false;
    int msb = m_Key.MSB;
    int lsb = m_Key.LSB + 1;
    int program = m_Key.Program;
    // The key counts like an odometer, LSB fastest, then MSB, then program: 111/127/116 is
    // followed by 112/0/116, and 127/127/116 by 0/0/117. Each carry closes the finished row or
    // block in the file.
    if (lsb < 128) {
        Write(",");
    } else {
        lsb = 0;
        ++msb;
        if (msb < 128) {
            Write("}, /*CC00 %3d*/\n      /*%3d*/ {", msb - 1, msb);
        } else {
            msb = 0;
            Write("}  /*CC00 %3d*/\n   }; /* PC %03d ; %d unassigned  */\n    /*** ***/\n\n", 127, program, m_Unassigned);
            ++program;
            if (program >= 128) {
                Write("\n}\n");
                // The lock is already held, so calling Close here would deadlock.
                CloseLocked();
                step.Completed = true;
                return step;
            }
            // Reset only after the finished block's closing comment has printed the count.
            m_Unassigned = 0;
            // gmName runs with m_Lock held and must not call back into this object.
            CString name = gmName ? gmName(program) : CString("------");
            Write("\n   short PatchChartGlobal%03d[%d][%d] =  \n   {  /* PC = %03d ;  GM Sound \"%s\"  */\n      /*%3d*/ {",
                  program, 128, 128, program, name.GetString(), msb);
        }
    }
    m_Key = {static_cast<BYTE>(msb), static_cast<BYTE>(lsb), static_cast<BYTE>(program)};
    step.Key = m_Key;
    step.RowStart = lsb == 0;
    return step;
}

void CSoundScan::Await(UINT_PTR timer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_File)
        return;
    m_Awaiting = true;
    m_Timer = timer;
}

bool CSoundScan::Reply(CInstrument* arranger, int internalMSB, int internalLSB, bool partHasSound, int definedKey,
                       UINT_PTR* timer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_File || !m_Awaiting)
        return false;  // no scan, or the key was taken already: a late or unasked reply
    const SOUND_SCAN_KEY key = m_Key;
    // Written before partHasSound is looked at, so each reply without a sound adds a line while
    // the key keeps waiting. InternalID joins two 7-bit parts: MSB 3 and LSB 5 give 3 * 128 + 5 =
    // 389.
    Write("\n PC = %3d;   CC00 = %3d;   CC32 = %3d;     InternalID = %5d;     Intern MSB = %02X;    Intern LSB = %02X; ",
          key.Program, key.MSB, key.LSB, internalMSB * 128 + internalLSB, internalMSB, internalLSB);
    if (!partHasSound)
        return false;  // the timer takes the key
    m_Awaiting = false;
    if (timer)
        *timer = m_Timer;
    SOUND_TYPE* found = arranger ? arranger->FindSoundByKey(definedKey, true) : nullptr;
    if (found) {
        const BYTE bytes[3] = {key.MSB, key.LSB, key.Program};
        // Looks up the key that was sent, in the order MSB, LSB, program. The extra line is
        // written only if this finds no sound or one with another Index; a match needs no remark.
        SOUND_TYPE* own = arranger->FindSound(bytes, true);
        if (!own || own->Index != found->Index)
            Write("\n ; %3d ; %3d ; %3d ;; %3d ; %3d ; %3d ; %4d; \"%s\"", key.Program, key.MSB, key.LSB,
                  found->Patch.Program, found->Patch.BankMSB, found->Patch.BankLSB, found->Index, found->Name);
    }
    return true;
}

bool CSoundScan::TimeOut()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_File || !m_Awaiting)
        return false;
    // Cleared under the same lock as the test above, so a reply that arrives now writes nothing
    // and the cell gets one value.
    m_Awaiting = false;
    ++m_Unassigned;
    Write("  -1");
    return true;
}

// Leaves m_Timer, the key and the count alone, so Close can still hand out the timer after Advance
// has ended the file.
void CSoundScan::CloseLocked()
{
    if (!m_File)
        return;
    m_File.reset();
    m_Awaiting = false;
}

bool CSoundScan::Close(UINT_PTR* timer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Filled in even when the result is false, because a timer may outlast the file; it is read
    // before m_Timer is set to 0 below.
    if (timer)
        *timer = m_Timer;
    m_Starting = false;
    m_Timer = 0;
    if (!m_File)
        return false;
    CloseLocked();
    return true;
}

SOUND_SCAN_KEY CSoundScan::GetKey() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Key;
}

int CSoundScan::GetUnassigned() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Unassigned;
}

bool CSoundScan::IsAwaiting() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Awaiting;
}

CString CSoundScan::GetPath() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Path;
}

// The next Advance gives the key after this one; from 127/127/127 it writes the end of the file
// and reports Completed.
void CSoundScan::SetKey(const SOUND_SCAN_KEY& key, int unassigned)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Key = key;
    m_Unassigned = unassigned;
}
