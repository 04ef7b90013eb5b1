// The sound substitution table: storing, the look-up rules, and SubTable.mvd in both versions,
// whole and damaged.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/instruments/SubstitutionTable.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Starts from SoundSubstitutionInit, so the fields without a parameter keep their defaults:
// category 0, board 255, reserved 0 and suggestion 1, as the expected file bytes further down
// show.
SOUND_SUBSTITUTION Entry(int source, int program, int msb, int lsb, const char* name, int target, int sound)
{
    SOUND_SUBSTITUTION entry;
    SoundSubstitutionInit(&entry);
    entry.SourceInstrument = static_cast<std::int16_t>(source);
    PatchSetValues(&entry.SourcePatch, static_cast<unsigned char>(program), static_cast<unsigned char>(msb),
                   static_cast<unsigned char>(lsb));
    // strncpy adds no terminator to a name that fills the whole count; the last byte then stays as
    // SoundSubstitutionInit left it.
    std::strncpy(entry.SourceName, name, SUBSTITUTION_NAME_SIZE - 1);
    entry.TargetInstrument = static_cast<std::int16_t>(target);
    entry.TargetSound = sound;
    return entry;
}

MIDI_PATCH_TYPE Patch(int program, int msb, int lsb)
{
    MIDI_PATCH_TYPE patch;
    PatchSetValues(&patch, static_cast<unsigned char>(program), static_cast<unsigned char>(msb),
                   static_cast<unsigned char>(lsb));
    return patch;
}

// A file's bytes.
class FileBytes {
public:
    // Four bytes, the lowest first: 3 becomes 03 00 00 00. The shift is done on the unsigned
    // value, so -5 comes out as FB FF FF FF.
    FileBytes& Int(std::int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> shift);
        return *this;
    }
    // Narrow ids are one byte, wide ones two with the low byte first. 600 is 0x258 and becomes 58
    // 02 when wide; -120 becomes 88 when narrow and 88 FF when wide.
    FileBytes& Id(int id, bool wide)
    {
        m_Bytes += static_cast<char>(id & 0xFF);
        if (wide)
            m_Bytes += static_cast<char>(id >> 8 & 0xFF);
        return *this;
    }
    FileBytes& Byte(int value)
    {
        m_Bytes += static_cast<char>(value);
        return *this;
    }
    // One record: source, program, MSB, LSB, name, category, board, target, sound, reserved, flag.
    FileBytes& Record(bool wide, int source, int program, int msb, int lsb, const std::string& name, int category,
                      int board, int target, std::int32_t sound, int reserved = 0, int suggestion = 1)
    {
        // The name follows its length and has no terminator. A narrow record thus takes 17 bytes
        // plus the name, 20 for "One", and a wide one 19 plus the name.
        Id(source, wide).Byte(program).Byte(msb).Byte(lsb).Int(static_cast<std::int32_t>(name.size()));
        m_Bytes += name;
        return Byte(category).Byte(board).Id(target, wide).Int(sound).Byte(reserved).Byte(suggestion);
    }
    const std::string& Str() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

class SubstitutionTableTest : public ::testing::Test {
protected:
    void SetUp() override { SubstitutionTableInit(&m_Table); }
    void TearDown() override { SubstitutionTableFree(&m_Table); }

    // Writes the bytes over the same file each time and reads them into the same table, which is
    // not freed in between, so a read also has to replace what an earlier one left there.
    int ReadBytes(const std::string& bytes)
    {
        const std::string path = m_Folder.File("SubTable.mvd");
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return SubstitutionTableRead(&m_Table, path.c_str());
    }

    SUBSTITUTION_TABLE m_Table;
    TempFolder m_Folder{"subtable"};
    ScriptedMessageBoxes m_Boxes;
    LogCapture m_Log;
};

} // namespace

TEST_F(SubstitutionTableTest, AnEntryGoesIntoTheFirstFreeSlotElseAtTheEnd)
{
    ASSERT_EQ(0, SubstitutionTableAllocate(&m_Table, 3));
    EXPECT_EQ(3, m_Table.Count);
    EXPECT_EQ(0, m_Table.Modified);
    // Slots 0 and 2 are filled directly, which leaves slot 1 as the only free one and Modified at
    // 0, so both the place and the flag checked below come from SubstitutionTableSet.
    m_Table.Entries[0] = Entry(0, 1, 0, 0, "Piano", 3, 7);
    m_Table.Entries[2] = Entry(1, 2, 0, 0, "Organ", 3, 8);
    const SOUND_SUBSTITUTION stored = Entry(2, 5, 8, 0, "Strings", 0, 40);
    ASSERT_EQ(0, SubstitutionTableSet(&m_Table, &stored));
    EXPECT_EQ(3, m_Table.Count);
    EXPECT_STREQ("Strings", m_Table.Entries[1].SourceName);
    EXPECT_EQ(1, m_Table.Modified);
    ASSERT_EQ(0, SubstitutionTableSet(&m_Table, &stored));  // the same source again: a new entry
    EXPECT_EQ(4, m_Table.Count);
    EXPECT_EQ(40, m_Table.Entries[3].TargetSound);
    EXPECT_EQ(1, m_Table.Entries[3].Suggestion);

    int position = -5;
    // Entries 1 and 3 now have the same source; without a target to narrow the search the earlier
    // one is returned.
    EXPECT_EQ(&m_Table.Entries[1], SubstitutionTableFind(&m_Table, 2, &stored.SourcePatch, nullptr, &position));
    EXPECT_EQ(1, position);
}

// A sound substituted again for the same target instrument replaces its entry, which the look-up
// for that target returns; another target instrument gets an entry of its own.
TEST_F(SubstitutionTableTest, StoringForTheSameTargetUpdatesTheEntryInPlace)
{
    const SOUND_SUBSTITUTION first = Entry(1, 4, 0, 0, "E.Piano", 0, 10);
    ASSERT_EQ(0, SubstitutionTableStore(&m_Table, &first));
    SOUND_SUBSTITUTION again = Entry(1, 4, 0, 0, "E.Piano", 0, 22);
    again.Suggestion = 0;
    // Cleared by hand, so that the 1 expected below can come only from the update in place.
    m_Table.Modified = 0;
    ASSERT_EQ(0, SubstitutionTableStore(&m_Table, &again));
    EXPECT_EQ(1, m_Table.Count);
    EXPECT_EQ(1, m_Table.Modified);
    const int target = 0;
    SOUND_SUBSTITUTION* found = SubstitutionTableFind(&m_Table, 1, &first.SourcePatch, &target);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(22, found->TargetSound);
    EXPECT_EQ(0, found->Suggestion);
    const SOUND_SUBSTITUTION other = Entry(1, 4, 0, 0, "E.Piano", 3, 5);
    ASSERT_EQ(0, SubstitutionTableStore(&m_Table, &other));
    EXPECT_EQ(2, m_Table.Count);
    const int second = 3;
    ASSERT_NE(nullptr, SubstitutionTableFind(&m_Table, 1, &first.SourcePatch, &second));
    EXPECT_EQ(5, SubstitutionTableFind(&m_Table, 1, &first.SourcePatch, &second)->TargetSound);
}

TEST_F(SubstitutionTableTest, LookUpRules)
{
    const SOUND_SUBSTITUTION entries[] = {
        Entry(1, 4, 0, 0, "E.Piano", 0, 10),      // 0
        Entry(1, 4, 0, 0, "E.Piano", 3, 11),      // 1 same source, another target
        Entry(-1, 4, 0xFF, 0xFF, "GM EP", 2, 12),  // 2 unset bank
        Entry(-1, 4, 0, 0xFF, "GM EP 2", 2, 13),   // 3 unset LSB
        Entry(600, 4, 0, 0, "User EP", 1, 14),    // 4 a user-defined instrument
    };
    for (const SOUND_SUBSTITUTION& entry : entries)
        ASSERT_EQ(0, SubstitutionTableSet(&m_Table, &entry));

    struct Case {
        int source;
        MIDI_PATCH_TYPE patch;
        bool withTarget;
        int target;
        int expected;
    };
    // Unset bytes in an entry are no wildcards: entries 2 and 3 have source -1, yet program 4 with
    // bank 0, 0 matches neither. 600 + 65536 is 66136, whose low 16 bits are 600, so entry 4 is
    // found; the target 1 + 65536 is cut to 1 in the same way.
    const Case cases[] = {
        {1, Patch(4, 0, 0), false, 0, 0},           // the earliest match
        {1, Patch(4, 0, 0), true, 3, 1},            // only an entry of that target
        {1, Patch(4, 0, 0), true, 2, -1},
        {-1, Patch(4, 0, 0xFF), false, 0, 3},       // 0xFF matches only 0xFF
        {-1, Patch(4, 0xFF, 0xFF), false, 0, 2},
        {-1, Patch(4, 0, 0), false, 0, -1},
        {600 + 65536, Patch(4, 0, 0), false, 0, 4}, // ids compared as 16 bits
        {600, Patch(4, 0, 0), true, 1 + 65536, 4},
        {1, Patch(5, 0, 0), false, 0, -1},
    };
    for (const Case& c : cases) {
        int position = -5;
        const SOUND_SUBSTITUTION* found =
            SubstitutionTableFind(&m_Table, c.source, &c.patch, c.withTarget ? &c.target : nullptr, &position);
        EXPECT_EQ(c.expected, position) << c.source << " " << c.patch.ID;
        EXPECT_EQ(c.expected < 0 ? nullptr : &m_Table.Entries[c.expected], found);
    }
    SUBSTITUTION_TABLE empty;
    SubstitutionTableInit(&empty);
    int position = 3;
    const MIDI_PATCH_TYPE patch = Patch(4, 0, 0);
    EXPECT_EQ(nullptr, SubstitutionTableFind(&empty, 1, &patch, nullptr, &position));
    EXPECT_EQ(-1, position);
}

TEST_F(SubstitutionTableTest, VersionOneByteForByteWhileEveryIdFitsAByte)
{
    const SOUND_SUBSTITUTION entries[] = {
        Entry(0, 1, 87, 64, "Stage Piano", 3, 129),
        Entry(-1, 2, 0xFF, 0xFF, "", -2, 0),
        Entry(-120, 0xFF, 0xFF, 0xFF, "", -120, 0),  // a free slot is written too
    };
    ASSERT_EQ(0, SubstitutionTableAllocate(&m_Table, 3));
    for (int i = 0; i < 3; ++i)
        SoundSubstitutionCopy(&m_Table.Entries[i], &entries[i]);
    m_Table.Entries[0].Category = 2;
    m_Table.Entries[0].Board = 11;
    m_Table.Entries[0].Reserved = 9;
    m_Table.Entries[1].Suggestion = 0;
    // Writing to the entries directly does not set the flag, so it is set here for the successful
    // write to clear.
    m_Table.Modified = 1;
    const std::string path = m_Folder.File("SubTable.mvd");
    ASSERT_EQ(0, SubstitutionTableWrite(&m_Table, path.c_str()));
    EXPECT_EQ(0, m_Table.Modified);

    FileBytes expected;
    expected.Int(1).Int(3)
        .Record(false, 0, 1, 87, 64, "Stage Piano", 2, 11, 3, 129, 9, 1)
        .Record(false, -1, 2, 0xFF, 0xFF, "", 0, 255, -2, 0, 0, 0)
        .Record(false, -120, 0xFF, 0xFF, 0xFF, "", 0, 255, -120, 0, 0, 1);
    EXPECT_EQ(expected.Str(), ReadWholeFile(path));

    SubstitutionTableFree(&m_Table);
    // SubstitutionTableFree has just cleared the flag, so it is set again to show that a read does
    // not touch it.
    m_Table.Modified = 1;
    ASSERT_EQ(0, SubstitutionTableRead(&m_Table, path.c_str()));
    EXPECT_EQ(1, m_Table.Modified);  // reading leaves it
    ASSERT_EQ(3, m_Table.Count);
    EXPECT_EQ(0, m_Table.Entries[0].SourceInstrument);
    EXPECT_EQ(3, m_Table.Entries[0].TargetInstrument);
    // The ID packs the program lowest, then the MSB, then the LSB: 1 is 0x01, 87 is 0x57 and 64 is
    // 0x40.
    EXPECT_EQ(0x405701, m_Table.Entries[0].SourcePatch.ID);
    EXPECT_STREQ("Stage Piano", m_Table.Entries[0].SourceName);
    EXPECT_EQ(9, m_Table.Entries[0].Reserved);
    // One-byte ids are read back signed: the stored FF must become -1 and not 255.
    EXPECT_EQ(-1, m_Table.Entries[1].SourceInstrument);
    EXPECT_EQ(-2, m_Table.Entries[1].TargetInstrument);
    EXPECT_EQ(0, m_Table.Entries[1].Suggestion);
    EXPECT_STREQ("", m_Table.Entries[1].SourceName);
    EXPECT_EQ(-120, m_Table.Entries[2].SourceInstrument);
    EXPECT_EQ(-120, m_Table.Entries[2].TargetInstrument);
}

// Ids of user-defined instruments do not fit a byte: the file becomes version 2 with 16-bit ids,
// and they come back whole.
TEST_F(SubstitutionTableTest, UserInstrumentIdsAreKeptInVersionTwo)
{
    const SOUND_SUBSTITUTION entries[] = {
        Entry(600, 4, 0, 0, "User EP", 1, 14),
        Entry(1, 5, 0, 0, "Strings", 32000, 2),
        Entry(-120, 0xFF, 0xFF, 0xFF, "", -120, 0),
    };
    for (const SOUND_SUBSTITUTION& entry : entries)
        ASSERT_EQ(0, SubstitutionTableSet(&m_Table, &entry));
    const std::string path = m_Folder.File("SubTable.mvd");
    ASSERT_EQ(0, SubstitutionTableWrite(&m_Table, path.c_str()));

    FileBytes expected;
    // Ids that do not fit a byte widen those of the whole file: the last record writes its -120 as
    // two bytes as well.
    expected.Int(2).Int(3)
        .Record(true, 600, 4, 0, 0, "User EP", 0, 255, 1, 14)
        .Record(true, 1, 5, 0, 0, "Strings", 0, 255, 32000, 2)
        .Record(true, -120, 0xFF, 0xFF, 0xFF, "", 0, 255, -120, 0);
    EXPECT_EQ(expected.Str(), ReadWholeFile(path));

    SubstitutionTableFree(&m_Table);
    ASSERT_EQ(0, SubstitutionTableRead(&m_Table, path.c_str()));
    ASSERT_EQ(3, m_Table.Count);
    const MIDI_PATCH_TYPE patch = Patch(4, 0, 0);
    const SOUND_SUBSTITUTION* found = SubstitutionTableFind(&m_Table, 600, &patch);
    // 600 is 0x258; cut to its low byte it would have come back as 88, and this look-up would find
    // nothing.
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(1, found->TargetInstrument);
    EXPECT_EQ(32000, m_Table.Entries[1].TargetInstrument);
    EXPECT_EQ(-120, m_Table.Entries[2].SourceInstrument);
}

TEST_F(SubstitutionTableTest, NamesUpTo47CharactersLongerOnesCut)
{
    const std::string long60(60, 'x');
    const std::string exact47(47, 'y');
    FileBytes file;
    // The stored length is 60, so the reader keeps 47 characters and must still step over the
    // other 13; otherwise the category of the first record would be read from the name and the
    // later records would be out of place.
    file.Int(1).Int(3)
        .Record(false, 0, 1, 0, 0, long60, 1, 2, 3, 4)
        .Record(false, 0, 2, 0, 0, exact47, 1, 2, 3, 5)
        .Record(false, 0, 3, 0, 0, "", 1, 2, 3, 6);
    ASSERT_EQ(0, ReadBytes(file.Str()));
    ASSERT_EQ(3, m_Table.Count);
    EXPECT_EQ(std::string(47, 'x'), m_Table.Entries[0].SourceName);
    EXPECT_EQ(4, m_Table.Entries[0].TargetSound);  // the extra bytes were skipped
    EXPECT_EQ(exact47, m_Table.Entries[1].SourceName);
    EXPECT_EQ(5, m_Table.Entries[1].TargetSound);
    EXPECT_STREQ("", m_Table.Entries[2].SourceName);
    EXPECT_EQ(6, m_Table.Entries[2].TargetSound);
}

TEST_F(SubstitutionTableTest, DamagedFilesKeepTheEntriesReadWhole)
{
    FileBytes two;
    two.Record(false, 0, 1, 0, 0, "One", 1, 2, 3, 4).Record(false, 1, 2, 0, 0, "Two", 1, 2, 3, 5);
    FileBytes negative;
    // The second record is well formed up to its name length of -5, and twelve more bytes follow,
    // more than the nine a narrow record has after its name, so it is the length and not the end
    // of the file that stops the read.
    negative.Record(false, 0, 1, 0, 0, "One", 1, 2, 3, 4).Byte(0).Byte(1).Byte(0).Byte(0).Int(-5).Int(0).Int(0).Int(0);
    struct Case {
        std::string bytes;
        int result;
        int count;
        const char* log;
    };
    // Result 0 is a whole file, 1 a damaged one and 2 a version the reader does not take. Cutting
    // 3 bytes from the two records ends the file inside the second, so the first alone is kept.
    // The count 0x7FFFFFFF with no records behind it must leave an empty table, not one of that
    // size, and a negative count reads as an empty table without a log line. The two header bytes
    // are given with their length because the second is zero and would end the string.
    const std::vector<Case> cases = {
        {FileBytes().Int(1).Int(5).Str() + two.Str(), 1, 2, "2 of 5 records read"},
        {FileBytes().Int(1).Int(2).Str() + two.Str().substr(0, two.Str().size() - 3), 1, 1,
         "the file ends inside record 2"},
        {FileBytes().Int(1).Int(2).Str() + negative.Str(), 1, 1, "record 2 has a negative name length"},
        {FileBytes().Int(1).Int(0x7FFFFFFF).Str(), 1, 0, "0 of 2147483647 records read"},
        {FileBytes().Int(1).Int(2).Str() + two.Str(), 0, 2, nullptr},
        {FileBytes().Int(1).Int(0).Str(), 0, 0, nullptr},
        {FileBytes().Int(1).Int(-4).Str() + two.Str(), 0, 0, nullptr},
        {FileBytes().Int(3).Int(2).Str() + two.Str(), 2, 0, nullptr},
        {FileBytes().Int(1).Str(), 1, 0, "no count"},
        {std::string("\x01\x00", 2), 1, 0, "no header"},
        {std::string(), 1, 0, "no header"},
    };
    for (const Case& c : cases) {
        m_Log.Clear();
        EXPECT_EQ(c.result, ReadBytes(c.bytes)) << c.bytes.size();
        EXPECT_EQ(c.count, m_Table.Count) << c.bytes.size();
        if (c.count == 0) {
            EXPECT_EQ(nullptr, m_Table.Entries);
        } else {
            EXPECT_STREQ("One", m_Table.Entries[0].SourceName);
        }
        // Null means the read must log nothing, which holds for the unknown version as well as for
        // whole files.
        if (c.log) {
            EXPECT_EQ(1u, m_Log.CountContaining(c.log)) << c.log;
        } else {
            EXPECT_EQ(0u, m_Log.Lines().size());
        }
    }
    EXPECT_EQ(1, SubstitutionTableRead(&m_Table, m_Folder.File("missing.mvd").c_str()));
    EXPECT_EQ(0, m_Table.Count);
}

TEST_F(SubstitutionTableTest, AFailedWriteKeepsTheModifiedFlagAndThePreviousFile)
{
    const SOUND_SUBSTITUTION entry = Entry(0, 1, 0, 0, "Piano", 3, 7);
    ASSERT_EQ(0, SubstitutionTableSet(&m_Table, &entry));
    EXPECT_EQ(1, SubstitutionTableWrite(&m_Table, m_Folder.File("missing/SubTable.mvd").c_str()));
    EXPECT_EQ(1, m_Table.Modified);

    const std::string folder = m_Folder.File("SubTable.mvd");  // a folder of that name
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // The path is taken by a folder, so the write cannot put its file there; the folder has to
    // survive the attempt.
    EXPECT_EQ(1, SubstitutionTableWrite(&m_Table, folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(1, m_Table.Modified);

    // The failures must not harm the table: the same entry can still be written elsewhere, and
    // only now is the flag cleared.
    const std::string path = m_Folder.File("Other.mvd");
    ASSERT_EQ(0, SubstitutionTableWrite(&m_Table, path.c_str()));
    EXPECT_EQ(0, m_Table.Modified);
}

TEST_F(SubstitutionTableTest, AllocateGrowAndFree)
{
    EXPECT_EQ(0, SubstitutionTableAllocate(&m_Table, 0));
    EXPECT_EQ(0, m_Table.Count);
    EXPECT_EQ(0, SubstitutionTableGrow(&m_Table, 0));
    EXPECT_EQ(0, m_Table.Modified);
    // Growing adds free slots, and unlike growth by 0 it counts as a change to the table.
    ASSERT_EQ(0, SubstitutionTableGrow(&m_Table, 2));
    EXPECT_EQ(2, m_Table.Count);
    EXPECT_EQ(1, m_Table.Modified);
    // Source -120 marks a free slot; the board 255 and the three unset patch bytes are its other
    // defaults.
    EXPECT_EQ(-120, m_Table.Entries[1].SourceInstrument);
    EXPECT_EQ(255, m_Table.Entries[1].Board);
    EXPECT_EQ(0xFFFFFF, m_Table.Entries[1].SourcePatch.ID);
    SubstitutionTableFree(&m_Table);
    EXPECT_EQ(0, m_Table.Count);
    EXPECT_EQ(0, m_Table.Modified);
    EXPECT_EQ(nullptr, m_Table.Entries);
}
