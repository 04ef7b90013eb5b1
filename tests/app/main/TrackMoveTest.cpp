// A song track moved between the simulated sound module and the simulated arranger with the Track
// View's "Assign Instrument ..." in the running program: the Track Editor shows the track's own
// part, track and sound, the track's sub-part tables go with it, and every note of the track then
// reaches the instrument it belongs to and none the other; an OK that changes nothing leaves the
// song unmodified.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QThread>
#include <QTreeWidgetItem>

#include "app/instruments/PartLut.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"

namespace {

constexpr int kDrumTrack = kGmDrumChannel;  // track k of the file plays on channel k
constexpr int kDrumPart = 9;                // "Part 10" on both instruments
constexpr int kNotesPerChannel = 4;         // of WriteGmSong

// What the Track Editor showed.
struct EDITOR_SHOWN {
    std::string track;
    std::string part;
    std::string target;
    std::string sound;
    std::string instrument;
};

int Count(const std::map<int, int>& notes, int channel)
{
    const auto found = notes.find(channel);
    return found == notes.end() ? 0 : found->second;
}

class TrackMoveTest : public BothInstrumentsProgramTest {
protected:
    CTrackView* View() { return Frame()->GetTrackView(); }
    CInstrumentPeer& PeerOf(int id) { return id == INSTRUMENT_SOUND_MODULE ? static_cast<CInstrumentPeer&>(m_Cantara) : m_QL; }

    // The GM song with a piano on channel 1 and drums on channel 10, loaded for the sound module.
    void LoadOnModule()
    {
        const std::string path = WriteGmSong(m_Vexa);
        m_Vexa.World().Modals().Push([](QDialog* window) {
            EXPECT_EQ(window->windowTitle().toStdString(), "Select Instrument");
            EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, "Cantara"));
            ClickDlgItem(window, IDOK);
        });
        LoadGmSong(m_Vexa, Player(), path, kOriginalRowGm);
        FlushBoth();
        ASSERT_NE(Player().GetSong(), nullptr);
        ASSERT_EQ(Player().GetSong()->m_Tracks[kDrumTrack].m_InstrumentId, INSTRUMENT_SOUND_MODULE);
        ASSERT_EQ(Player().GetSong()->m_Tracks[kDrumTrack].m_PartIndex, kDrumPart);
    }

    // "Assign Instrument ..." on the track: what the editor shows, then the instrument and part
    // chosen (none: OK as it stands) and OK.
    EDITOR_SHOWN AssignInstrument(int track, const char* instrument, const char* part, const char* shot)
    {
        SelectTrack(track);
        EDITOR_SHOWN shown;
        m_Vexa.World().Modals().Push([&](QDialog* dialog) {
            dialog->adjustSize();
            shown.track = DlgItemText(dialog, IDC_EDITOR_TRACK);
            shown.part = ComboText(dialog, IDC_TRACK_PART);
            shown.target = ComboText(dialog, IDC_EDITOR_TARGET_TRACK);
            shown.sound = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
            shown.instrument = ComboText(dialog, IDC_TRACK_INSTRUMENT);
            GrabWindow(dialog, (std::string(shot) + "-before").c_str());
            if (instrument) {
                EXPECT_TRUE(Choose(dialog, IDC_TRACK_INSTRUMENT, instrument)) << instrument;
                EXPECT_TRUE(Choose(dialog, IDC_TRACK_PART, part)) << part;
                GrabWindow(dialog, (std::string(shot) + "-after").c_str());
            }
            ClickDlgItem(dialog, IDOK);
        });
        View()->OnCmdMsg(ID_ASSIGN_INSTRUMENT);
        FlushBoth();
        return shown;
    }

    // Plays the song until both tracks' notes have arrived (or a bound), then stops: the note-ons
    // each instrument received, per channel.
    std::map<int, std::map<int, int>> Play()
    {
        const size_t module = m_Cantara.Received().size();
        const size_t arranger = m_QL.Received().size();
        auto total = [&] {
            int sum = 0;
            for (const auto& [channel, n] : NoteOnsReceived(m_Cantara, module))
                sum += n;
            for (const auto& [channel, n] : NoteOnsReceived(m_QL, arranger))
                sum += n;
            return sum;
        };
        PlayUntil([&] { return total() >= 2 * kNotesPerChannel; });
        return {{INSTRUMENT_SOUND_MODULE, NoteOnsReceived(m_Cantara, module)}, {INSTRUMENT_QL_4M, NoteOnsReceived(m_QL, arranger)}};
    }

    // The sound keys of a part's sub-parts: received, defined and suggested.
    std::vector<std::vector<int>> SubPartKeys(CInstrument& instrument, int part)
    {
        std::vector<std::vector<int>> keys;
        PART_LUT* lut = instrument.m_Parts[part]->GetPartLut();
        CPartLutLock lock(lut);
        for (int i = 0; i < lut->SubPartCount; ++i)
            keys.push_back({lut->SubParts[i].ReceivedKey, lut->SubParts[i].DefinedKey, lut->SubParts[i].ReservedKey});
        return keys;
    }

    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            texts.push_back(box.text);
        return texts;
    }

    // The texts of the track's row and the rows below it.
    std::vector<std::string> TrackRows(int track)
    {
        View()->FillTrackView();
        Settle();
        const CEditorTrack& t = Player().GetSong()->m_Tracks[track];
        QTreeWidgetItem* row =
            View()->GetTree()->FindItem(MakeTrackPartWord(TRACK_ROW_SONG_TRACK, track, t.m_InstrumentId, t.m_PartIndex));
        std::vector<std::string> texts;
        if (!row)
            return texts;
        row->setExpanded(true);
        Settle();
        texts.push_back(row->text(0).toStdString());
        for (int i = 0; i < row->childCount(); ++i)
            texts.push_back(row->child(i)->text(0).toStdString());
        return texts;
    }

    // The sound the simulated instrument holds for a part: bank MSB, bank LSB, program.
    std::vector<int> HeldSound(int id, int part)
    {
        if (id == INSTRUMENT_SOUND_MODULE)
            return {m_Cantara.PartValue(part, 0x06), m_Cantara.PartValue(part, 0x07), m_Cantara.PartValue(part, 0x08)};
        const QLToneSound sound = m_QL.PartSound(part);
        return {sound.msb, sound.lsb, sound.program};
    }

    CInstrument& Instrument(int id) { return id == INSTRUMENT_SOUND_MODULE ? Module() : static_cast<CInstrument&>(QL()); }
};

// The drum track goes from the module to the arranger and back; after each move the editor names
// the track's own part, track and sound, the tables went with the track, and playing sends its
// notes to its instrument only, while the piano track stays on the module.
TEST_F(TrackMoveTest, ATrackMovesBetweenTheInstrumentsAndPlaysWhereItIs)
{
    LoadOnModule();
    CEditorSong* song = Player().GetSong();
    struct Move {
        int from;
        int to;
        const char* toName;
    };
    for (const Move& move : {Move{INSTRUMENT_SOUND_MODULE, INSTRUMENT_QL_4M, "QL-4m"},
                             Move{INSTRUMENT_QL_4M, INSTRUMENT_SOUND_MODULE, "Cantara"}}) {
        SCOPED_TRACE(std::string("to ") + move.toName);
        m_Vexa.Boxes().Clear();
        CInstrument& from = Instrument(move.from);
        CInstrument& to = Instrument(move.to);
        const std::vector<std::vector<int>> keys = SubPartKeys(from, kDrumPart);
        ASSERT_FALSE(keys.empty());
        int soundKey = -1;
        SOUND_TYPE* sound = from.m_Parts[kDrumPart]->GetSoundName(-1, &soundKey);
        ASSERT_NE(sound, nullptr);
        song->ResetModifiedFlag();

        const EDITOR_SHOWN shown =
            AssignInstrument(kDrumTrack, move.toName, "Part 10",
                             move.to == INSTRUMENT_QL_4M ? "track-editor-to-arranger" : "track-editor-to-module");
        EXPECT_EQ(shown.track, "10");
        EXPECT_EQ(shown.part, "Part 10");
        EXPECT_EQ(shown.target, "Track 10");
        EXPECT_EQ(shown.sound, std::string(sound->Name));
        EXPECT_NE(shown.instrument.find(from.m_ModelName.GetString()), std::string::npos) << shown.instrument;
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
        EXPECT_TRUE(song->GetModifiedFlag());

        // The track, its substitutes and its sub-part tables are the new instrument's.
        EXPECT_EQ(song->m_Tracks[kDrumTrack].m_InstrumentId, move.to);
        EXPECT_EQ(song->m_Tracks[kDrumTrack].m_PartIndex, kDrumPart);
        for (const CSubstitute& s : song->m_Substitutes) {
            if (s.m_Track != kDrumTrack)
                continue;
            EXPECT_EQ(s.m_InstrumentId, move.to);
            EXPECT_EQ(s.m_pInstrument, &to);
            EXPECT_EQ(s.m_PartIndex, kDrumPart);
        }
        // The received and chosen sounds go with the track; where no sound is chosen that the new
        // instrument has, the suggestion is the new instrument's own: one of its drum sets.
        const std::vector<std::vector<int>> moved = SubPartKeys(to, kDrumPart);
        ASSERT_EQ(moved.size(), keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(moved[i][0], keys[i][0]);
            EXPECT_EQ(moved[i][1], keys[i][1]);
            if (to.IsSoundChosen(keys[i][1]))
                continue;
            EXPECT_TRUE(IsDrumSetOf(&to, PatchOfKey(moved[i][2]))) << moved[i][2];
        }
        EXPECT_TRUE(SubPartKeys(from, kDrumPart).empty());
        EXPECT_EQ(song->m_Tracks[0].m_InstrumentId, INSTRUMENT_SOUND_MODULE);

        // The Track View says where the track is; the root names the instruments the tracks play on.
        const std::vector<std::string> rows = TrackRows(kDrumTrack);
        const std::string assigned = std::string("Assigned: ") + to.m_MakerName.GetString() + " " +
                                     to.m_ModelName.GetString() + ", Part 10";
        EXPECT_NE(std::find(rows.begin(), rows.end(), assigned), rows.end()) << ::testing::PrintToString(rows);
        const std::vector<std::string> root = RootRows();
        std::vector<std::string> named;
        std::copy_if(root.begin(), root.end(), std::back_inserter(named),
                     [](const std::string& text) { return text.rfind("Assigned: ", 0) == 0; });
        std::string inUse = std::string("Assigned: ") + Module().m_MakerName.GetString() + " " +
                            Module().m_ModelName.GetString();
        if (move.to == INSTRUMENT_QL_4M)
            inUse += std::string(", ") + QL().m_MakerName.GetString() + " " + QL().m_ModelName.GetString();
        EXPECT_EQ(named, std::vector<std::string>{inUse});

        std::map<int, std::map<int, int>> notes = Play();
        EXPECT_EQ(Count(notes[move.to], kGmDrumChannel), kNotesPerChannel);
        EXPECT_EQ(Count(notes[move.from], kGmDrumChannel), 0);
        EXPECT_EQ(Count(notes[INSTRUMENT_SOUND_MODULE], 0), kNotesPerChannel);
        EXPECT_EQ(Count(notes[INSTRUMENT_QL_4M], 0), 0);
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
        // The instrument now holds the sound its views name for the drum part: one of its drum sets.
        const std::vector<int> held = HeldSound(move.to, kDrumPart);
        EXPECT_TRUE(IsDrumSetOf(&to, held)) << ::testing::PrintToString(held);
        int namedKey = -1;
        const SOUND_TYPE* playing = to.m_Parts[kDrumPart]->GetSoundName(-1, &namedKey);
        ASSERT_NE(playing, nullptr);
        EXPECT_EQ(PatchOfKey(namedKey), held) << playing->Name;
        View()->ShowPane(TRUE, FALSE, TRUE);
        View()->raise();
        Grab(move.to == INSTRUMENT_QL_4M ? "track-moved-to-arranger" : "track-moved-to-module");
    }
}

// After the drum track moved to the arranger its sub-part holds the module's suggestion again, a
// sound the arranger lacks (one made for another instrument): "Assign suggested" on the sub-track
// says there is none and neither defines nor sends it.
TEST_F(TrackMoveTest, ASuggestionTheNewInstrumentLacksIsNotAssigned)
{
    LoadOnModule();
    const std::vector<std::vector<int>> onModule = SubPartKeys(Module(), kDrumPart);
    AssignInstrument(kDrumTrack, "QL-4m", "Part 10", "track-editor-suggestion-to-arranger");
    CEditorSong* song = Player().GetSong();
    const CSubstitute* drums = nullptr;
    for (const CSubstitute& s : song->m_Substitutes)
        if (s.m_Track == kDrumTrack)
            drums = &s;
    ASSERT_NE(drums, nullptr);
    ASSERT_EQ(drums->m_InstrumentId, INSTRUMENT_QL_4M);
    ASSERT_GT(onModule.size(), static_cast<size_t>(drums->m_SubPart));
    const int suggested = onModule[static_cast<size_t>(drums->m_SubPart)][2];
    ASSERT_GE(suggested, 0);
    ASSERT_FALSE(QL().HasSoundOfKey(suggested));
    {
        PART_LUT* lut = QL().m_Parts[kDrumPart]->GetPartLut();
        CPartLutLock lock(lut);
        lut->SubParts[drums->m_SubPart].ReservedKey = suggested;
    }
    const std::vector<std::vector<int>> before = SubPartKeys(QL(), kDrumPart);
    ASSERT_NE(SUBPART_SOUND_SUGGESTED, QL().GetSubPartSound(kDrumPart, drums->m_SubPart).Origin);

    View()->FillTrackView();
    Settle();
    const int index = static_cast<int>(drums - song->m_Substitutes.data()) + 1;
    QTreeWidgetItem* row = View()->GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, kDrumTrack, index));
    ASSERT_NE(row, nullptr);
    View()->GetTree()->SelectItem(row);
    m_Vexa.Boxes().Clear();
    View()->OnCmdMsg(ID_ASSIGN_SUGGESTED);
    FlushBoth();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Sound / Patch suggested for this Sub-Track.\nNo assignment possible!"});
    EXPECT_EQ(SubPartKeys(QL(), kDrumPart), before);
    {
        PART_LUT* lut = QL().m_Parts[kDrumPart]->GetPartLut();
        CPartLutLock lock(lut);
        EXPECT_NE(lut->SubParts[drums->m_SubPart].SentKey, suggested);
    }
    // Nor does accepting all suggestions define it.
    Frame()->OnCmdMsg(ID_ASSIGN_ALL_SUGGESTED);
    FlushBoth();
    EXPECT_EQ(SubPartKeys(QL(), kDrumPart), before);
}

// The editor's OK without another instrument or part moves nothing and leaves the song as it was.
TEST_F(TrackMoveTest, AnAssignmentThatChangesNothingLeavesTheSongUnmodified)
{
    LoadOnModule();
    CEditorSong* song = Player().GetSong();
    const std::vector<std::vector<int>> keys = SubPartKeys(Module(), kDrumPart);
    song->ResetModifiedFlag();
    m_Vexa.Boxes().Clear();
    const EDITOR_SHOWN shown = AssignInstrument(kDrumTrack, nullptr, nullptr, "track-editor-unchanged");
    EXPECT_EQ(shown.part, "Part 10");
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_FALSE(song->GetModifiedFlag());
    EXPECT_EQ(song->m_Tracks[kDrumTrack].m_InstrumentId, INSTRUMENT_SOUND_MODULE);
    EXPECT_EQ(SubPartKeys(Module(), kDrumPart), keys);
}

} // namespace
