// General MIDI files shaped like real ones (a conductor track, several named tracks, program changes
// without bank selects, drums on channel 10 with a program change in GM and without one in GM2),
// opened for the first time in the running program for the simulated QL-4m and the simulated
// Cantara-2, and played at once: no question is asked, every note reaches the instrument, and each
// part receives the sound the Track View names for it, a drum set on channel 10.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QTreeWidgetItem>

#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

struct GM_TRACK {
    const char* name;
    int channel;  // 0-based
    int program;  // -1: no program change
    int note;
};

// The file's tracks after its conductor track. The drum track's program is set per level.
std::vector<GM_TRACK> FileTracks(int originalRow)
{
    return {{"Piano", 0, 0, 60},
            {"Bass", 1, 33, 40},
            {"Strings", 2, 48, 67},
            {"Guitar", 3, 25, 64},
            {"Drums", kGmDrumChannel, originalRow == kOriginalRowGm ? 0 : -1, 36},
            {"Brass", 5, 61, 72}};
}

constexpr int kNotesPerTrack = 8;

// Writes the file with the project's own writer: the conductor (tempo, metre) in the master track,
// then one named track per channel with volume, pan, the program change (no bank select) and eight
// eighth notes. Returns the path.
std::string WriteRealisticGmFile(VexaWorld& vexa, const char* name, const std::vector<GM_TRACK>& tracks)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 120);
    for (size_t t = 0; t < tracks.size(); ++t) {
        const GM_TRACK& wanted = tracks[t];
        CTrackMIDI& track = file.m_Tracks[t];
        track.m_Name = wanted.name;
        CList<CEventMIDI>& events = track.m_EventList;
        const auto status = [&](int kind) { return static_cast<unsigned char>(kind | wanted.channel); };
        for (int controller : {7, 10}) {
            CEventMIDI cc;
            cc.m_Status = status(0xB0);
            cc.m_Data1 = static_cast<unsigned char>(controller);
            cc.m_Data2 = controller == 7 ? 100 : 64;
            events.AddTail(cc);
        }
        if (wanted.program >= 0) {
            CEventMIDI program;
            program.m_Ticks = 1;
            program.m_Status = status(0xC0);
            program.m_Data1 = static_cast<unsigned char>(wanted.program);
            events.AddTail(program);
        }
        for (int k = 0; k < kNotesPerTrack; ++k) {
            CEventMIDI on;
            on.m_Ticks = 60 * k + 20;
            on.m_Status = status(0x90);
            on.m_Data1 = static_cast<unsigned char>(wanted.note + (k % 3));
            on.m_Data2 = 90;
            events.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 40;
            off.m_Status = status(0x80);
            off.m_Data2 = 0;
            events.AddTail(off);
        }
    }
    const std::string base = vexa.World().File(name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// The text of a sub-part's row in the Part View, as the display timer keeps it (one round of its
// jobs).
std::string SubPartRow(CVexaApp& app, int instrumentId, int part, int subPart, const std::function<void()>& settle)
{
    for (int tick = 0; tick < kDisplayRound; ++tick) {
        app.m_App.OnDisplayTimer();
        settle();
    }
    const DWORD word = CPartView::MakeItemData(part, subPart, instrumentId, PART_NODE_SUB_PART, nullptr);
    QTreeWidgetItem* item = app.GetMainFrame()->GetPartView()->GetTree()->FindItem(word);
    return item ? item->text(0).toStdString() : std::string();
}

// Presses Play and waits until the expected note-ons of the tracks have reached the instrument (or
// a bound), then Stop; the note-ons that arrived, per channel.
std::map<int, int> PlayOnce(CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                            const std::vector<GM_TRACK>& tracks, const std::function<void()>& settle)
{
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    const size_t before = peer.Received().size();
    auto arrived = [&] {
        std::map<int, int> count;
        const std::vector<std::vector<BYTE>> received = peer.Received();
        for (size_t i = before; i < received.size(); ++i) {
            const std::vector<BYTE>& m = received[i];
            if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0)
                ++count[m[0] & 0x0F];
        }
        return count;
    };
    auto total = [](const std::map<int, int>& count) {
        int sum = 0;
        for (const auto& [channel, n] : count)
            sum += n;
        return sum;
    };
    app.GetMainFrame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
    const int expected = kNotesPerTrack * static_cast<int>(tracks.size());
    const DWORD deadline = timeGetTime() + 20000;
    while (total(arrived()) < expected && timeGetTime() < deadline) {
        settle();
        QThread::msleep(2);
    }
    player.OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    while (player.GetPlayThread() && player.GetPlayThread()->GetPlayState() != PLAY_STATE_IDLE &&
           timeGetTime() < deadline + 5000) {
        settle();
        QThread::msleep(1);
    }
    settle();
    EXPECT_TRUE(OutputSent(instrument->GetOutputThread()));
    settle();
    return arrived();
}

// Opens each file for the first time on the instrument and presses Play, twice: no box, every note
// arrives each time, from the opening on the part of each track receives only the sound the views
// name for it, a sound of the instrument (a drum set on channel 10), and the Part View names that
// sound for the part's active sub-part.
void PlayGmFilesAtOnce(VexaWorld& vexa, CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                       const std::function<void()>& settle, const char* shot, const std::function<void(const char*)>& grab)
{
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    for (int row : {kOriginalRowGm, kOriginalRowGm2}) {
        SCOPED_TRACE(row == kOriginalRowGm ? "GM Level 1 file" : "GM Level 2 file");
        const std::vector<GM_TRACK> tracks = FileTracks(row);
        const std::string path = WriteRealisticGmFile(vexa, row == kOriginalRowGm ? "Level1" : "Level2", tracks);
        vexa.Boxes().Clear();
        peer.ClearTrace();
        LoadGmSong(vexa, player, path, row);
        settle();
        ASSERT_TRUE(OutputSent(instrument->GetOutputThread()));
        settle();
        CEditorSong* song = player.GetSong();
        ASSERT_NE(song, nullptr);

        for (int play = 1; play <= 2; ++play) {
            SCOPED_TRACE("play " + std::to_string(play));
            const std::map<int, int> notes = PlayOnce(app, instrument, peer, tracks, settle);
            for (const GM_TRACK& t : tracks)
                EXPECT_EQ(notes.count(t.channel) ? notes.at(t.channel) : 0, kNotesPerTrack) << t.name;
        }
        std::vector<std::string> boxes;
        for (const MessageBoxRequest& box : vexa.Boxes().Shown())
            boxes.push_back(box.text);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

        const std::vector<std::vector<BYTE>> received = peer.Received();
        for (const GM_TRACK& t : tracks) {
            SCOPED_TRACE(t.name);
            const CSubstitute* s = nullptr;
            for (const CSubstitute& candidate : song->m_Substitutes)
                if (candidate.m_Track >= 0 && candidate.m_OriginalChannel == t.channel)
                    s = &candidate;
            ASSERT_NE(s, nullptr);
            // The sound the views name: the selected one, else the suggested one.
            const int named = s->m_SelectedSound >= 0 ? s->m_SelectedSound : s->m_SuggestedSound;
            ASSERT_GE(named, 0) << "no sound named for the track";
            EXPECT_EQ(IsDrumSetOf(instrument, PatchOfKey(named)), t.channel == kGmDrumChannel);
            const std::vector<std::vector<int>> sounds = PartSoundsSent(received, s->m_PartIndex);
            ASSERT_FALSE(sounds.empty()) << "no sound reached part " << s->m_PartIndex + 1;
            for (const std::vector<int>& sound : sounds)
                EXPECT_EQ(sound, PatchOfKey(named)) << ::testing::PrintToString(sound);
            CString name;
            RecordGetName(instrument->FindSoundByKey(named, true), &name);
            ASSERT_FALSE(name.IsEmpty()) << "the instrument has no sound " << named;
            const std::string text = SubPartRow(app, instrument->m_TypeId, s->m_PartIndex, s->m_SubPart, settle);
            EXPECT_NE(text.find(name.GetString()), std::string::npos) << text << " does not name " << name.GetString();
            EXPECT_NE(text.find("(active)"), std::string::npos) << text;
        }
        app.GetMainFrame()->GetTrackView()->FillTrackView();
        grab((std::string(shot) + (row == kOriginalRowGm ? "-gm1" : "-gm2")).c_str());
    }
}

class GmSongOnArranger : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

TEST_F(GmSongOnArranger, AGmFileOpenedForTheFirstTimePlaysAtOnceWithEveryNoteAndItsSounds)
{
    PlayGmFilesAtOnce(m_Vexa, *m_App, &QL(), m_QL, [this] { Settle(); }, "gm-play-arranger",
                      [this](const char* name) { Grab(name); });
}

class GmSongOnSoundModule : public SoundModuleProgramTest {};

TEST_F(GmSongOnSoundModule, AGmFileOpenedForTheFirstTimePlaysAtOnceWithEveryNoteAndItsSounds)
{
    PlayGmFilesAtOnce(m_Vexa, *m_App, &Module(), m_Cantara, [this] { Settle(); }, "gm-play-module",
                      [this](const char* name) { Grab(name); });
}

} // namespace
