/*
 * Checks the value types of the song model: events with their status, two data bytes and optional
 * extended bytes, patches with their controller tables, and the free functions that pack patch
 * numbers. Many tests run a table of inputs through a fresh object and compare its public members.
 * A central theme is who owns the block behind m_DataExtended: copies get their own, lent buffers
 * stay with the lender, and blocks attached from outside are released by the record. A lent
 * pointer must therefore be detached before its record is destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The leak test calls into the sanitizer's runtime, so it is compiled only where the compiler
// announces the address sanitizer.
#define VEXA_TEST_LEAK_CHECK 1
#else
// With 0 the helper that attaches blocks is left out, and its test reports itself as skipped
// rather than passed.
#define VEXA_TEST_LEAK_CHECK 0
#endif

#include "SuiteTestHelpers.h"
#include "platform/base/CList.h"
#include "platform/base/MessageBox.h"
#include "suite/Miruvo.h"

// A note-on (0x9n) with velocity 0 is stored as the note-off 0x8n of the same channel, so 0x93
// becomes 0x83. Velocity 1 and a controller with value 0 stay as they are, and the data bytes are
// kept in each case.
TEST(DataMIDI, SetDataTurnsNoteOnWithoutVelocityIntoNoteOff)
{
    struct Case { unsigned char status, data2, stored; } cases[] = {
        {0x93, 0, 0x83}, {0x93, 1, 0x93}, {0x90, 0, 0x80}, {0xB3, 0, 0xB3}, {0x83, 0, 0x83},
    };
    for (const Case& c : cases) {
        CEventMIDI e;
        e.SetData(c.status, 60, c.data2);
        EXPECT_EQ(e.m_Status, c.stored) << int(c.status) << "/" << int(c.data2);
        EXPECT_EQ(e.m_Data1, 60);
        EXPECT_EQ(e.m_Data2, c.data2);
    }
}

// Counts the status byte plus what follows it: one data byte for 0xC5 and 0xD0, two for the note,
// controller and pitch bend rows. With extended data, 0xF0 and 10 bytes give 11, while 0xFF counts
// its type byte too: 1 + 1 + 3 = 5. Statuses without a known length, such as 0x40, count as 1.
TEST(DataMIDI, LengthOnTheWire)
{
    struct Case { unsigned char status; int extended; int bytes; } cases[] = {
        {0xF8, 0, 1}, {0xC5, 0, 2}, {0xD0, 0, 2}, {0xE0, 0, 3}, {0x9F, 0, 3}, {0xA1, 0, 3}, {0xB2, 0, 3},
        {0xF0, 10, 11}, {0xFF, 3, 5}, {0x40, 0, 1}, {0xF9, 0, 1},
    };
    for (const Case& c : cases) {
        CEventMIDI e;
        e.m_Status = c.status;
        // Rows with 0 leave the record without a block, so the length has to come from the status
        // alone.
        if (c.extended) {
            ASSERT_EQ(e.DataAllocate(c.extended), 0);
        }
        EXPECT_EQ(e.GetNrBytes(), c.bytes) << int(c.status);
    }
}

// The channel is the low nibble of a status below 0xF0, counted from 0. For 0xF0 and 0xFF that
// nibble is part of the message type, so SetChannel must leave it alone and GetChannel answers -1.
TEST(DataMIDI, ChannelOfChannelMessagesOnly)
{
    CEventMIDI e = MakeEvent(0, 0x93, 60, 100);
    EXPECT_EQ(e.GetChannel(), 3);
    e.SetChannel(4);
    EXPECT_EQ(e.m_Status, 0x94);
    e.SetChannel(0x1F);  // only the low nibble counts
    EXPECT_EQ(e.m_Status, 0x9F);

    CEventMIDI meta = MakeEvent(0, 0xFF, 0, 0x51);
    meta.SetChannel(4);
    EXPECT_EQ(meta.m_Status, 0xFF);
    EXPECT_EQ(meta.GetChannel(), -1);
    EXPECT_EQ(MakeEvent(0, 0xF0).GetChannel(), -1);
}

TEST(DataMIDI, GrowingKeepsTheBytesAndZeroesTheNewOnes)
{
    CEventMIDI e = MakeExtended(0, 0xF0, 0, "\x41\x10");
    ASSERT_EQ(e.DataAllocate(4), 0);
    EXPECT_EQ(Extended(e), std::string("\x41\x10\x00\x00", 4));

    // The address is remembered to show that lowering the size does not allocate a new block.
    unsigned char* block = e.m_DataExtended;
    EXPECT_EQ(e.SetSizeDataExtended(1), 0);
    EXPECT_EQ(e.m_DataExtended, block);  // lowering keeps the block
    EXPECT_EQ(e.GetSizeDataExtended(), 1);

    EXPECT_EQ(e.SetSizeDataExtended(3), 0);  // growing again zeroes what lies behind the size
    // The 0x10 that stood at index 1 before the size was lowered must not come back: bytes
    // regained by growing read as zero.
    EXPECT_EQ(Extended(e), std::string("\x41\x00\x00", 3));
}

// The size is held in a short, so 32767 is the largest length. Larger and negative values are
// refused before the record is touched, otherwise 40000 would wrap to a negative size.
TEST(DataMIDI, SizesBeyondTheSizeFieldAreRefused)
{
    CEventMIDI e = MakeExtended(0, 0xF0, 0, "abc");
    EXPECT_EQ(e.DataAllocate(32768), MIDI_DATA_BAD_SIZE);
    EXPECT_EQ(e.SetSizeDataExtended(40000), MIDI_DATA_BAD_SIZE);
    EXPECT_EQ(e.DataAllocate(-1), MIDI_DATA_BAD_SIZE);
    EXPECT_EQ(e.SetSizeDataExtended(-5), MIDI_DATA_BAD_SIZE);
    EXPECT_EQ(Extended(e), "abc");  // nothing changed

    ASSERT_EQ(e.DataAllocate(32767), 0);
    EXPECT_EQ(e.GetSizeDataExtended(), 32767);
    // The wire length is one more than the largest short, so it has to be returned in a wider
    // type.
    EXPECT_EQ(e.GetNrBytes(), 32768);
}

// The setter tells its errors apart: 1 for a negative index, 2 for an index at or behind the size,
// 3 for a size without a buffer. The sign is tested first, which is why an empty record still
// gives 1 for index -1.
TEST(DataMIDI, ExtendedByteAccessReportsItsErrors)
{
    CEventMIDI five = MakeExtended(0, 0xF0, 0, "12345");
    CEventMIDI none;
    struct Case { CEventMIDI* event; int index; int result; } cases[] = {
        {&five, 5, 2}, {&five, -1, 1}, {&five, 4, 0}, {&none, 0, 2}, {&none, -1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.event->SetDataExtended(7, c.index), c.result) << c.index;
    // Of the writes above, only the one at index 4 was accepted, so just the last byte differs.
    EXPECT_EQ(Extended(five), std::string("1234\x07"));

    // A size without buffer (as a caller may leave it) gives 3.
    CEventMIDI broken;
    broken.m_SizeDataExtended = 4;
    EXPECT_EQ(broken.SetDataExtended(1, 2), 3);
    EXPECT_EQ(broken.GetData3Ptr(2), nullptr);

    unsigned char out = 0;
    EXPECT_EQ(five.GetDataExtended(&out, 0), 0);
    EXPECT_EQ(out, '1');
    // The getter reports an index behind the data as 1, where the setter gives 2 for the same
    // index; callers can't share one reading of the codes.
    EXPECT_EQ(five.GetDataExtended(&out, 5), 1);
    EXPECT_EQ(five.GetData3Ptr(-1), nullptr);
    EXPECT_EQ(five.GetData3Ptr(5), nullptr);
    EXPECT_EQ(five.GetData3Ptr(2), five.m_DataExtended + 2);
}

TEST(DataMIDI, AssignmentAndCopyAreDeep)
{
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    std::string sysex("\x41\x10\x42\x12\x40\x00\x7F\x00\x41\x00\x00\x00\xF7", 13);
    CEventMIDI source = MakeExtended(480, 0xF0, 0, sysex);
    source.m_SubChannel = 3;
    source.m_UserData1 = 7;
    source.m_UserData2 = 8;

    CEventMIDI assigned;
    assigned = source;
    CEventMIDI constructed(source);
    for (CEventMIDI* copy : {&assigned, &constructed}) {
        EXPECT_NE(copy->m_DataExtended, source.m_DataExtended);
        EXPECT_EQ(Extended(*copy), sysex);
        EXPECT_EQ(copy->m_Ticks, 480);
        EXPECT_EQ(copy->m_SubChannel, 3);
        EXPECT_EQ(copy->m_UserData1, 7);
        EXPECT_EQ(copy->m_UserData2, 8);
    }
    // Releasing the source first, and later one copy, would damage the remaining records if two of
    // them shared a block.
    source.DataFree();
    EXPECT_EQ(source.m_DataExtended, nullptr);
    EXPECT_EQ(source.m_SizeDataExtended, 0);
    EXPECT_EQ(Extended(assigned), sysex);
    assigned.DataFree();
    assigned.DataFree();  // a second release is harmless
    EXPECT_EQ(Extended(constructed), sysex);

    // Assignment over a record that holds bytes of its own replaces them (no leak), and an
    // event without bytes leaves the target without buffer.
    constructed = MakeEvent(0, 0x90, 60, 1);
    EXPECT_EQ(constructed.m_DataExtended, nullptr);
    EXPECT_EQ(constructed.m_SizeDataExtended, 0);
}

// An assignment that frees the target's block before copying would destroy its own source here.
// Copy, move and the base class operator are each tried, since each could miss the check for the
// same object.
TEST(DataMIDI, SelfAssignmentKeepsTheData)
{
    CEventMIDI e = MakeExtended(5, 0xFF, 0, "marker");
    CEventMIDI& same = e;
    e = same;
    EXPECT_EQ(Extended(e), "marker");
    e = std::move(same);
    EXPECT_EQ(Extended(e), "marker");
    CDataMIDI& data = e;
    const CDataMIDI& alias = e;
    data = alias;
    EXPECT_EQ(Extended(e), "marker");
}

// SetData3Ptr stores the caller's pointer without copying, whereas copying the record or inserting
// it into a track duplicates the bytes. The array here lies on the stack, so a record that still
// pointed to it when destroyed would release memory that never came from the heap.
TEST(DataMIDI, LentBufferStaysItsLendersUntilDetached)
{
    unsigned char slot[8] = {0x41, 0x10, 0x42, 0x12, 0, 0, 0, 0xF7};
    {
        CEventMIDI lent;
        lent.m_Status = 0xF0;
        lent.SetData3Ptr(slot, 8);
        EXPECT_EQ(lent.m_DataExtended, slot);
        EXPECT_EQ(lent.GetNrBytes(), 9);

        CEventMIDI copy = lent;  // a copy owns its own bytes
        EXPECT_NE(copy.m_DataExtended, slot);
        EXPECT_EQ(Extended(copy), Extended(lent));

        CTrackMIDI track;
        lent.m_Ticks = 10;
        ASSERT_EQ(track.InsertEventSorted(&lent), 0);
        slot[0] = 0x7E;  // the slot is reused: the stored event keeps its bytes
        EXPECT_EQ(track.m_EventList.GetHead().m_DataExtended[0], 0x41);

        lent.SetData3Ptr(nullptr, 0);  // the lender takes its bytes back before the record goes
        EXPECT_EQ(lent.m_DataExtended, nullptr);
        EXPECT_EQ(lent.m_SizeDataExtended, 0);

        // A refused length must leave the pointer null too; with the slot attached, this record
        // would release it at the end of the scope.
        CEventMIDI refused;
        refused.SetData3Ptr(slot, 40000);
        EXPECT_EQ(refused.m_DataExtended, nullptr);
    }
    EXPECT_EQ(slot[7], 0xF7);

    // Lending over the record's own bytes neither frees nor copies them: its owner frees them
    // first (here they stay the record's after the detach of the lent view).
    CEventMIDI owner = MakeExtended(0, 0xF0, 0, "owned");
    unsigned char* own = owner.m_DataExtended;
    owner.SetData3Ptr(own, 3);
    EXPECT_EQ(Extended(owner), "own");
    // Setting the full length again shows that the bytes behind the shorter view were kept, and
    // leaves the record with its own block to release.
    owner.SetData3Ptr(own, 5);
    EXPECT_EQ(Extended(owner), "owned");
}

TEST(DataMIDI, AssigningFromARecordThatLendsTheTargetsBytes)
{
    CEventMIDI owner = MakeExtended(0, 0xF0, 0, "owned bytes");
    CEventMIDI borrower;
    borrower.m_Status = 0xF0;
    borrower.SetData3Ptr(owner.GetData3Ptr(0), owner.GetSizeDataExtended());
    owner = borrower;  // the copy is taken before the owner's block goes
    EXPECT_EQ(Extended(owner), "owned bytes");
    // The borrower still holds the address of the block that the assignment released; without this
    // its destructor would release it a second time.
    borrower.SetData3Ptr(nullptr, 0);
}

#if VEXA_TEST_LEAK_CHECK
namespace {

// Attaches a block of the runtime heap by writing the members, as the program may.
void AttachDirectly(CDataMIDI& data, const char* bytes)
{
    // Counts without the closing zero, so "grown" attaches 5 bytes; the text itself must not
    // contain a zero.
    const size_t n = std::strlen(bytes);
    // The block must come from malloc because the record releases it itself, and the sanitizer
    // reports a release that does not match the allocation.
    data.m_DataExtended = static_cast<unsigned char*>(std::malloc(n));
    std::memcpy(data.m_DataExtended, bytes, n);
    data.m_SizeDataExtended = static_cast<short>(n);
}

} // namespace
#endif

// Takes an attached block through the ways a record can lose it: destruction, DataFree, growing,
// assignment, InitData, a size of 0 and removal from a list. A path that drops the pointer without
// releasing it shows up in the leak check at the end.
TEST(DataMIDI, DataAttachedThroughTheMembersIsFreedLikeDataOfTheSetters)
{
#if !VEXA_TEST_LEAK_CHECK
    GTEST_SKIP() << "needs the leak checker of the address sanitizer";
#else
    // The leak checker treats a stale pointer left on the stack as a live reference, so a single
    // lost block could go unnoticed; many rounds make that unlikely.
    for (int i = 0; i < 64; ++i) {
        {
            CEventMIDI destroyed;
            AttachDirectly(destroyed, "destroyed");
        }
        CEventMIDI freed;
        AttachDirectly(freed, "freed");
        freed.DataFree();
        EXPECT_EQ(freed.m_DataExtended, nullptr);

        CEventMIDI grown;
        AttachDirectly(grown, "grown");
        ASSERT_EQ(grown.DataAllocate(8), 0);
        EXPECT_EQ(Extended(grown), std::string("grown\0\0\0", 8));

        CEventMIDI assigned;
        AttachDirectly(assigned, "assigned");
        assigned = MakeExtended(0, 0xFF, 1, "text");
        EXPECT_EQ(Extended(assigned), "text");

        CEventMIDI cleared;
        AttachDirectly(cleared, "cleared");
        cleared.InitData();

        CEventMIDI shortened;
        AttachDirectly(shortened, "shortened");
        // With size 0 and a block still attached, the destructor must decide by the pointer and
        // not by the size.
        EXPECT_EQ(shortened.SetSizeDataExtended(0), 0);  // the block stays with the record

        CTrackMIDI track;
        CEventMIDI stored;
        AttachDirectly(stored, "stored");
        // The list holds a deep copy, so RemoveAll releases the copy's block and the local record
        // releases its own.
        track.m_EventList.AddTail(stored);
        track.m_EventList.RemoveAll();
    }
    // This check returns a nonzero value when it finds leaks and lets the process go on, so the
    // result can be tested like another value.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// Up to three bytes go into status, first and second data byte. From a longer message only the
// status is stored there and the rest becomes extended data: 5 bytes give a status and 4 extended
// bytes, with both data bytes 0. A length below 1 gives 1.
TEST(DataMIDI, SetFromBytesByLength)
{
    const unsigned char bytes[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    struct Case { short length; int result; unsigned char status, data1, data2; int size; } cases[] = {
        {0, 1, 0, 0, 0, 0}, {-3, 1, 0, 0, 0, 0}, {1, 0, 0xF0, 0, 0, 0}, {2, 0, 0xF0, 0x41, 0, 0},
        {3, 0, 0xF0, 0x41, 0x10, 0}, {5, 0, 0xF0, 0, 0, 4},
    };
    for (const Case& c : cases) {
        // The record starts with old contents to show that it is cleared first, even when the
        // length is then refused.
        CEventMIDI e = MakeExtended(0, 0xFF, 1, "old");
        e.m_SubChannel = 5;
        EXPECT_EQ(e.SetFromBytes(bytes, &c.length), c.result) << c.length;
        EXPECT_EQ(e.m_Status, c.status);
        EXPECT_EQ(e.m_Data1, c.data1);
        EXPECT_EQ(e.m_Data2, c.data2);
        EXPECT_EQ(e.m_SubChannel, 0);
        EXPECT_EQ(e.GetSizeDataExtended(), c.size);
    }
    CEventMIDI e;
    short five = 5;
    ASSERT_EQ(e.SetFromBytes(bytes, &five), 0);
    EXPECT_EQ(Extended(e), std::string("\x41\x10\x42\xF7"));
    EXPECT_EQ(e.SetFromBytes(nullptr, &five), 1);
    EXPECT_EQ(e.SetFromBytes(bytes, nullptr), 1);
}

TEST(DataMIDI, InitDataClearsEverything)
{
    CEventMIDI e = MakeExtended(99, 0xF0, 3, "xyz");
    e.m_SubChannel = 2;
    e.SetUserData(4, 5);
    e.InitData();
    EXPECT_EQ(e.m_Status, 0);
    EXPECT_EQ(e.m_Data2, 0);
    EXPECT_EQ(e.m_DataExtended, nullptr);
    EXPECT_EQ(e.m_SizeDataExtended, 0);
    EXPECT_EQ(e.m_SubChannel, 0);
    EXPECT_EQ(e.m_Ticks, 0);
    EXPECT_EQ(e.m_UserData1, 0);
    EXPECT_EQ(e.m_UserData2, 0);
}

// A second value of 0 means "leave it", so SetUserData cannot reset m_UserData2 to 0; InitData
// does that.
TEST(EventMIDI, UserDataSecondValueOnlyWhenNotZero)
{
    CEventMIDI e;
    e.SetUserData(1, 2);
    e.SetUserData(3, 0);
    EXPECT_EQ(e.m_UserData1, 3);
    EXPECT_EQ(e.m_UserData2, 2);
}

TEST(EventMIDI, GetDataGivesADeepCopyAndSkipsNullArguments)
{
    CEventMIDI e = MakeExtended(0, 0xF0, 0, "body");
    e.m_Data1 = 1;
    CDataMIDI data;
    // The 9 is a marker: reading 0 afterwards proves that the argument was written.
    unsigned char status = 0, data2 = 9;
    e.GetData(&data, &status, nullptr, &data2);
    EXPECT_EQ(status, 0xF0);
    EXPECT_EQ(data2, 0);
    EXPECT_EQ(data.m_Data1, 1);
    e.DataFree();
    EXPECT_EQ(Extended(data), "body");
    e.GetData(nullptr, nullptr, nullptr, nullptr);
}

// Program changes and the bank controllers 0 and 32 count as patch selection on channel 0 only;
// the same messages with status 0xC1 or 0xB1 do not.
TEST(EventMIDI, PatchSelect)
{
    struct Case { unsigned char status, data1; bool select; } cases[] = {
        {0xC0, 5, true}, {0xB0, 0, true}, {0xB0, 32, true}, {0xB0, 7, false}, {0xC1, 5, false}, {0xB1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeEvent(0, c.status, c.data1).IsPatchSelect(), c.select) << int(c.status) << "/" << int(c.data1);
    EXPECT_TRUE(MakeEvent(0, 0xEF).IsChannelMessage());
    EXPECT_FALSE(MakeEvent(0, 0xF0).IsChannelMessage());
}

// The octave is the note divided by 12, minus 1: 60 / 12 - 1 = 4, and 127 = 10 * 12 + 7 gives G 9.
// Natural notes have a space where the sharp sign would be, and the lowest octave takes four
// characters plus the closing zero, which the caller's buffer must hold.
TEST(EventMIDI, NoteNames)
{
    struct Case { unsigned char note; const char* name; } cases[] = {
        {60, "C 4"}, {61, "C#4"}, {0, "C -1"}, {127, "G 9"}, {70, "A#4"},
    };
    for (const Case& c : cases) {
        char name[8] = "";
        MakeEvent(0, 0x90, c.note, 1).GetNoteName(name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(EventMIDI, DataSetChecksum)
{
    // Byte 3 is the command 0x12, bytes 4 to 8 the address and data (sum 0x64).
    CEventMIDI e = MakeExtended(0, 0xF0, 0, std::string("\x41\x10\x42\x12\x18\x10\x10\x29\x03\x00\xF7", 11));
    // The argument is the index of the command byte, and summing begins behind it. 0x18 + 0x10 +
    // 0x10 + 0x29 + 0x03 = 100, and 128 - 100 = 28 = 0x1C.
    EXPECT_EQ(e.ComputeCheckSumDT1(3), 0x1C);
    // A sum that is a multiple of 128 gives 0.
    CEventMIDI zero = MakeExtended(0, 0xF0, 0, std::string("\x12\x40\x40\x00\xF7", 5));
    // 0x40 + 0x40 = 128 leaves no remainder; the plain difference would be 128, which does not fit
    // in a 7-bit data byte.
    EXPECT_EQ(zero.ComputeCheckSumDT1(0), 0);
    EXPECT_EQ(CEventMIDI().ComputeCheckSumDT1(3), 0);
    // An index far below zero makes the sum begin at byte 0 instead of reading in front of the
    // block: 265 % 128 = 9, so the result is 119.
    EXPECT_EQ(e.ComputeCheckSumDT1(-100), (128 - (0x41 + 0x10 + 0x42 + 0x12 + 0x64) % 128) % 128);
}

TEST(EventMIDI, BarBeatTick)
{
    CSongPara para;  // 4/4, 120 ticks per quarter
    // A bar has 4 * 120 = 480 ticks. Four full bars, two full beats and 7 ticks lead to bar 5,
    // beat 3, tick 7: bars and beats count from 1, ticks from 0.
    CEventMIDI e = MakeEvent(4 * 480 + 2 * 120 + 7, 0x90);
    int bar = 0, beat = 0;
    unsigned tick = 0;
    EXPECT_EQ(e.GetBarBeatTick(&para, &bar, &beat, &tick), 0);
    EXPECT_EQ(bar, 5);
    EXPECT_EQ(beat, 3);
    EXPECT_EQ(tick, 7u);
}

TEST(EventMIDI, AListNodeOfAShortEventStaysSmall)
{
    // The song model's memory goal rests on these sizes: list links plus the event.
    EXPECT_LE(sizeof(CEventMIDI), 32u);
    // Mirrors a doubly linked node: two 8-byte links and an event of at most 32 bytes make 48. A
    // new member in the event can break this limit.
    struct Node { void* next; void* prev; CEventMIDI data; };
    EXPECT_LE(sizeof(Node), 48u);
}

// 0xFF marks a value as not set, which is possible because MIDI data bytes end at 127. The factor
// starts at 1.0 so that scaling with it changes nothing.
TEST(PatchMIDI, ConstructedWithDefaults)
{
    CPatchMIDI p;
    EXPECT_EQ(p.m_BankMSB, 0xFF);
    EXPECT_EQ(p.m_BankLSB, 0xFF);
    EXPECT_EQ(p.m_Program, 0xFF);
    for (int c = 0; c < PATCH_CONTROLLERS; ++c) {
        bool tracked = c == 7 || c == 10 || c == 11 || (c >= 71 && c <= 78) || c == 91 || c == 93;
        EXPECT_EQ(p.m_Tracked[c], tracked ? 1 : 0) << c;
        EXPECT_EQ(p.m_Parameter[c], 0xFF);
        EXPECT_EQ(p.m_Received[c], 0xFF);
        EXPECT_EQ(p.m_Factor[c], 1.0);
    }
    EXPECT_EQ(p.m_SubIndex, 0);
    EXPECT_EQ(p.m_UseCount, 0);
    EXPECT_EQ(p.m_ShiftedPatch[0], 0);
}

// An argument of 0xFF leaves its field alone, so two partial calls add up: (unset, 3, unset) and
// then (2, unset, 9) give 2, 3 and 9.
TEST(PatchMIDI, SetPatchLeavesUnsetArguments)
{
    CPatchMIDI p;
    p.SetPatch(0xFF, 3, 0xFF);
    EXPECT_EQ(p.m_BankMSB, 0xFF);
    EXPECT_EQ(p.m_BankLSB, 3);
    EXPECT_EQ(p.m_Program, 0xFF);
    p.SetPatch(2, 0xFF, 9);
    unsigned char msb, lsb, program;
    p.GetPatch(&msb, &lsb, &program);
    EXPECT_EQ(msb, 2);
    EXPECT_EQ(lsb, 3);
    EXPECT_EQ(program, 9);

    CPatchMIDI q = p;
    EXPECT_TRUE(q.IsSamePatch(&p));
    q.SetPatch(0xFF, 0xFF, 10);
    EXPECT_FALSE(q.IsSamePatch(&p));

    // The shifted bytes are stored in the order MSB, program, LSB and keep only the low 8 bits: 9
    // << 5 = 288 becomes 32. They are computed by this call from the current patch.
    p.UpdateShiftedPatch();
    EXPECT_EQ(p.m_ShiftedPatch[0], 2 << 5);
    EXPECT_EQ(p.m_ShiftedPatch[1], static_cast<unsigned char>(9 << 5));
    EXPECT_EQ(p.m_ShiftedPatch[2], 3 << 5);
}

// The factor is (value - default) / (reference - default), for controller 7 (50 - 0) / (100 - 0) =
// 0.5. The reference must be set before the value arrives. Untracked controllers and references
// outside 1 to 127 store nothing, and a reference equal to the default keeps 1.0, as the divisor
// would be 0.
TEST(PatchMIDI, ControllerValueAndFactor)
{
    struct Case { unsigned char controller, parameter, value; bool stored; double factor; } cases[] = {
        {7, 100, 50, true, 0.5},          // default 0
        {10, 96, 80, true, 0.5},          // default 64: (80 - 64) / (96 - 64)
        {12, 100, 50, false, 1.0},        // not tracked
        {7, 0, 50, false, 1.0},           // reference out of 1 to 127
        {7, 0xFF, 50, false, 1.0},        // reference not set
        {95, 100, 50, false, 1.0},        // beyond the table
        {10, 64, 80, true, 1.0},          // reference equal to the default: no factor
    };
    for (const Case& c : cases) {
        CPatchMIDI p;
        if (c.controller < PATCH_CONTROLLERS)
            p.SetParameter(&c.parameter, &c.controller);
        p.SetControllerValue(&c.value, &c.controller);
        // The call above had to ignore this number; the checks below would index the member arrays
        // behind their end.
        if (c.controller >= PATCH_CONTROLLERS)
            continue;
        EXPECT_EQ(p.m_Received[c.controller], c.stored ? c.value : 0xFF) << int(c.controller);
        EXPECT_DOUBLE_EQ(p.m_Factor[c.controller], c.factor) << int(c.controller);
    }
    CPatchMIDI p;
    // The 1 in out has to survive, since GetParameter writes nothing for a controller outside the
    // table.
    unsigned char out = 1, n = 120, v = 5;
    p.SetParameter(&v, &n);  // ignored
    p.GetParameter(&out, 120);
    EXPECT_EQ(out, 1);
    p.AddUseCount(3);
    p.AddUseCount(-1);
    EXPECT_EQ(p.GetUseCount(), 2);
}

// The ID holds the LSB in bits 16 to 23, the MSB in bits 8 to 15 and the program in the low byte,
// although the arguments come as program, MSB, LSB. Program 5, MSB 0, LSB 1 thus give 0x010005,
// and a patch that is not set gives 0xFFFFFF.
TEST(PatchFunctions, IdPackingAndBanks)
{
    EXPECT_EQ(PatchDetermineID(5, 0, 1), 0x010005);
    MIDI_PATCH_TYPE patch;
    PatchInit(&patch);
    EXPECT_EQ(patch.ID, 0xFFFFFF);
    EXPECT_EQ(patch.BankMSB, 0xFF);
    patch.ID = 0x010005;
    PatchUnpackID(&patch);
    EXPECT_EQ(patch.BankMSB, 0);
    EXPECT_EQ(patch.BankLSB, 1);
    EXPECT_EQ(patch.Program, 5);
    PatchSetValues(&patch, 7, 121, 2);
    EXPECT_EQ(patch.ID, 2 << 16 | 121 << 8 | 7);
    MIDI_PATCH_TRIPLE triple;
    PatchTripleInit(&triple);
    EXPECT_EQ(PatchDetermineID(&triple), 0xFFFFFF);

    // The upper half carries the ID. The lower half has its own order, from the lowest byte up
    // MSB, LSB, program, so the two halves must not be mixed up.
    std::uint64_t packed = 0x00010005ull << 32 | 0x050100;  // MSB 0, LSB 1, program 5
    MIDI_PATCH_TYPE assigned;
    PatchAssign(&assigned, packed);
    EXPECT_EQ(assigned.BankMSB, 0);
    EXPECT_EQ(assigned.BankLSB, 1);
    EXPECT_EQ(assigned.Program, 5);
    EXPECT_EQ(assigned.ID, 0x010005);
    PatchTripleSet(&triple, packed);
    EXPECT_EQ(triple.Program, 5);

    // MSB 120 is special only together with LSB 0, while the Msb variant accepts it with LSB 1 as
    // well.
    struct Bank { unsigned char msb, lsb; bool special, specialMsb; } banks[] = {
        {111, 3, true, true}, {127, 0, true, true}, {120, 0, true, true}, {120, 1, false, true}, {121, 0, false, false},
    };
    for (const Bank& b : banks) {
        EXPECT_EQ(BankIsSpecial(0, b.msb, b.lsb), b.special) << int(b.msb) << "/" << int(b.lsb);
        EXPECT_EQ(BankIsSpecialMsb(0, b.msb, b.lsb, 0), b.specialMsb) << int(b.msb);
    }
    PatchSetValues(&patch, 0, 127, 0);
    EXPECT_TRUE(PatchHasSpecialBank(&patch));
    // PatchHasSpecialBank is narrower than BankIsSpecial: bank 120/0 is special there but not
    // here, so one cannot replace the other.
    PatchSetValues(&patch, 0, 120, 0);
    EXPECT_FALSE(PatchHasSpecialBank(&patch));
    EXPECT_TRUE(BankIsPerformance(122));
    EXPECT_FALSE(BankIsPerformance(121));
    // These defaults are the zero point of the factor above: 64 for centred controllers such as 10
    // and 78, 0 for volume.
    EXPECT_EQ(PatchControllerDefault(10), 64);
    EXPECT_EQ(PatchControllerDefault(78), 64);
    EXPECT_EQ(PatchControllerDefault(7), 0);
}
