// The track dialogs' values and choices without their windows: the free track and part of a new
// track, the parts offered (at most 16), the result codes, the track editor's proposal of an empty
// song track, and the recording settings with every click channel and note.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/application/TrackDialogs.h"
#include "app/songs/CEditorSong.h"
#include "platform/base/MessageBox.h"
#include "tests/app/application/AppTestSupport.h"

namespace {

class TrackDialogsTest : public AppTest {
protected:
    void SetUp() override
    {
        m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
        CInstrument* ql = m_App.FindInstrument(INSTRUMENT_QL_4M);
        ASSERT_NE(nullptr, ql);
        ql->m_TypeId = INSTRUMENT_QL_4M;
        ql->m_MakerName = "Zorvan";
        ql->m_ModelName = "QL-4m";
        ql->m_PartCount = 24;
        ql->m_GroupLabels[4] = "Part";
    }
    // A track bound to a part of the QL-4m.
    void Bind(int track, int part)
    {
        m_Song.m_Tracks[track].m_InstrumentId = INSTRUMENT_QL_4M;
        m_Song.m_Tracks[track].m_PartIndex = part;
    }

    CEditorSong m_Song;
};

} // namespace

TEST_F(TrackDialogsTest, kTrackDialogs)
{
    // A new track: the first free track and the first free part; an empty name gives "Track %d".
    Bind(0, 0);
    Bind(1, 1);
    TRACK_ADD_VALUES add = InitTrackAdd(&m_App, &m_Song);
    EXPECT_FALSE(add.Failed);
    EXPECT_EQ(2, add.Track);
    EXPECT_EQ("Track 3", std::string(add.Name));
    EXPECT_EQ(INSTRUMENT_QL_4M, add.InstrumentId);
    EXPECT_EQ(2, add.Part);
    add.Name.Empty();
    add.Track = 4;
    CString name;
    int id = 0, part = 0, track = 0;
    EXPECT_EQ(0, TrackAddResult(add, &name, &id, &part, &track, nullptr));
    EXPECT_EQ("Track 5", std::string(name));

    // 24 parts: the first 16 offered, without the used ones (the own part listed as well).
    std::vector<TRACK_CHOICE> parts = TrackPartChoices(&m_Song, m_App.FindInstrument(INSTRUMENT_QL_4M), -1);
    ASSERT_EQ(14u, parts.size());
    EXPECT_EQ("Part 03", std::string(parts.front().Text));
    EXPECT_EQ("Part 16", std::string(parts.back().Text));
    EXPECT_EQ(16u, TrackPartChoices(&m_Song, m_App.FindInstrument(INSTRUMENT_QL_4M), -1, 0).size() + 1);
    EXPECT_EQ(16u, TrackPartChoices(nullptr, m_App.FindInstrument(INSTRUMENT_QL_4M), -1).size());

    // Every track used: no track, result 3; every part used: the message and the failure.
    for (int t = 0; t < SONG_TRACKS; ++t)
        Bind(t, t % 24);
    add = InitTrackAdd(&m_App, &m_Song);
    EXPECT_TRUE(add.Failed);
    EXPECT_EQ(-1, add.Track);
    EXPECT_EQ(1, TrackAddResult(add, nullptr, &id, &part, &track, nullptr));
    add.InstrumentId = INSTRUMENT_QL_4M;
    add.Part = 0;
    EXPECT_EQ(3, TrackAddResult(add, nullptr, &id, &part, &track, nullptr));
    EXPECT_EQ(0, TrackAddResult(add, nullptr, &id, &part, nullptr, nullptr));
    EXPECT_NE(std::string::npos, m_World.Boxes().LastText().find("Not possible to add a further track"));

    // The editor's results: instrument, part, sound missing in this order.
    TRACK_EDITOR_VALUES editor;
    int sound = 0, save = 0;
    EXPECT_EQ(1, TrackEditorResult(editor, &id, &part, &track, &sound, &save));
    editor.InstrumentId = INSTRUMENT_QL_4M;
    EXPECT_EQ(2, TrackEditorResult(editor, &id, &part, &track, &sound, &save));
    editor.Part = 3;
    EXPECT_EQ(3, TrackEditorResult(editor, &id, &part, &track, &sound, &save));
    EXPECT_EQ(0, TrackEditorResult(editor, &id, &part, &track, nullptr, &save));
    EXPECT_EQ(1, save);
}

TEST_F(TrackDialogsTest, TheEditorProposesAnEmptyTrackAndKeepsTheRecordsPart)
{
    Bind(0, 0);
    Bind(1, 1);
    CEventMIDI note;
    note.m_Status = 0x90;
    note.m_Data1 = 60;
    note.m_Data2 = 90;
    m_Song.m_Tracks[0].InsertEventReverse(&note, false);
    m_Song.m_Tracks[1].InsertEventReverse(&note, false);
    CSubstitute record;
    record.m_Track = 0;
    record.m_SubTrack = 0;
    record.m_InstrumentId = INSTRUMENT_QL_4M;
    record.m_PartIndex = 0;
    // A sub-track (mode 0): its own part stays offered and chosen.
    TRACK_EDITOR_VALUES sound = InitTrackEditor(&m_App, &m_Song, record, false, 0);
    EXPECT_FALSE(sound.Failed);
    CInstrument* ql = m_App.FindInstrument(INSTRUMENT_QL_4M);
    EXPECT_EQ(0, TrackEditorFreePart(sound, &m_Song, ql));
    std::vector<TRACK_CHOICE> parts = TrackEditorPartChoices(sound, &m_Song, ql);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(0, parts.front().Data);
    // A track to a song track (mode 1): the first empty track is proposed; the parts of other
    // tracks are not offered.
    TRACK_EDITOR_VALUES target = InitTrackEditor(&m_App, &m_Song, record, true, 1);
    EXPECT_EQ(2, target.TargetTrack);
    EXPECT_EQ(30u, TrackEditorTargetChoices(&m_Song).size());
    EXPECT_EQ("Track 03", std::string(TrackEditorTargetChoices(&m_Song).front().Text));
    parts = TrackEditorPartChoices(target, &m_Song, ql);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(2, parts.front().Data);
    CString chosen, original;
    TrackEditorSoundTexts(&target, &m_App, &chosen, &original);
    EXPECT_EQ("-- unknown --", std::string(chosen));
    EXPECT_EQ("-----", std::string(original));

    // A track's instrument (the Track View's "Assign Instrument ..."): the track stays where it is
    // and keeps its own part, which is offered first; another track's part is not offered.
    CSubstitute whole;
    whole.m_Track = 1;
    whole.m_InstrumentId = INSTRUMENT_QL_4M;
    whole.m_PartIndex = 1;
    TRACK_EDITOR_VALUES instrument = InitTrackEditor(&m_App, &m_Song, whole, true, TRACK_EDITOR_MODE_INSTRUMENT);
    EXPECT_FALSE(instrument.Failed);
    EXPECT_EQ(1, instrument.TargetTrack);
    const std::vector<TRACK_CHOICE> own = TrackEditorTargetChoices(instrument, &m_Song);
    ASSERT_EQ(1u, own.size());
    EXPECT_EQ("Track 02", std::string(own.front().Text));
    EXPECT_EQ(1, TrackEditorFreePart(instrument, &m_Song, ql));
    parts = TrackEditorPartChoices(instrument, &m_Song, ql);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(1, parts.front().Data);
    EXPECT_TRUE(std::none_of(parts.begin(), parts.end(), [](const TRACK_CHOICE& c) { return c.Data == 0; }));
}

TEST_F(TrackDialogsTest, TheRecordDialogOffersEveryClickChannelAndNote)
{
    const std::vector<TRACK_CHOICE> channels = TrackRecordChannelChoices();
    ASSERT_EQ(16u, channels.size());
    EXPECT_EQ("16", std::string(channels.back().Text));
    EXPECT_EQ(15, channels.back().Data);
    const std::vector<TRACK_CHOICE> notes = TrackRecordNoteChoices();
    ASSERT_EQ(128u, notes.size());
    EXPECT_EQ(127, notes.back().Data);
    EXPECT_FALSE(std::string(notes.back().Text).empty());
    const std::vector<TRACK_CHOICE> resolutions = TrackRecordResolutionChoices();
    ASSERT_EQ(3u, resolutions.size());
    EXPECT_EQ("1/16 Note", std::string(resolutions.back().Text));
    // A click instrument the list does not offer: the play instrument.
    m_App.m_RecordingSettings.ClickInstrumentId = -120;
    RECORD_TARGET request;
    request.PlayInstrumentId = INSTRUMENT_QL_4M;
    TRACK_RECORD_VALUES values = InitTrackRecord(&m_App, request);
    EXPECT_EQ(INSTRUMENT_QL_4M, values.Settings.ClickInstrumentId);
    values.Settings.ClickChannel = 15;
    values.Settings.ClickNote = 127;
    RECORDING_SETTINGS settings;
    RECORD_TARGET target;
    EXPECT_EQ(INSTRUMENT_QL_4M, TrackRecordResult(values, &m_App, &settings, &target));
    EXPECT_EQ(15, settings.ClickChannel);
    EXPECT_EQ(127, settings.ClickNote);
    EXPECT_EQ(INSTRUMENT_QL_4M, target.PlayInstrumentId);
}
