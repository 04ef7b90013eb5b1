// Substitutes: the 24-byte record, the parameter values, the names and the text block.
#include <cstring>

#include "app/instruments/CSubstitute.h"
#include "app/instruments/PartLut.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

class SubstituteTest : public SongTest {
protected:
    std::vector<BYTE> Record(const CSubstitute& s, const int* patch, int state, int mute, int scope)
    {
        std::vector<BYTE> record(SUBSTITUTE_RECORD_SIZE, 0);
        EXPECT_EQ(0, s.BuildRecord(record.data(), patch, state, mute, scope));
        return record;
    }
};

std::string ReadText(const std::function<void(FILE*)>& write)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    write(file);
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

} // namespace

TEST_F(SubstituteTest, ANewSubstituteHasNoFirstNoteAndNoAssignment)
{
    CSubstitute s;
    EXPECT_EQ(-1, s.m_FirstNoteTick);
    EXPECT_EQ(-120, s.m_InstrumentId);
    EXPECT_EQ(-120, s.m_OriginalInstrumentId);
    EXPECT_EQ(PATCH_ID_NONE, s.m_OriginalPatch.ID);
    EXPECT_EQ(-1, s.m_SelectedSound);
    EXPECT_EQ(0xFF, s.GetParameterValue(7));
    s.m_FirstNoteTick = 480;
    s.Reset();
    EXPECT_EQ(480, s.m_FirstNoteTick);  // a reset leaves it
}

TEST_F(SubstituteTest, RecordFieldsSurviveTheirRangeAndTheirNones)
{
    struct Case {
        const char* name;
        int track, subTrack, originalId, assignedId, originalTrack, originalChannel, part, subPart;
    };
    const std::vector<Case> cases = {
        {"nothing assigned", -1, -1, -120, -120, -1, -1, -1, -1},
        {"the largest", 8191, 8191, 8191, 8191, 126, 15, 126, 126},
        {"the smallest", -8192, -8192, -8192, -8192, 0, 0, 0, 0},
        {"a usual one", 5, 2, 1, 1, 5, 9, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSubstitute s;
        s.m_Track = c.track;
        s.m_SubTrack = c.subTrack;
        s.m_OriginalInstrumentId = static_cast<std::int16_t>(c.originalId);
        s.m_InstrumentId = static_cast<std::int16_t>(c.assignedId);
        s.m_OriginalTrack = c.originalTrack;
        s.m_OriginalChannel = c.originalChannel;
        s.m_PartIndex = c.part;
        s.m_SubPart = c.subPart;
        PatchSetValues(&s.m_OriginalPatch, 12, 0xFF, 3);
        PatchDetermineID(&s.m_OriginalPatch);
        const std::vector<BYTE> record = Record(s, nullptr, 0, 0, 1);
        for (BYTE b : std::vector<BYTE>(record.begin() + 9, record.end() - 1))
            EXPECT_LT(b, 0x80);  // every byte but the original patch is a data byte

        CSubstitute read;
        int patch = 0, state = -1, mute = -1, general = -1;
        EXPECT_EQ(0, read.ParseRecord(record.data(), &patch, &state, &mute, &general, &m_App));
        EXPECT_EQ(c.track, read.m_Track);
        EXPECT_EQ(c.subTrack, read.m_SubTrack);
        EXPECT_EQ(c.originalId, read.m_OriginalInstrumentId);
        EXPECT_EQ(c.assignedId, read.m_InstrumentId);
        EXPECT_EQ(c.originalTrack, read.m_OriginalTrack);
        EXPECT_EQ(c.originalChannel, read.m_OriginalChannel);
        EXPECT_EQ(c.part, read.m_PartIndex);
        EXPECT_EQ(c.subPart, read.m_SubPart);
        EXPECT_EQ(s.m_OriginalPatch.ID, read.m_OriginalPatch.ID);
        EXPECT_EQ(0xFFFFFF, patch);
        EXPECT_EQ(0, state);
        EXPECT_EQ(0, mute);
        EXPECT_EQ(1, general);
    }
}

TEST_F(SubstituteTest, TheRecordHoldsItsBytesWhereStoredSongsHaveThem)
{
    CSubstitute s;
    s.m_Track = -1;
    s.m_SubTrack = 1;
    s.m_OriginalInstrumentId = -120;
    PatchSetValues(&s.m_OriginalPatch, 5, 0xFF, 0xFF);
    const int key = 0xFFFF05;  // program 5, both banks unset
    const std::vector<BYTE> record = Record(s, &key, SUBSTITUTE_SOUND_SELECTED, 1, 0);
    EXPECT_EQ((std::vector<BYTE>{0x5E, 0xD7, 0x7F, 0x7F, 0x01, 0x00, 0x05, 0xFF, 0xFF, 0x00, 0x08, 0x7F, 0x7F, 0x7F,
                                 0x08, 0x7F, 0x7F, 0x7F, 0x05, 0x7F, 0x7F, 0x01 | 0x20 | 0x10 | 0x20, 0x00, 0xF7}),
              record);
    CSubstitute read;
    int patch = 0, state = 0, mute = 0, general = 1;
    read.ParseRecord(record.data(), &patch, &state, &mute, &general, &m_App);
    EXPECT_EQ(0xFFFF05, patch);  // unset banks read back unset, the program as it was
    EXPECT_EQ(3, state);         // the state shares its bits with mute and scope
    EXPECT_EQ(1, mute);
    EXPECT_EQ(0, general);

    std::vector<BYTE> other = record;
    other[1] = 0x45;
    read.m_Track = 9;
    EXPECT_EQ(1, read.ParseRecord(other.data(), &patch, nullptr, nullptr, nullptr, &m_App));
    EXPECT_EQ(9, read.m_Track);
}

TEST_F(SubstituteTest, TheAssignedPartsChannelAndDrumFlagTravelInTheRecord)
{
    MakeArranger(m_Ql);
    CSubstitute s;
    s.m_pInstrument = &m_Ql;
    s.m_InstrumentId = INSTRUMENT_QL_4M;
    s.m_PartIndex = 3;
    {
        CPartLutLock lock(m_Ql.m_Parts[3]->GetPartLut());
        m_Ql.m_Parts[3]->GetPartLut()->DrumFlag = 1;
    }
    EXPECT_EQ(0x43, Record(s, nullptr, 0, 0, 1)[22]);

    // Read back into a substitute that plays part 5: its part takes channel and drum flag.
    CSubstitute restored;
    restored.m_pInstrument = &m_Ql;
    restored.m_PartIndex = 5;
    std::vector<BYTE> record = Record(s, nullptr, 0, 0, 1);
    record[22] = 0x4A;
    m_App.m_StartingUp = true;  // no question about the channel
    EXPECT_EQ(0, restored.ParseRecord(record.data(), nullptr, nullptr, nullptr, nullptr, &m_App));
    EXPECT_EQ(10, m_Ql.m_Parts[5]->GetRxChannel());
    EXPECT_EQ(1, m_Ql.m_Parts[5]->GetPartLut()->DrumFlag);
    EXPECT_EQ(3, restored.m_PartIndex);  // the record's own assignment afterwards
}

TEST_F(SubstituteTest, ParameterValuesFollowTheSelectedSound)
{
    CSubstitute s;
    s.m_SelectedSound = 3 << 16 | 2 << 8 | 1;
    EXPECT_TRUE(s.SetParameterValue(0, 5));
    EXPECT_EQ(0 << 16 | 5 << 8 | 1, s.m_SelectedSound);
    EXPECT_EQ(5, s.GetParameterValue(0));
    EXPECT_TRUE(s.SetParameterValue(32, 7));
    EXPECT_EQ(7 << 16 | 5 << 8 | 1, s.m_SelectedSound);
    EXPECT_TRUE(s.SetParameterValue(128, 9));
    EXPECT_EQ(7 << 16 | 5 << 8 | 9, s.m_SelectedSound);
    EXPECT_TRUE(s.SetParameterValue(7, 100));
    EXPECT_EQ(7 << 16 | 5 << 8 | 9, s.m_SelectedSound);
    EXPECT_TRUE(s.SetParameterValue(SUBSTITUTE_ENTRY_SOUND, 10 << 16 | 11 << 8 | 12));
    EXPECT_EQ(std::make_tuple(11, 10, 12),
              std::make_tuple(s.GetParameterValue(0), s.GetParameterValue(32), s.GetParameterValue(128)));
    EXPECT_FALSE(s.SetParameterValue(200, 1));
    EXPECT_FALSE(s.SetParameterValue(-1, 1));

    CSubstitute copy;
    copy.CopyAssignment(&s);
    EXPECT_EQ(s.m_SelectedSound, copy.m_SelectedSound);
    EXPECT_EQ(100, copy.GetParameterValue(7));
    copy.ResetAssignment();
    EXPECT_EQ(0xFF, copy.GetParameterValue(7));
    EXPECT_EQ(-1, copy.m_SelectedSound);
}

TEST_F(SubstituteTest, TheOriginalSoundIsNamedByItsInstrumentOrItsPatch)
{
    MakeArranger(m_Ql);
    CSubstitute s;
    PatchSetValues(&s.m_OriginalPatch, 5, 3, 0xFF);
    s.FormatOriginalSoundName(nullptr, &m_App);
    EXPECT_STREQ("**Unknown**", s.m_OriginalSoundName);
    s.m_OriginalInstrumentId = INSTRUMENT_QL_4M;  // a QL-4m without sound list here
    CString text;
    s.FormatOriginalSoundName(&text, &m_App);
    EXPECT_STREQ("PC = 005, CC00 = 003", text);
    PatchSetValues(&s.m_OriginalPatch, 0xFF, 3, 1);
    s.FormatOriginalSoundName(&text, &m_App);
    EXPECT_STREQ("Invalid Sound", text);
}

TEST_F(SubstituteTest, TheTextBlockNeedsNoInstrumentAndListsControllersInCsvOnly)
{
    CSubstitute s;
    s.m_Track = 2;
    s.m_SubTrack = 0;
    s.m_EventCount = 12;
    s.m_HasNotes = 1;
    s.m_PartIndex = 4;
    s.m_SubPart = 1;
    s.SetParameterValue(7, 100);
    const std::string plain = ReadText([&](FILE* f) { s.WriteText(f, false); });
    EXPECT_EQ(0u, plain.find("  Song:\n    Track: 3             SubTrack: 1\n"));
    EXPECT_NE(std::string::npos, plain.find("Nr Events:    12"));
    EXPECT_NE(std::string::npos, plain.find("Instrument: -120  ( )"));
    EXPECT_NE(std::string::npos, plain.find("Part:        05         SubPart  B        (MIDI Ch: 0)"));
    EXPECT_EQ(std::string::npos, plain.find("Controller"));

    const std::string csv = ReadText([&](FILE* f) { s.WriteText(f, true); });
    EXPECT_EQ(0u, csv.find("  Song:\n   ;Track:;3    ;       ;SubTrack:;1\n"));
    EXPECT_NE(std::string::npos, csv.find(";;Controller;GUI;;168;255;;165;255;"));
    EXPECT_NE(std::string::npos, csv.find(";7;100;"));
    EXPECT_EQ(std::string::npos, csv.find("(sel.)"));  // no instrument: no sounds
}
