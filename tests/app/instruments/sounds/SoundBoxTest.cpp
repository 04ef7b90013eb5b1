// The UserInstruments.mvd record of a user-defined instrument: layout, round trip, damaged records
// and the ids records come back with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutInt(Bytes* bytes, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(static_cast<unsigned char>(u >> shift));
}

void PutText(Bytes* bytes, const std::string& text)
{
    PutInt(bytes, static_cast<std::int32_t>(text.size()));
    bytes->insert(bytes->end(), text.begin(), text.end());
}

// The record of an instrument "Abc" with id 600, flag 1, "Grand" (MSB 0, LSB 8) in list 0 and
// "Kit" (program 16, MSB 127, LSB 0) in the drum list; then trailing entries to skip.
Bytes SmallRecord(int trailing = 0)
{
    Bytes b = {0x58, 0x02, 0x01, 0x00, 0x01};
    PutText(&b, "Abc");
    PutInt(&b, 1);
    b.insert(b.end(), {0, 8});
    PutText(&b, "Grand");
    for (int list = 1; list < 128; ++list)
        PutInt(&b, 0);
    PutInt(&b, 1);
    b.insert(b.end(), {16, 127, 0});
    PutText(&b, "Kit");
    PutInt(&b, trailing);
    for (int i = 0; i < trailing; ++i) {
        b.insert(b.end(), {1, 2});
        PutText(&b, "Dropped");
    }
    return b;
}

Bytes Written(const CSoundBox& box)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_NE(nullptr, stream);
    EXPECT_EQ(0, box.Write(stream));
    std::fclose(stream);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Reads one record; *consumed gets the bytes the reader took.
int ReadRecord(CSoundBox* box, Bytes bytes, long* consumed = nullptr)
{
    if (bytes.empty())
        bytes.push_back(0);  // fmemopen needs a buffer; the record is still empty
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_NE(nullptr, file);
    const int result = box->Read(file);
    if (consumed)
        *consumed = std::ftell(file);
    std::fclose(file);
    return result;
}

class SoundBoxRecord : public ::testing::Test {
protected:
    void SetUp() override { UserInstrumentIdsRestart(1457827200 + 1000); }

    ScriptedMessageBoxes m_Boxes;
    LogCapture m_Log;
};

} // namespace

TEST_F(SoundBoxRecord, LayoutAndRoundTrip)
{
    CSoundBox box;
    ASSERT_EQ(0, ReadRecord(&box, SmallRecord()));
    EXPECT_EQ(600, box.GetId());
    EXPECT_EQ(1, box.m_Flag);
    EXPECT_STREQ("Abc", box.m_Name);
    EXPECT_TRUE(box.m_Path.IsEmpty());
    ASSERT_EQ(1, box.m_Lists[0].GetCount());
    const CPatchINS& grand = box.m_Lists[0].GetHead();
    EXPECT_STREQ("Grand", grand.m_Name);
    EXPECT_EQ(0 | 0 << 8 | 8 << 16, grand.m_Patch.ID);  // program = the list
    const CPatchINS& kit = box.m_Lists[SOUND_BOX_DRUM_LIST].GetHead();
    EXPECT_EQ(16 | 127 << 8, kit.m_Patch.ID);

    EXPECT_EQ(SmallRecord(), Written(box));  // byte for byte, the trailing count 0

    // Back again once the first record is gone: the same id, flag, name and lists.
    const Bytes bytes = Written(box);
    box.Clear();
    CSoundBox again;
    ASSERT_EQ(0, ReadRecord(&again, bytes));
    EXPECT_EQ(600, again.GetId());
    EXPECT_EQ(bytes, Written(again));
}

TEST_F(SoundBoxRecord, TrailingEntriesAreReadAndDropped)
{
    CSoundBox box;
    const Bytes bytes = SmallRecord(2);
    long consumed = 0;
    ASSERT_EQ(0, ReadRecord(&box, bytes, &consumed));
    EXPECT_EQ(static_cast<long>(bytes.size()), consumed);
    EXPECT_EQ(SmallRecord(), Written(box));
}

TEST_F(SoundBoxRecord, RecordsFollowOneAnotherInAFile)
{
    CSoundBox first, second;
    ASSERT_EQ(0, first.LoadInsFile(FixturePath("ins/Studio Synth.ins").c_str(), false));
    ASSERT_EQ(0, second.LoadInsFile(FixturePath("ins/SMALL.INS").c_str(), false));
    second.m_Flag = 1;
    Bytes file = Written(first);
    const Bytes more = Written(second);
    file.insert(file.end(), more.begin(), more.end());
    const int firstId = first.GetId(), secondId = second.GetId();
    first.Clear();
    second.Clear();

    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    CSoundBox a, b;
    ASSERT_EQ(0, a.Read(stream));
    ASSERT_EQ(0, b.Read(stream));
    EXPECT_EQ(EOF, std::fgetc(stream));
    std::fclose(stream);
    EXPECT_EQ(firstId, a.GetId());
    EXPECT_EQ(secondId, b.GetId());
    EXPECT_STREQ("Studio Synth", a.m_Name);
    EXPECT_EQ(0, a.m_Flag);  // each record keeps its own flag
    EXPECT_EQ(1, b.m_Flag);
    EXPECT_EQ(2, a.m_Lists[SOUND_BOX_DRUM_LIST].GetCount());
    EXPECT_STREQ("Grand ", b.m_Lists[4].GetHead().m_Name);
}

// Every cut of a record, and counts and lengths beyond the file, are errors that leave the record
// empty; nothing is read from beyond the file.
TEST_F(SoundBoxRecord, DamagedRecordsAreErrors)
{
    const Bytes whole = SmallRecord(1);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        CSoundBox box;
        ASSERT_EQ(1, ReadRecord(&box, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)))) << cut;
        EXPECT_EQ(SOUND_BOX_EMPTY_ID, box.GetId()) << cut;
        EXPECT_TRUE(box.m_Name.IsEmpty()) << cut;
        EXPECT_EQ(0, box.m_Lists[0].GetCount()) << cut;
    }

    struct Damage {
        size_t offset;  // of the int32 replaced
        std::int32_t value;
        const char* what;
    };
    const Damage damages[] = {
        {5, -1, "negative name length"},
        {5, 0x7FFFFFFF, "name beyond the file"},
        {12, -3, "negative count"},
        {12, 0x10000000, "count beyond the file"},
        {18, 1000, "patch name beyond the file"},
        {18, -1, "negative patch name length"},
    };
    for (const Damage& d : damages) {
        Bytes bytes = SmallRecord();
        for (int i = 0; i < 4; ++i)
            bytes[d.offset + static_cast<size_t>(i)] = static_cast<unsigned char>(static_cast<std::uint32_t>(d.value) >> (8 * i));
        CSoundBox box;
        EXPECT_EQ(1, ReadRecord(&box, bytes)) << d.what;
        EXPECT_EQ(SOUND_BOX_EMPTY_ID, box.GetId()) << d.what;
        EXPECT_EQ(0, box.m_Lists[0].GetCount()) << d.what;
    }
    EXPECT_GT(m_Log.CountContaining("User-defined instrument record damaged"), 0u);
}

// An id that names a built-in instrument, no instrument, or another record alive is replaced by a
// free id of the user range.
TEST_F(SoundBoxRecord, IdsOutsideTheUserRangeOrInUseAreReplaced)
{
    CSoundBox alive;
    alive.SetId(700);
    struct Case {
        int stored;
        bool kept;
    };
    const Case cases[] = {{600, true}, {500, true}, {32767, true}, {3, false}, {-1, false},
                          {-120, false}, {499, false}, {-32768, false}, {700, false}};
    for (const Case& c : cases) {
        Bytes bytes = SmallRecord();
        bytes[0] = static_cast<unsigned char>(c.stored & 0xFF);
        bytes[1] = static_cast<unsigned char>(c.stored >> 8 & 0xFF);
        CSoundBox box;
        ASSERT_EQ(0, ReadRecord(&box, bytes)) << c.stored;
        EXPECT_TRUE(IsUserInstrumentId(box.GetId())) << c.stored;
        if (c.kept)
            EXPECT_EQ(c.stored, box.GetId());
        else
            EXPECT_NE(c.stored, box.GetId());
        EXPECT_NE(700, box.GetId());
    }
    EXPECT_GT(m_Log.CountContaining("id 3 taken"), 0u);
}

TEST_F(SoundBoxRecord, TheFlagByteReadsAsOneOrZero)
{
    for (const auto& [stored, flag] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{7, 0}}) {
        Bytes bytes = SmallRecord();
        bytes[4] = static_cast<unsigned char>(stored);
        CSoundBox box;
        ASSERT_EQ(0, ReadRecord(&box, bytes));
        EXPECT_EQ(flag, box.m_Flag) << stored;
    }
}

TEST_F(SoundBoxRecord, CopyAndClear)
{
    CSoundBox source;
    ASSERT_EQ(0, source.LoadInsFile(FixturePath("ins/Studio Synth.ins").c_str(), false));
    source.m_Flag = 1;
    CSoundBox copy;
    copy.Copy(source);
    EXPECT_EQ(source.GetId(), copy.GetId());
    EXPECT_STREQ("Studio Synth", copy.m_Name);
    EXPECT_EQ(source.m_Path, copy.m_Path);
    EXPECT_EQ(0, copy.m_Flag);  // not copied
    EXPECT_EQ(2, copy.m_Lists[0].GetCount());
    copy.Copy(source);  // appends
    EXPECT_EQ(4, copy.m_Lists[0].GetCount());

    const int id = source.GetId();
    source.Clear();
    EXPECT_EQ(SOUND_BOX_EMPTY_ID, source.GetId());
    EXPECT_EQ(1, source.m_Flag);  // kept
    EXPECT_TRUE(source.m_Path.IsEmpty());
    EXPECT_TRUE(UserInstrumentIdInUse(id));  // the copy still has it
    copy.Clear();
    EXPECT_FALSE(UserInstrumentIdInUse(id));
}
