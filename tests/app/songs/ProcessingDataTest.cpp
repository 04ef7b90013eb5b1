// The processing data kept in saved songs: the substitute record (0xD7) and the part-settings
// record (0x45), stored from a workspace and read back into another; damaged records.
#include <cstring>

#include "app/instruments/PartLut.h"
#include "app/songs/SongsInternal.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

// A controller: an instrument whose id's low byte (0x9B) names no instrument.
constexpr int kController = -101;

int Key(int program, int msb, int lsb)
{
    return program | msb << 8 | lsb << 16;
}

// The SysEx records of a track, as byte vectors (F0 not included).
std::vector<std::vector<BYTE>> Records(const CEditorTrack& track)
{
    std::vector<std::vector<BYTE>> out;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if (e.m_Status == 0xF0 && e.m_DataExtended)
            out.emplace_back(e.m_DataExtended, e.m_DataExtended + e.m_SizeDataExtended);
    }
    return out;
}

void AddRecord(CEditorTrack& track, const std::vector<BYTE>& bytes)
{
    CEventMIDI e;
    e.m_Status = 0xF0;
    ASSERT_EQ(MIDI_DATA_OK, e.DataAllocate(static_cast<int>(bytes.size())));
    std::memcpy(e.m_DataExtended, bytes.data(), bytes.size());
    track.AppendEvent(&e);
}

class ProcessingDataTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        // The controller with parts of its own (no MIDI threads: sub-parts are made directly).
        m_Controller.m_TypeId = kController;
        m_Controller.m_MakerName = "Keys";
        m_Controller.m_ModelName = "Controller 1";
        ASSERT_EQ(0, m_Controller.AllocateParts(16, &m_App));
        for (int i = 0; i < 16; ++i) {
            m_Controller.m_Parts[i]->SetPartLut(&m_Luts[i]);
            PartLutInitDefaults(m_Controller.m_Parts[i]->GetPartLut(), 0, 0, m_Controller.m_Parts[i], false, true, &m_App);
            PartLutAllocSubParts(m_Controller.m_Parts[i]->GetPartLut(), 2);
        }
        m_App.m_Instruments[kController] = &m_Controller;
        m_App.m_Settings.GetInstrumentSettings(kController)->m_Enabled = 1;
    }
    void TearDown() override
    {
        m_App.m_Instruments.erase(kController);
        SongTest::TearDown();
    }

    CSubstitute Substitute(int track, int subTrack, int instrument, int part, int subPart)
    {
        CSubstitute s;
        s.m_Track = track;
        s.m_SubTrack = subTrack;
        s.m_OriginalPatch.Program = static_cast<unsigned char>(10 + track);
        s.m_OriginalPatch.BankMSB = 0xFF;
        s.m_OriginalPatch.BankLSB = 0xFF;
        PatchDetermineID(&s.m_OriginalPatch);
        s.m_OriginalInstrumentId = -2;
        s.m_OriginalTrack = track;
        s.m_OriginalChannel = track;
        s.m_InstrumentId = static_cast<std::int16_t>(instrument);
        s.m_PartIndex = part;
        s.m_SubPart = subPart;
        return s;
    }

    static SUBPART_LUT* Sub(CInstrument& instrument, int part, int subPart)
    {
        return PartLutGetSubPart(instrument.m_Parts[part]->GetPartLut(), subPart);
    }

    static void Define(SUBPART_LUT* sub, int entry, int value)
    {
        const BYTE v = static_cast<BYTE>(value);
        SubPartLutSetValue(sub, entry, nullptr, &v, nullptr);
    }

    PART_LUT m_Luts[16];  // the controller's tables (kept by its input thread in the program)
    CInstrument m_Controller;
};

} // namespace

TEST_F(ProcessingDataTest, SubstituteRecordsKeepNegativeAndUserIds)
{
    const int ids[] = {-1, -2, -120, 500, 20001, 32767, 0, 3};
    for (int id : ids) {
        CSubstitute s = Substitute(31, 2, id, 5, 1);
        s.m_OriginalInstrumentId = static_cast<std::int16_t>(id);
        BYTE record[SUBSTITUTE_RECORD_SIZE] = {};
        const int key = Key(7, 0xFF, 3);
        ASSERT_EQ(0, s.BuildRecord(record, &key, SUBSTITUTE_SOUND_SELECTED, 0, 1));
        EXPECT_EQ(0x5E, record[0]);
        EXPECT_EQ(0xD7, record[1]);
        EXPECT_EQ(0xF7, record[23]);
        for (int i = 2; i < 23; ++i)
            if (i < 6 || i > 8) {  // the original patch is stored as it is (0xFF unset)
                EXPECT_LE(record[i], 0x7F) << id << " byte " << i;
            }
        CSubstitute back;
        int patch = 0, state = 0, mute = 0, general = 0;
        ASSERT_EQ(0, back.ParseRecord(record, &patch, &state, &mute, &general, &m_App));
        EXPECT_EQ(id, back.m_InstrumentId);
        EXPECT_EQ(id, back.m_OriginalInstrumentId);
        EXPECT_EQ(31, back.m_Track);
        EXPECT_EQ(2, back.m_SubTrack);
        EXPECT_EQ(5, back.m_PartIndex);
        EXPECT_EQ(1, back.m_SubPart);
        EXPECT_EQ(Key(7, 0xFF, 3), patch);
        EXPECT_EQ(SUBSTITUTE_SOUND_SELECTED, state);
        // Ids within 14 bits leave byte 9 as it always was.
        if (id > -8192 && id < 8192) {
            EXPECT_EQ(0, record[9]) << id;
        }
    }
    // A record of an older file (byte 9 clear) reads its 14-bit ids as before.
    BYTE old[SUBSTITUTE_RECORD_SIZE] = {0x5E, 0xD7, 1, 0, 0, 0, 5, 0xFF, 0xFF, 0, 0x7E, 0x7F, 0, 0,
                                        0x08, 0x7F, 0, 0, 0, 0, 0, 0x30, 0, 0xF7};
    CSubstitute older;
    int patch = 0, state = 0, mute = 0, general = 0;
    ASSERT_EQ(0, older.ParseRecord(old, &patch, &state, &mute, &general, &m_App));
    EXPECT_EQ(-2, older.m_OriginalInstrumentId);
    EXPECT_EQ(-120, older.m_InstrumentId);
    EXPECT_EQ(1, mute);      // bit 4
    EXPECT_EQ(0, general);   // bit 5
    EXPECT_EQ(0xFFFFFF, patch);
    // -1 as 0x7F 0x7F, -120 as 0x08 0x7F.
    BYTE record[SUBSTITUTE_RECORD_SIZE] = {};
    CSubstitute none = Substitute(0, 0, -120, 0, 0);
    none.m_OriginalInstrumentId = -1;
    none.BuildRecord(record, nullptr, SUBSTITUTE_SOUND_NONE, 0, 1);
    EXPECT_EQ(0x08, record[14]);
    EXPECT_EQ(0x7F, record[15]);
    EXPECT_EQ(0x7F, record[10]);
    EXPECT_EQ(0x7F, record[11]);
}

TEST_F(ProcessingDataTest, ATwoTrackSongIsStoredAndReconstructed)
{
    CEditorSong song(&m_App);
    AddEvents(song.m_Tracks[0], {MakeEvent(0, 0xC0, 10), MakeEvent(0, 0x90, 60, 90)});
    AddEvents(song.m_Tracks[1], {MakeEvent(0, 0xC1, 11), MakeEvent(0, 0x91, 60, 90)});
    song.m_Tracks[1].SetMute(true);
    song.m_Tracks[1].m_SettingsScope = 0;
    song.m_Tracks[0].m_SettingsScope = 0;
    // Track 1 on the arranger's part 0; track 2 on the controller's part 3, sub-part 1; a
    // substitute without an instrument between them; the control track's at the end.
    song.m_Substitutes = {Substitute(0, 0, INSTRUMENT_QL_4M, 0, 0), Substitute(5, 0, -120, -1, -1),
                          Substitute(1, 1, kController, 3, 1)};
    CSubstitute control;
    control.m_Track = SUBSTITUTE_CONTROL_TRACK;
    control.m_InstrumentId = INSTRUMENT_QL_4M;
    song.m_Substitutes.push_back(control);
    ASSERT_EQ(0, m_Ql.InitPartSubParts(m_Ql.m_Parts[0], 1));
    {
        CPartLutLock lock(m_Ql.m_Parts[0]->GetPartLut());
        SUBPART_LUT* sub = Sub(m_Ql, 0, 0);
        SubPartSetDefinedSound(sub, Key(33, 0, 0));
        Define(sub, 7, 100);
        Define(sub, 91, 40);
        Define(sub, 131, 64);  // a further part parameter
    }
    {
        CPartLutLock lock(m_Controller.m_Parts[3]->GetPartLut());
        Define(Sub(m_Controller, 3, 1), 10, 20);
    }

    CEditorTrack data;
    LogCapture log;
    EXPECT_EQ(1, song.SaveProcessingData(&data));  // one substitute could not be stored
    EXPECT_EQ(1, log.CountContaining("Substitute of track 6 (sub-track 1) not stored"));
    const std::vector<std::vector<BYTE>> records = Records(data);
    ASSERT_EQ(4u, records.size());  // two substitutes, each with its part settings
    EXPECT_EQ(0xD7, records[0][1]);
    EXPECT_EQ(0x45, records[1][1]);
    EXPECT_EQ(0xD7, records[2][1]);
    EXPECT_EQ(0x45, records[3][1]);
    // Part settings of the arranger in list order: the sound (0, 32), 7 and 91, then the program
    // (128 as 0) and 131 as 3; 9 + 2 x 6 bytes.
    EXPECT_EQ((std::vector<BYTE>{0x5E, 0x45, 1, 0, 0, 4, 2, 0, 0, 32, 0, 7, 100, 91, 40, 0, 33, 3, 64, 0, 0xF7}),
              records[1]);
    // The sound bytes of the arranger's record: program 33, banks 0, all three set, state 2.
    EXPECT_EQ(33, records[0][18]);
    EXPECT_EQ(0x27, records[0][21]);  // bits 0-2, state 2 << 4 (general settings: bit 5 clear)
    // The controller's record holds the id's low byte.
    EXPECT_EQ(0x9B, records[3][2]);

    // Into a fresh workspace: the substitutes, the track flags and the part settings come back;
    // the controller part's settings reach the controller (its low byte names none).
    {
        CPartLutLock lock(m_Ql.m_Parts[0]->GetPartLut());
        Define(Sub(m_Ql, 0, 0), 7, 1);
    }
    {
        CPartLutLock lock(m_Controller.m_Parts[3]->GetPartLut());
        Define(Sub(m_Controller, 3, 1), 10, 1);
    }
    CEditorSong loaded(&m_App);
    AddEvents(loaded.m_Tracks[0], {MakeEvent(0, 0xC0, 10), MakeEvent(0, 0x90, 60, 90)});
    AddEvents(loaded.m_Tracks[1], {MakeEvent(0, 0xC1, 11), MakeEvent(0, 0x91, 60, 90)});
    const size_t boxes = m_App.BoxTexts().size();
    EXPECT_EQ(0, loaded.ReconstructOriginal(&data));
    EXPECT_EQ(boxes, m_App.BoxTexts().size());
    ASSERT_EQ(2u, loaded.m_Substitutes.size());
    EXPECT_EQ(0, loaded.m_Substitutes[0].m_Track);
    EXPECT_EQ(INSTRUMENT_QL_4M, loaded.m_Substitutes[0].m_InstrumentId);
    EXPECT_EQ(Key(33, 0, 0), loaded.m_Substitutes[0].m_SuggestedSound);
    // The sub-part's own sound comes back as chosen; a sub-part without one chooses nothing.
    EXPECT_EQ(Key(33, 0, 0), loaded.m_Substitutes[0].m_SelectedSound);
    EXPECT_LT(loaded.m_Substitutes[1].m_SelectedSound, 0);
    EXPECT_EQ(100, loaded.m_Substitutes[0].m_Values[7]);
    EXPECT_EQ(64, loaded.m_Substitutes[0].m_Values[131]);
    EXPECT_EQ(1, loaded.m_Substitutes[1].m_Track);
    EXPECT_EQ(1, loaded.m_Substitutes[1].m_SubTrack);
    EXPECT_EQ(kController, loaded.m_Substitutes[1].m_InstrumentId);
    EXPECT_EQ(3, loaded.m_Substitutes[1].m_PartIndex);
    EXPECT_EQ(11, loaded.m_Substitutes[1].m_OriginalPatch.Program);
    EXPECT_TRUE(loaded.m_Tracks[1].IsMuted());
    EXPECT_FALSE(loaded.m_Tracks[0].IsMuted());
    EXPECT_EQ(0, loaded.m_Tracks[1].m_SettingsScope);
    EXPECT_EQ(0, loaded.m_Tracks[0].m_SettingsScope);
    EXPECT_EQ(100, Sub(m_Ql, 0, 0)->DefinedValues[7]);
    EXPECT_EQ(20, Sub(m_Controller, 3, 1)->DefinedValues[10]);
    // Nothing of the controller's record went to the arranger.
    EXPECT_EQ(0xFF, Sub(m_Ql, 0, 0)->DefinedValues[10]);
}

TEST_F(ProcessingDataTest, DamagedPartSettingsChangeNothingOutOfRange)
{
    CEditorSong song(&m_App);
    song.m_Substitutes = {Substitute(0, 0, kController, 2, 0)};
    CEditorTrack data;
    ASSERT_EQ(0, song.SaveProcessingData(&data));
    std::vector<std::vector<BYTE>> records = Records(data);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ((std::vector<BYTE>{0x5E, 0x45, 0x9B, 2, 0, 0, 0, 0, 0xF7}), records[1]);

    SUBPART_LUT before;
    std::memcpy(&before, Sub(m_Controller, 2, 0), sizeof before);
    struct Case {
        const char* what;
        std::vector<BYTE> settings;
        bool stored;
    };
    const Case cases[] = {
        // L 3 (controller number 200, a value above 127), H 2 (42 + 128 = 170 and 127 + 128 = 255
        // lie outside the table).
        {"outside the table", {0x5E, 0x45, 0x9B, 2, 0, 3, 2, 200, 5, 7, 99, 10, 0x80, 42, 9, 127, 9, 0, 0xF7}, true},
        {"sub-part the part lacks", {0x5E, 0x45, 0x9B, 2, 9, 1, 0, 7, 33, 0, 0xF7}, false},
        {"length does not match", {0x5E, 0x45, 0x9B, 2, 0, 4, 0, 7, 33, 0, 0xF7}, false},
        {"part outside", {0x5E, 0x45, 0x9B, 40, 0, 1, 0, 7, 33, 0, 0xF7}, false},
        {"too short", {0x5E, 0x45}, false},
    };
    for (const Case& c : cases) {
        std::memcpy(Sub(m_Controller, 2, 0), &before, sizeof before);
        CEditorTrack damaged;
        AddRecord(damaged, records[0]);
        AddRecord(damaged, c.settings);
        m_App.m_BoxAnswers.push_back(IDOK);
        m_App.m_BoxAnswers.push_back(IDYES);
        CEditorSong loaded(&m_App);
        EXPECT_EQ(0, loaded.ReconstructOriginal(&damaged)) << c.what;
        ASSERT_EQ(1u, loaded.m_Substitutes.size());
        SUBPART_LUT after;
        std::memcpy(&after, Sub(m_Controller, 2, 0), sizeof after);
        if (c.stored) {
            EXPECT_EQ(99, after.DefinedValues[7]) << c.what;
            EXPECT_EQ(99, loaded.m_Substitutes[0].m_Values[7]);
            after.DefinedValues[7] = before.DefinedValues[7];
            after.DefinedFlags[7] = before.DefinedFlags[7];
        }
        // Nothing else of the sub-part changed, and the substitute holds no other value.
        EXPECT_EQ(0, std::memcmp(&before.DefinedValues, &after.DefinedValues, sizeof before.DefinedValues)) << c.what;
        EXPECT_EQ(0, std::memcmp(&before.AdaptFactor, &after.AdaptFactor, sizeof before.AdaptFactor)) << c.what;
        int set = 0;
        for (BYTE v : loaded.m_Substitutes[0].m_Values)
            set += v != 0xFF;
        EXPECT_EQ(c.stored ? 1 : 0, set) << c.what;
    }
    m_App.m_BoxAnswers.clear();

    // A substitute record of the wrong length fails the walk; none at all asks first.
    CEditorTrack shortRecord;
    std::vector<BYTE> cut = records[0];
    cut.pop_back();
    AddRecord(shortRecord, cut);
    AddRecord(shortRecord, records[0]);
    CEditorSong loaded(&m_App);
    EXPECT_EQ(1, loaded.ReconstructOriginal(&shortRecord));
    CEditorTrack empty;
    m_App.m_BoxAnswers.push_back(IDNO);
    EXPECT_EQ(1, loaded.ReconstructOriginal(&empty));
    EXPECT_TRUE(loaded.m_Substitutes.empty());
}
