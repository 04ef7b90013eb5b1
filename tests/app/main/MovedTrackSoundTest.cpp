// A General MIDI song loaded for the simulated sound module, its melody track moved to the simulated
// arranger with the Track View's "Assign Instrument ...": the Track Editor names the arranger's
// sound the move gives the track, and the moved track plays on the arranger the sound the song suggests
// there (the one loading the song for the arranger gives), not the arranger's default.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QThread>
#include <QTreeWidgetItem>

#include "app/instruments/PartLut.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/panel/PanelDrawing.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/suite/SuiteTestHelpers.h"

namespace {

constexpr int kMelodyTrack = 0;    // "Melody-1", channel 1
constexpr int kMelodyProgram = 5;  // the file's program of the melody
constexpr int kNotes = 4;
constexpr int kMelodyVolume = 127;
constexpr int kMelodyPan = 127;  // R63

// A GM file of the shape of a game's music files: track 1 "Melody-1" with program 5 on channel 1,
// drums on channel 10; four notes each. The path.
std::string WriteMelodySong(VexaWorld& vexa)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 120);
    for (int channel : {0, kGmDrumChannel}) {
        CList<CEventMIDI>& events = file.m_Tracks[channel].m_EventList;
        if (channel == 0) {
            events.AddTail(MakeExtended(0, 0xFF, 0x03, "Melody-1"));
            events.AddTail(MakeEvent(0, 0xB0, 7, kMelodyVolume));
            events.AddTail(MakeEvent(0, 0xB0, 10, kMelodyPan));
        }
        events.AddTail(MakeEvent(0, 0xC0 | channel, channel == 0 ? kMelodyProgram : 0));
        for (int k = 0; k < kNotes; ++k) {
            const int note = channel == kGmDrumChannel ? 36 : 60;
            events.AddTail(MakeEvent(120 * k + 10, 0x90 | channel, note, 100));
            events.AddTail(MakeEvent(120 * k + 70, 0x80 | channel, note, 0));
        }
    }
    const std::string base = vexa.World().File("Melody");
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

int NoteOns(const CInstrumentPeer& peer, size_t from, int channel)
{
    const std::map<int, int> count = NoteOnsReceived(peer, from);
    const auto found = count.find(channel);
    return found == count.end() ? 0 : found->second;
}

class MovedTrackSoundTest : public BothInstrumentsProgramTest {
protected:
    CTrackView* View() { return Frame()->GetTrackView(); }

    void Load(const char* instrument) { Load(WriteMelodySong(m_Vexa), instrument); }
    void Load(const std::string& path, const char* instrument)
    {
        m_Vexa.World().Modals().Push([instrument](QDialog* window) {
            EXPECT_EQ(window->windowTitle().toStdString(), "Select Instrument");
            EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, instrument));
            ClickDlgItem(window, IDOK);
        });
        LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
        FlushBoth();
        ASSERT_NE(Player().GetSong(), nullptr);
    }

    const CSubstitute* Melody() { return SubstituteOf(kMelodyTrack); }
    const CSubstitute* SubstituteOf(int track)
    {
        for (const CSubstitute& s : Player().GetSong()->m_Substitutes)
            if (s.m_Track == track)
                return &s;
        return nullptr;
    }

    // Selects the track's row in the Track View (its text to rowText when given) and runs "Assign
    // Instrument ..." with the dialog script given.
    void AssignInstrument(int track, std::function<void(QDialog*)> script, std::string* rowText = nullptr)
    {
        SelectTrack(track);
        if (HasFatalFailure())
            return;
        QTreeWidgetItem* row = View()->GetTree()->SelectedItem();
        ASSERT_NE(row, nullptr);
        if (rowText)
            *rowText = row->text(0).toStdString();
        m_Vexa.World().Modals().Push(std::move(script));
        View()->OnCmdMsg(ID_ASSIGN_INSTRUMENT);
        FlushBoth();
    }

    // The sound the simulated arranger holds for a part: bank MSB, bank LSB, program.
    std::vector<int> HeldOnArranger(int part)
    {
        const QLToneSound sound = m_QL.PartSound(part);
        return {sound.msb, sound.lsb, sound.program};
    }

    // Plays until the melody's notes arrived at the arranger (or a bound), then stops.
    int PlayMelodyOnArranger()
    {
        const size_t from = m_QL.Received().size();
        PlayUntil([&] { return NoteOns(m_QL, from, 0) >= kNotes; });
        return NoteOns(m_QL, from, 0);
    }
};

// The melody goes from the module to the arranger: the editor names the module's sound before the
// switch and, after it, the arranger's sound the move gives the track (not the arranger's sound of
// the module's patch, which it lacks); the moved track then plays on the arranger the sound the song suggests there, the sound that loading the
// song for the arranger gives its track (program 5, not the arranger's program 0), into the
// arranger's own memory; the module's part names the melody's sound it still holds.
TEST_F(MovedTrackSoundTest, AMovedTrackPlaysItsSoundOnTheNewInstrument)
{
    // The same file loaded straight for the arranger: the sound its melody gets there.
    Load("QL-4m");
    ASSERT_NE(Melody(), nullptr);
    const SUBPART_SOUND straight = QL().GetSubPartSound(Melody()->m_PartIndex, Melody()->m_SubPart);
    ASSERT_NE(straight.Origin, SUBPART_SOUND_NONE);
    ASSERT_EQ(straight.Key & 0xFF, kMelodyProgram);

    Load("Cantara");
    const CSubstitute* melody = Melody();
    ASSERT_NE(melody, nullptr);
    ASSERT_EQ(melody->m_InstrumentId, INSTRUMENT_SOUND_MODULE);
    const int modulePart = melody->m_PartIndex;
    const SOUND_TYPE* moduleSound = Module().FindPartSound(modulePart, melody->m_SubPart);
    ASSERT_NE(moduleSound, nullptr);
    ASSERT_EQ(std::string(moduleSound->Name), "Reed EP GM");
    ASSERT_FALSE(QL().HasSoundOfKey(moduleSound->Patch.ID));

    // Track View, the melody's row, "Assign Instrument ...", the arranger chosen, OK.
    std::string before;
    std::string after;
    std::string part;
    std::string row;
    m_Vexa.Boxes().Clear();
    AssignInstrument(
        kMelodyTrack,
        [&](QDialog* dialog) {
            dialog->adjustSize();
            before = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
            GrabWindow(dialog, "moved-track-editor-before");
            EXPECT_TRUE(Choose(dialog, IDC_TRACK_INSTRUMENT, "QL-4m"));
            after = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
            part = ComboText(dialog, IDC_TRACK_PART);
            GrabWindow(dialog, "moved-track-editor-after");
            ClickDlgItem(dialog, IDOK);
        },
        &row);
    EXPECT_NE(row.find("Melody-1"), std::string::npos) << row;
    EXPECT_EQ(before, "Reed EP GM");
    const SOUND_TYPE* straightSound = QL().FindSoundByKey(straight.Key, true);
    ASSERT_NE(straightSound, nullptr);
    EXPECT_EQ(after, std::string(straightSound->Name));

    melody = Melody();
    ASSERT_NE(melody, nullptr);
    ASSERT_EQ(melody->m_InstrumentId, INSTRUMENT_QL_4M) << part;
    const int arrangerPart = melody->m_PartIndex;
    const SUBPART_SOUND moved = QL().GetSubPartSound(arrangerPart, melody->m_SubPart);
    EXPECT_EQ(moved.Origin, SUBPART_SOUND_SUGGESTED);
    EXPECT_EQ(moved.Key, straight.Key);

    EXPECT_EQ(PlayMelodyOnArranger(), kNotes);
    // The arranger's own memory holds the sound of program 5 for the part.
    EXPECT_EQ(HeldOnArranger(arrangerPart), PatchOfKey(straight.Key));
    EXPECT_TRUE(m_Vexa.Boxes().Shown().empty());

    // The module's part the melody left names the sound the module still holds for it.
    const SOUND_TYPE* left = Module().FindPartSound(modulePart, -1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(std::string(left->Name), moduleSound->Name);
    View()->FillTrackView();
    Settle();
    const CEditorTrack& now = Player().GetSong()->m_Tracks[kMelodyTrack];
    if (QTreeWidgetItem* moved = View()->GetTree()->FindItem(
            MakeTrackPartWord(TRACK_ROW_SONG_TRACK, kMelodyTrack, now.m_InstrumentId, now.m_PartIndex)))
        moved->setExpanded(true);
    View()->ShowPane(TRUE, FALSE, TRUE);
    View()->raise();
    Grab("moved-track-view");
}

// The sound the Track Editor names for a track is the one the instrument chosen plays for it: a
// GM bass (program 33) on the module moved to the arranger is named after the arranger's sound of
// the move, the sound its views name and its own memory then holds, in the editor and when the
// editor is opened again.
TEST_F(MovedTrackSoundTest, TheTrackEditorNamesTheSoundTheNewInstrumentPlays)
{
    constexpr int kBassTrack = 1;
    constexpr int kBassProgram = 33;
    Load(WriteGmVoices(m_Vexa, {{0, 0}, {kBassTrack, kBassProgram}}, "Bass"), "Cantara");
    const CSubstitute* bass = SubstituteOf(kBassTrack);
    ASSERT_NE(bass, nullptr);
    ASSERT_EQ(bass->m_InstrumentId, INSTRUMENT_SOUND_MODULE);
    const SOUND_TYPE* onModule = Module().FindPartSound(bass->m_PartIndex, bass->m_SubPart);
    ASSERT_NE(onModule, nullptr);

    std::string before;
    std::vector<std::string> chosen;
    AssignInstrument(kBassTrack, [&](QDialog* dialog) {
        dialog->adjustSize();
        before = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
        EXPECT_TRUE(Choose(dialog, IDC_TRACK_INSTRUMENT, "QL-4m"));
        for (int id : {IDC_EDITOR_CHOSEN_SOUND, IDC_EDITOR_CHOSEN_PC, IDC_EDITOR_CHOSEN_CC0, IDC_EDITOR_CHOSEN_CC32})
            chosen.push_back(DlgItemText(dialog, id));
        GrabWindow(dialog, "bass-track-editor-to-arranger");
        ClickDlgItem(dialog, IDOK);
    });
    EXPECT_EQ(before, std::string(onModule->Name));
    bass = SubstituteOf(kBassTrack);
    ASSERT_NE(bass, nullptr);
    ASSERT_EQ(bass->m_InstrumentId, INSTRUMENT_QL_4M);
    const int part = bass->m_PartIndex;
    // What the arranger's views name for the part, and what it holds after playing.
    int key = LUT_KEY_NONE;
    const SOUND_TYPE* named = QL().FindPartSound(part, bass->m_SubPart, &key);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(key & 0xFF, kBassProgram);
    const std::vector<int> patch = PatchOfKey(key);
    const size_t from = m_QL.Received().size();
    PlayUntil([&] { return NoteOns(m_QL, from, kBassTrack) >= kNotes; });
    EXPECT_EQ(NoteOns(m_QL, from, kBassTrack), kNotes);
    EXPECT_EQ(HeldOnArranger(part), patch);
    EXPECT_EQ(chosen, (std::vector<std::string>{named->Name, std::to_string(patch[2]), std::to_string(patch[0]),
                                                std::to_string(patch[1])}));

    // The editor opened again on the moved track names the same sound.
    std::string again;
    AssignInstrument(kBassTrack, [&](QDialog* dialog) {
        dialog->adjustSize();
        again = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
        GrabWindow(dialog, "bass-track-editor-after-move");
        ClickDlgItem(dialog, IDCANCEL);
    });
    EXPECT_EQ(again, std::string(named->Name));
    EXPECT_TRUE(m_Vexa.Boxes().Shown().empty());
}

// The melody and the drums of the song loaded for the module go to the arranger: every part of both
// instruments names the sound the instrument holds, or "---" where none was sent (not program 0);
// the module's part 1 keeps naming the melody's sound it holds, and its page shows the volume and
// pan it holds, also once Editor Styles has cleaned the tables.
TEST_F(MovedTrackSoundTest, MovedTracksLeaveEveryPartNamingWhatItsInstrumentHolds)
{
    Load("Cantara");
    for (int track : {kMelodyTrack, kGmDrumChannel}) {
        AssignInstrument(track, [](QDialog* dialog) {
            EXPECT_TRUE(Choose(dialog, IDC_TRACK_INSTRUMENT, "QL-4m"));
            ClickDlgItem(dialog, IDOK);
        });
        ASSERT_EQ(Player().GetSong()->m_Tracks[track].m_InstrumentId, INSTRUMENT_QL_4M);
    }
    constexpr int kModulePart = 0;
    ASSERT_EQ(HeldSoundName(INSTRUMENT_SOUND_MODULE, kModulePart), "Reed EP GM");
    ASSERT_EQ(m_Cantara.PartValue(kModulePart, 0x09), kMelodyVolume);
    ASSERT_EQ(m_Cantara.PartValue(kModulePart, 0x10), kMelodyPan);
    ExpectPartsNameHeldSounds();
    EXPECT_EQ(PartViewSound(INSTRUMENT_SOUND_MODULE, kModulePart), "Reed EP GM");
    Frame()->GetPartView()->ShowPane(TRUE, FALSE, TRUE);
    Grab("part-view-tracks-moved");

    CMiruvoView* page =
        OpenPanelPage(m_App->GetCommands()->GetPanels(), INSTRUMENT_SOUND_MODULE, VIEW_KIND_PART_MAIN, kModulePart);
    ASSERT_NE(page, nullptr);
    constexpr int kVolumeKnob = 0;
    constexpr int kPanKnob = 1;
    // Mono/Poly, Legato, Octave, Output and the equalizer: nothing sent them.
    constexpr int kFirstSettingDisplay = 36;
    constexpr int kLastSettingDisplay = 43;
    for (const char* when : {"moved", "Editor Styles"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(std::string(page->GetKnob(kVolumeKnob)->GetText(&Module()).GetString()), "127");
        EXPECT_EQ(std::string(page->GetKnob(kPanKnob)->GetText(&Module()).GetString()), "R63");
        for (int display = kFirstSettingDisplay; display <= kLastSettingDisplay; ++display)
            EXPECT_EQ(std::string(page->GetDisplay(display)->GetText(&Module()).GetString()), PANEL_UNSET_TEXT)
                << display;
        if (std::string(when) == "moved") {
            Frame()->OnCmdMsg(ID_MODE_STYLE_EDITOR);
            FlushBoth();
            ASSERT_EQ(m_App->m_App.GetOperationMode(), OPERATION_MODE_STYLE_EDITOR);
            page->InvalidatePanel();
            Settle();
        }
    }
    GrabWindow(page->parentWidget(), "module-part-page-editor-styles");
}

} // namespace
