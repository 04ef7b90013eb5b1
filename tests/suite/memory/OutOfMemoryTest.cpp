// The Standard MIDI File reader when an allocation fails: the reader's own "no memory" result and
// message, never an exception; a read that meets the end of the address space ends with that
// result too; and a chunk length beyond what the source holds allocates nothing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/suite/MidiFileTestHelpers.h"

namespace {

// Allocations through operator new: -1 never fail; n >= 0 fail once n more have succeeded.
std::atomic<long> g_Countdown{-1};
std::atomic<bool> g_KeepFailing{false};  // after the first failure every further one fails too
std::atomic<bool> g_Failed{false};
std::atomic<bool> g_Watching{false};
std::atomic<size_t> g_Largest{0};
// Once the system refused an allocation, every further one fails: the address space is used up.
std::atomic<bool> g_StickyExhaustion{false};
std::atomic<bool> g_Exhausted{false};

bool FailNow(size_t size)
{
    if (g_Exhausted.load(std::memory_order_relaxed))
        return true;
    if (g_Watching.load(std::memory_order_relaxed)) {
        size_t largest = g_Largest.load();
        while (size > largest && !g_Largest.compare_exchange_weak(largest, size)) {
        }
    }
    long n = g_Countdown.load(std::memory_order_relaxed);
    if (n < 0)
        return false;
    if (n > 0) {
        g_Countdown.store(n - 1, std::memory_order_relaxed);
        return false;
    }
    g_Failed = true;
    if (!g_KeepFailing)
        g_Countdown = -1;
    return true;
}

void* Allocate(size_t size)
{
    if (FailNow(size))
        return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (!p && g_StickyExhaustion.load(std::memory_order_relaxed))
        g_Exhausted = true;
    return p;
}

} // namespace

// The address-space limits below make the system's allocations fail: the sanitizer's allocator
// then returns null as the C library's does, instead of ending the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

void* operator new(size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

using Lines = std::vector<std::string>;

const char kNoMemory[] = "MIDI data got lost due to memory problems!";

// Arms the failure for the scope of a call.
class FailingAllocation {
public:
    FailingAllocation(long after, bool keepFailing)
    {
        g_Failed = false;
        g_KeepFailing = keepFailing;
        g_Countdown = after;
    }
    ~FailingAllocation() { g_Countdown = -1; }
    bool Failed() const { return g_Failed; }
};

// Records the largest allocation of its scope.
class LargestAllocation {
public:
    LargestAllocation()
    {
        g_Largest = 0;
        g_Watching = true;
    }
    ~LargestAllocation() { g_Watching = false; }
    size_t Bytes() const { return g_Largest; }
};

// Format 1 with a name, a SysEx in two packets, texts and two tracks that mix channels: the
// reader stores, merges, names and reads again by channel.
Bytes RichFile()
{
    Bytes a = Cat({Meter(),
                   {0x00, 0xFF, 0x03, 0x05, 'F', 'i', 'r', 's', 't'},
                   {0x00, 0xF0, 0x03, 0x41, 0x10, 0x42},
                   {0x00, 0x90, 0x3C, 0x40},
                   {0x00, 0xF7, 0x02, 0x12, 0xF7},
                   {0x10, 0x91, 0x3E, 0x40},
                   {0x10, 0x80, 0x3C, 0x00}});
    Bytes b = Cat({{0x00, 0xFF, 0x01, 0x04, 't', 'e', 'x', 't'},
                   {0x05, 0x92, 0x40, 0x40},
                   {0x00, 0x93, 0x41, 0x40},
                   {0x00, 0xF0, 0x03, 0x5E, 0x01, 0xF7},
                   {0x20, 0x82, 0x40, 0x00}});
    return Cat({Header(1, 3, 96), Track(a), Track(b), Chunk("XTRA", {1, 2, 3})});
}

// The events of each track of a song, as counts.
std::vector<int> EventCounts(const CSongMIDI& song)
{
    std::vector<int> counts;
    for (const CTrackMIDI& track : song.m_Tracks)
        counts.push_back(static_cast<int>(track.m_EventList.GetCount()));
    return counts;
}

// Runs read with every allocation in turn failing (once, or from then on), until one run meets
// no failure; each failing run ends with the reader's result and, when the box itself could be
// shown, the reader's message, unless the reader had a way round the failure (the shared node
// memory of a read falls back to each list's own): then it read the whole song.
template <class Read>
void FailEachAllocation(bool keepFailing, Read read)
{
    std::vector<int> whole;
    {
        CSongMIDI song;
        ASSERT_EQ(read(song), SMF_READ_OK);
        whole = EventCounts(song);
    }
    for (long n = 0;; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << (keepFailing ? " and all after" : ""));
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        int result = 0;
        bool failed = false;
        {
            FailingAllocation failing(n, keepFailing);
            EXPECT_NO_THROW(result = read(song));
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_EQ(result, SMF_READ_OK);
            EXPECT_GT(n, 3);
            break;
        }
        if (result == SMF_READ_OK) {
            EXPECT_EQ(EventCounts(song), whole);
            continue;
        }
        EXPECT_EQ(result, SMF_READ_TRACK_FAILED);
        if (!keepFailing) {
            EXPECT_EQ(boxes.LastText(), kNoMemory);
        }
        if (testing::Test::HasFailure())
            break;
    }
}

TEST(MidiFileMemory, EveryFailedAllocationOfAFileReadGivesTheNoMemoryResult)
{
    SongFile file(RichFile());
    CString base = file.Base();
    for (bool keepFailing : {false, true})
        FailEachAllocation(keepFailing, [&](CSongMIDI& song) {
            return song.Read(&base, SMF_READ_REPAIR_SILENTLY, 0, true, 1);
        });
}

TEST(MidiFileMemory, EveryFailedAllocationOfAMemoryReadGivesTheNoMemoryResult)
{
    const Bytes bytes = RichFile();
    for (bool keepFailing : {false, true})
        FailEachAllocation(keepFailing, [&](CSongMIDI& song) {
            return song.ReadMemory(bytes.data(), bytes.size(), SMF_READ_REPAIR_SILENTLY, 1);
        });
}

TEST(MidiFileMemory, ChunkReadFromAStreamGivesTheNoMemoryResult)
{
    const Bytes chunk = Track(Cat({Meter(), {0x00, 0xFF, 0x03, 0x02, 'N', 'o'}, {0x00, 0x90, 0x3C, 0x40}}));
    for (long n = 0;; ++n) {
        SCOPED_TRACE(n);
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        FILE* stream = fmemopen(const_cast<unsigned char*>(chunk.data()), chunk.size(), "rb");
        ASSERT_NE(stream, nullptr);
        int result = 0;
        bool failed = false;
        {
            FailingAllocation failing(n, false);
            EXPECT_NO_THROW(result = song.ReadTrack(stream, 0, false, false, 1, nullptr));
            failed = failing.Failed();
        }
        std::fclose(stream);
        if (!failed) {
            EXPECT_EQ(result, SMF_TRACK_OK);
            break;
        }
        EXPECT_TRUE(result == SMF_TRACK_NO_MEMORY_SYSEX || result == SMF_TRACK_NO_MEMORY_META) << result;
        EXPECT_EQ(boxes.LastText(), kNoMemory);
        if (HasFailure())
            break;
    }
}

// The address space the process uses now, in bytes (0 when unknown).
size_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return static_cast<size_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
}

// In the child of a death test: a thread that has used nothing of the library yet limits the
// address space to what is in use plus the margin and reads the file; the child ends with 0 when
// the read gave its result (read, or the "no memory" result), 2 for any other result.
[[noreturn]] void ReadWithAddressSpaceMargin(const CString& base, size_t margin)
{
    int result = -1;
    std::thread reader([&] {
        const size_t inUse = AddressSpaceInUse();
        rlimit limit{inUse + margin, inUse + margin};
        if (inUse == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return;
        g_StickyExhaustion = true;
        CString path = base;
        CSongMIDI song;
        result = song.Read(&path, SMF_READ_REPAIR_SILENTLY, 0, false, 1);
    });
    reader.join();
    std::fflush(nullptr);
    ::_exit(result == SMF_READ_OK || result == SMF_READ_TRACK_FAILED ? 0 : 2);
}

// A file of a few megabytes (one long SysEx and some notes) read while the address space ends
// at margins from little (room for the sanitizer's own record of the thread's storage) to more
// than the read needs: every read ends with a result, never with an abort (the per-thread
// callback block that the read's progress reports use is made without memory of its own).
TEST(MidiFileMemory, AReadAtTheEndOfTheAddressSpaceEndsWithAResult)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    constexpr size_t kSysEx = 3u << 20;
    Bytes sysEx{0x00, 0xF0};
    for (int shift = 21; shift >= 0; shift -= 7) {
        const unsigned group = static_cast<unsigned>(kSysEx + 1) >> shift & 0x7F;
        sysEx.push_back(static_cast<unsigned char>(shift > 0 ? group | 0x80 : group));
    }
    sysEx.insert(sysEx.end(), kSysEx, 0x11);
    sysEx.push_back(0xF7);
    Bytes notes;
    for (int i = 0; i < 2000; ++i)
        notes = Cat({notes, {0x01, 0x90, 0x3C, 0x40}, {0x01, 0x80, 0x3C, 0x00}});
    SongFile file(Cat({Header(0, 1, 96), Track(Cat({Meter(), sysEx, notes}))}));
    const CString base = file.Base();
    for (size_t margin = 64u << 10; margin <= (24u << 20); margin += 512u << 10) {
        SCOPED_TRACE(margin);
        EXPECT_EXIT(ReadWithAddressSpaceMargin(base, margin), testing::ExitedWithCode(0), "");
    }
}

// A track chunk that claims 2 GB and holds a note.
const Bytes kClaimingChunk = Cat({Text("MTrk"), Be32(0x7FFFFFF0), {0x00, 0x90, 0x3C, 0x40}});
constexpr size_t kSmall = 4096;

TEST(MidiFileMemory, ChunkLengthBeyondTheSourceAllocatesNothingForIt)
{
    const Bytes bytes = Cat({Header(0, 1, 96), kClaimingChunk});
    const std::string end = "Unexpected end of file in track 1.\nCannot read the file!";
    {
        SCOPED_TRACE("file");
        SongFile file(bytes);
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        LargestAllocation largest;
        EXPECT_EQ(file.Read(song), SMF_READ_TRACK_FAILED);
        EXPECT_LT(largest.Bytes(), kSmall);
        EXPECT_EQ(boxes.LastText(), end);
    }
    {
        SCOPED_TRACE("memory");
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        LargestAllocation largest;
        EXPECT_EQ(song.ReadMemory(bytes.data(), bytes.size(), 0, 1), SMF_READ_TRACK_FAILED);
        EXPECT_LT(largest.Bytes(), kSmall);
        EXPECT_EQ(boxes.LastText(), end);
    }
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "stream in memory");
        FILE* stream = nullptr;
        int ends[2] = {-1, -1};
        if (pipe) {
            ASSERT_EQ(::pipe(ends), 0);
            ASSERT_EQ(::write(ends[1], kClaimingChunk.data(), kClaimingChunk.size()),
                      static_cast<ssize_t>(kClaimingChunk.size()));
            ::close(ends[1]);
            stream = fdopen(ends[0], "rb");
        } else {
            stream = fmemopen(const_cast<unsigned char*>(kClaimingChunk.data()), kClaimingChunk.size(), "rb");
        }
        ASSERT_NE(stream, nullptr);
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        int result;
        size_t bytesAllocated;
        {
            LargestAllocation largest;
            result = song.ReadTrack(stream, 0, false, true, 1, nullptr);
            bytesAllocated = largest.Bytes();
        }
        std::fclose(stream);
        EXPECT_EQ(result, SMF_TRACK_END_OF_FILE);
        EXPECT_LT(bytesAllocated, kSmall);
        EXPECT_EQ(boxes.LastText(), end);
    }
}

} // namespace
