// A General MIDI song loaded on the simulated QL-4m (alone, or beside the simulated Cantara-2),
// played once and stopped, then "Global Settings ..." left with OK as it opened (from its command
// and from the screen-size entry "User defined ..."), "Re-Connect all MIDI Links", or the arranger
// chosen again (Global Settings OK on "-- No Arranger --", then on the arranger): the song keeps
// its parts, sub-parts, the sound chosen on a part page since loading and the suggested sounds, the
// Part View keeps its sub-part rows, before PLAY the arranger holds the sounds and the volume, pan,
// reverb and chorus that the Part View and the song mixer name, and PLAY plays every note with no
// question. An arranger whose memory was emptied meanwhile (switched off and on) holds the song's
// sounds again after Re-Connect and after Global Settings OK, before PLAY.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/PartLut.h"
#include "app/arranger/ArrangerPages.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/dialogs/SettingsDialogIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/MixerStrips.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

// The roads that bind the input threads again while a song is loaded. ArrangerChoice: Global
// Settings left with OK on "-- No Arranger --", then again on the arranger.
enum class Road { GlobalSettings, ScreenSize, Reconnect, ArrangerChoice };

struct ROAD {
    Road road;
    UINT command;
    const char* keys;  // the command's shortcut; empty: none
    const char* name;
};

const ROAD kRoads[] = {
    {Road::GlobalSettings, ID_GLOBAL_SETTINGS, "Ctrl+G", "global-settings"},
    {Road::ScreenSize, ID_SCREEN_USER_DEFINED, "", "screen-size"},
    {Road::Reconnect, ID_MIDI_RECONNECT, "Shift+F12", "reconnect"},
    {Road::ArrangerChoice, ID_GLOBAL_SETTINGS, "Ctrl+G", "arranger-choice"},
};

const ROAD& RoadOf(Road road)
{
    for (const ROAD& r : kRoads)
        if (r.road == road)
            return r;
    return kRoads[0];
}

struct SONG_TRACK {
    int channel;  // 0-based
    int program;  // -1: no program change
    int bankMsb = -1;  // bank selects before the program change; -1: none
    int bankLsb = -1;
    int volume = -1;  // with pan, reverb and chorus before the notes; -1: none
    bool notes = true;  // false: the track plays no note
};

struct SONG_SHAPE {
    const char* name;
    int row;  // of the original-instrument dialog
    std::vector<SONG_TRACK> tracks;
};

// GM files of common shapes: program changes, no program change at all, a GM2 drum bank.
const SONG_SHAPE kShapes[] = {
    {"programs", kOriginalRowGm, {{0, 0, -1, -1, 100}, {1, 33, -1, -1, 90}, {2, 48}, {kGmDrumChannel, 0, -1, -1, 110}}},
    {"no-programs", kOriginalRowGm, {{0, -1}, {1, -1}, {kGmDrumChannel, -1}}},
    {"gm2-drum-bank", kOriginalRowGm2, {{0, 0}, {3, 25}, {kGmDrumChannel, 0, 120, 0}}},
};

constexpr int kNotes = 6;

// What an instrument switched off and on has lost, as a GS reset empties it: its parts' sounds.
const std::vector<BYTE> kGsReset = {0xF0, 0x41, 0x7F, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// The shape written as a GM file: per track its bank selects and program change where it has
// them, then short notes, 30 ticks apart (240 per quarter, 120 quarters a minute). The path.
std::string WriteShape(VexaWorld& vexa, const SONG_SHAPE& shape)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 240, 120);
    for (size_t t = 0; t < shape.tracks.size(); ++t) {
        const SONG_TRACK& track = shape.tracks[t];
        CList<CEventMIDI>& events = file.m_Tracks[t].m_EventList;
        auto add = [&](int ticks, int status, int data1, int data2) {
            CEventMIDI e;
            e.m_Ticks = ticks;
            e.m_Status = static_cast<unsigned char>(status | track.channel);
            e.m_Data1 = static_cast<unsigned char>(data1);
            e.m_Data2 = static_cast<unsigned char>(data2);
            events.AddTail(e);
        };
        if (track.bankMsb >= 0)
            add(0, 0xB0, 0, track.bankMsb);
        if (track.bankLsb >= 0)
            add(0, 0xB0, 32, track.bankLsb);
        if (track.program >= 0)
            add(0, 0xC0, track.program, 0);
        if (track.volume >= 0) {
            add(0, 0xB0, 7, track.volume);
            add(0, 0xB0, 10, track.volume - 60);
            add(0, 0xB0, 91, track.volume - 70);
            add(0, 0xB0, 93, track.volume - 80);
        }
        const int note = track.channel == kGmDrumChannel ? 36 : 60;
        for (int k = 0; k < (track.notes ? kNotes : 0); ++k) {
            add(30 * k + 10, 0x90, note + k % 3, 90);
            add(30 * k + 30, 0x80, note + k % 3, 0);
        }
    }
    const std::string base = vexa.World().File(shape.name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// What a song track's part holds in the program: its sub-parts and, per sub-part, the sound it
// plays and whence (chosen, suggested).
struct PART_STATE {
    int subParts = 0;
    std::vector<int> keys;
    std::vector<int> origins;
    bool operator==(const PART_STATE&) const = default;
};

void PrintTo(const PART_STATE& s, std::ostream* out)
{
    *out << s.subParts << " sub-parts, keys " << ::testing::PrintToString(s.keys) << ", origins "
         << ::testing::PrintToString(s.origins);
}

// The fixture of either program: the song's helpers over the arranger's fixture.
template <class Base>
class KeepSongTest : public Base {
protected:
    using Base::Frame;
    using Base::m_App;
    using Base::m_QL;
    using Base::m_Vexa;
    using Base::QL;
    using Base::Settle;

    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    CEditorPlayer& SongPlayer() { return m_App->m_App.m_EditorPlayer; }
    CEditorSong* Song() { return SongPlayer().GetSong(); }

    void Load(const SONG_SHAPE& shape)
    {
        if (m_App->m_App.CountEnabledInstruments() > 1) {
            m_Vexa.World().Modals().Push([](QDialog* window) {
                EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, "QL-4m"));
                ClickDlgItem(window, IDOK);
            });
        }
        LoadGmSong(m_Vexa, SongPlayer(), WriteShape(m_Vexa, shape), shape.row);
        this->Flush();
        ASSERT_NE(Song(), nullptr);
        for (const CSubstitute& s : Song()->m_Substitutes)
            if (s.m_Track >= 0)
                ASSERT_EQ(s.m_InstrumentId, INSTRUMENT_QL_4M);
    }

    // The parts the song's tracks play on the arranger.
    std::vector<int> SongParts()
    {
        std::vector<int> parts;
        for (const CSubstitute& s : Song()->m_Substitutes)
            if (s.m_Track >= 0 && std::find(parts.begin(), parts.end(), s.m_PartIndex) == parts.end())
                parts.push_back(s.m_PartIndex);
        return parts;
    }

    PART_STATE PartState(int part)
    {
        PART_STATE state;
        state.subParts = QL().GetSubPartCount(part);
        for (int sub = 0; sub < state.subParts; ++sub) {
            const SUBPART_SOUND sound = QL().GetSubPartSound(part, sub);
            state.keys.push_back(sound.Key);
            state.origins.push_back(sound.Origin);
        }
        return state;
    }
    std::map<int, PART_STATE> SongState()
    {
        std::map<int, PART_STATE> state;
        for (int part : SongParts())
            state[part] = PartState(part);
        return state;
    }

    // The sub-part rows of the song's parts in the Part View, the pane filled anew.
    int SubPartRows()
    {
        CPartView* pane = Frame()->GetPartView();
        pane->FillPartView();
        Settle();
        int rows = 0;
        for (int part : SongParts())
            for (int sub = 0; sub < QL().GetSubPartCount(part) + 1; ++sub)
                rows += pane->GetTree()->FindItem(
                            CPartView::MakeItemData(part, sub, INSTRUMENT_QL_4M, PART_NODE_SUB_PART, nullptr)) != nullptr;
        return rows;
    }

    // What the simulated arranger holds as the part's sound: bank MSB, bank LSB, program.
    std::vector<int> Held(int part)
    {
        const QLToneSound sound = m_QL.PartSound(part);
        return {sound.msb, sound.lsb, sound.program};
    }
    // The sound the active sub-part of the part plays, as the simulated arranger holds it.
    std::vector<int> Playing(int part) { return PatchOfKey(QL().GetSubPartSound(part, QL().GetActiveSubPart(part)).Key); }

    // Per song part, the volume, pan, reverb and chorus its strip on the song mixer shows; -1
    // where it shows "---".
    std::map<int, std::vector<int>> MixerValues()
    {
        std::map<int, std::vector<int>> values;
        CMiruvoView* mixer = OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M,
                                                   ARRANGER_PAGE_SONG_PARTS);
        EXPECT_NE(mixer, nullptr);
        if (!mixer)
            return values;
        Settle();
        auto read = [](const CPanelValue& binding) {
            int value = -1;
            return binding.Read(&value) && value != LUT_UNSET ? value : -1;
        };
        for (int part : SongParts()) {
            std::vector<int>& strip = values[part];
            strip.push_back(read(mixer->GetVerticalFader(part)->GetBinding()));
            for (int knob : {part + 64, part + 32, part})  // pan, reverb, chorus
                strip.push_back(read(mixer->GetKnob(knob)->GetBinding()));
        }
        return values;
    }
    // Each of those values that the mixer shows is the one the simulated arranger holds in its
    // song part's memory.
    void ExpectHeldAsShown(const std::map<int, std::vector<int>>& shown)
    {
        constexpr BYTE kSongBlock = 0x40;
        constexpr BYTE kOffsets[] = {0x19, 0x1C, 0x22, 0x21};  // level, pan, reverb, chorus
        for (const auto& [part, values] : shown)
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i] >= 0)
                    EXPECT_EQ(m_QL.PartByte(kSongBlock, part, kOffsets[i]), values[i])
                        << "part " << part + 1 << ", mixer value " << i;
    }

    // PLAY in the Track View until every note of the song has reached the arranger (or a bound),
    // then STOP; the note-ons that arrived, per channel.
    std::map<int, int> PlayOnce(const SONG_SHAPE& shape)
    {
        const size_t from = m_QL.Received().size();
        auto total = [&] {
            int sum = 0;
            for (const auto& [channel, n] : NoteOnsReceived(m_QL, from))
                sum += n;
            return sum;
        };
        Frame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
        this->SettleUntil([&] { return total() >= kNotes * static_cast<int>(shape.tracks.size()); }, 20000);
        SongPlayer().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
        this->SettleUntil([&] {
            return SongPlayer().GetPlayThread() && SongPlayer().GetPlayThread()->GetPlayState() == PLAY_STATE_IDLE;
        });
        this->Flush();
        return NoteOnsReceived(m_QL, from);
    }
    void ExpectEveryNote(const SONG_SHAPE& shape, const std::map<int, int>& notes)
    {
        for (const SONG_TRACK& t : shape.tracks)
            EXPECT_EQ(notes.count(t.channel) ? notes.at(t.channel) : 0, kNotes) << "channel " << t.channel + 1;
    }

    // The command from the menu, as the user takes it; the Global Settings dialog it opens left
    // with OK as it opened.
    void Take(const ROAD& road, CInstrument* instrument = nullptr)
    {
        if (!instrument)
            instrument = &QL();
        CAppCommands* commands = m_App->GetCommands();
        commands->UpdateActions();
        QAction* action = commands->GetActions().Find(road.command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        if (*road.keys) {
            ASSERT_FALSE(action->shortcuts().isEmpty());
            EXPECT_EQ(action->shortcuts().front(), QKeySequence(road.keys));
        }
        std::string title;
        // The dialog left with OK, on the arranger named when one is.
        auto answer = [&](const char* arranger) {
            m_Vexa.World().Modals().Push([&title, arranger](QDialog* dialog) {
                title = dialog->windowTitle().toStdString();
                if (arranger)
                    EXPECT_TRUE(Choose(dialog, IDC_SETTINGS_ARRANGER, arranger));
                ClickDlgItem(dialog, IDOK);
            });
        };
        if (road.road == Road::ArrangerChoice) {
            answer("-- No Arranger --");
            action->trigger();
            this->Flush();
            EXPECT_EQ(title, "Global Settings");
            ASSERT_FALSE(m_App->m_App.m_Settings.IsInstrumentEnabled(INSTRUMENT_QL_4M));
            ASSERT_EQ(QL().GetInputThread(), nullptr);
            title.clear();
            commands->UpdateActions();
            ASSERT_TRUE(action->isEnabled());
        }
        if (road.road != Road::Reconnect)
            answer(road.road == Road::ArrangerChoice ? "Zorvan QL-4m" : nullptr);
        action->trigger();
        // The arranger's jobs done; what the instrument's input thread was handed has gone on to
        // the output thread, and out.
        this->Flush();
        ASSERT_TRUE(instrument->GetInputThread() && ThreadReached(instrument->GetInputThread()->m_nThreadID));
        ASSERT_TRUE(OutputSent(instrument->GetOutputThread()));
        Settle();
        EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
        if (road.road != Road::Reconnect)
            EXPECT_EQ(title, "Global Settings");
        ASSERT_TRUE(instrument->ArePortsOpen(true, true));
    }

    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
            texts.push_back(box.text);
        return texts;
    }

    // A sound other than the one the sub-part plays, chosen in its part page's sound list with a
    // click, as the user chooses it; its key.
    int ChooseOnPartPage(int part, int subPart)
    {
        const int playing = QL().GetSubPartSound(part, subPart).Key;
        CMiruvoView* page = this->OpenPage(VIEW_KIND_PART_MAIN, part, subPart);
        EXPECT_NE(page, nullptr);
        if (!page)
            return -1;
        constexpr int kFirstListDisplay = 15;
        constexpr int kListDisplays = 35;
        for (int i = 0; i < kListDisplays; ++i) {
            CPanelDisplay* display = page->GetDisplay(kFirstListDisplay + i);
            const int key = display->GetValue();
            if (key < 0 || key == playing)
                continue;
            const RECT r = display->GetRedrawRect();
            PanelClick(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            this->Flush();
            return key;
        }
        ADD_FAILURE() << "the part page lists no other sound";
        return -1;
    }

    // Each road in turn, with each song shape: the song loaded, played once, a sound chosen on the
    // part page of its first track; the road taken; then the song's parts and sounds are as they
    // were, the Part View has its sub-part rows, and PLAY plays every note into the sounds the
    // views name, with no question.
    void EveryRoadKeepsTheSong(const char* shot)
    {
        for (const ROAD& road : kRoads) {
            for (const SONG_SHAPE& shape : kShapes) {
                SCOPED_TRACE(std::string(road.name) + ", " + shape.name);
                ASSERT_NO_FATAL_FAILURE(Load(shape));
                m_Vexa.Boxes().Clear();
                ExpectEveryNote(shape, PlayOnce(shape));
                const CSubstitute* first = nullptr;
                for (const CSubstitute& s : Song()->m_Substitutes)
                    if (s.m_Track >= 0 && !first)
                        first = &s;
                ASSERT_NE(first, nullptr);
                const int chosen = ChooseOnPartPage(first->m_PartIndex, first->m_SubPart);
                const SUBPART_SOUND afterChoice = QL().GetSubPartSound(first->m_PartIndex, first->m_SubPart);
                ASSERT_EQ(afterChoice.Key, chosen);
                ASSERT_EQ(afterChoice.Origin, SUBPART_SOUND_DEFINED);
                const std::map<int, PART_STATE> before = SongState();
                const int rows = SubPartRows();
                ASSERT_GT(rows, 0);
                const std::map<int, std::vector<int>> mixer = MixerValues();
                ExpectHeldAsShown(mixer);

                ASSERT_NO_FATAL_FAILURE(Take(road));
                EXPECT_EQ(SongState(), before);
                EXPECT_EQ(SubPartRows(), rows);
                // Before PLAY the arranger holds the song's sounds and mixer values, as the views
                // name them.
                for (int part : SongParts())
                    EXPECT_EQ(Held(part), Playing(part)) << "part " << part + 1 << " before PLAY";
                EXPECT_EQ(MixerValues(), mixer);
                ExpectHeldAsShown(mixer);
                m_QL.ClearTrace();
                ExpectEveryNote(shape, PlayOnce(shape));
                EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
                for (int part : SongParts())
                    EXPECT_EQ(Held(part), Playing(part)) << "part " << part + 1;
                EXPECT_EQ(Held(first->m_PartIndex), PatchOfKey(chosen)) << "the chosen sound is lost";
                if (road.road == Road::GlobalSettings && shape.name == kShapes[0].name) {
                    Frame()->GetPartView()->FillPartView();
                    this->Grab(shot);
                }
            }
        }
    }

    // The arranger switched off and on (its song parts' sounds emptied by a GS reset, as its
    // start leaves them), then Re-Connect or Global Settings OK: before PLAY, the arranger holds
    // for each of the song's parts the sound the part plays in the program.
    void AnEmptiedArrangerGetsTheSongsSoundsAgain()
    {
        const SONG_SHAPE& shape = kShapes[0];
        ASSERT_NO_FATAL_FAILURE(Load(shape));
        ExpectEveryNote(shape, PlayOnce(shape));
        for (const ROAD& road : kRoads) {
            SCOPED_TRACE(road.name);
            m_QL.Receive(kGsReset.data(), kGsReset.size());
            for (int part : SongParts())
                ASSERT_EQ(Held(part)[2], -1) << "part " << part + 1 << " not emptied";
            m_Vexa.Boxes().Clear();
            ASSERT_NO_FATAL_FAILURE(Take(road));
            for (int part : SongParts())
                EXPECT_EQ(Held(part), Playing(part)) << "part " << part + 1;
            EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
        }
    }
};

class SongOnArranger : public KeepSongTest<ArrangerProgramTest> {};

class SongOnArrangerBesideModule : public KeepSongTest<BothInstrumentsProgramTest> {
protected:
    // The song loaded on the module instead.
    void LoadOnModule(const SONG_SHAPE& shape)
    {
        m_Vexa.World().Modals().Push([](QDialog* window) {
            EXPECT_TRUE(Choose(window, IDC_INSTRUMENT_COMBO, "Cantara"));
            ClickDlgItem(window, IDOK);
        });
        LoadGmSong(m_Vexa, Player(), WriteShape(m_Vexa, shape), shape.row);
        FlushBoth();
        ASSERT_NE(Song(), nullptr);
    }
};

} // namespace

TEST_F(SongOnArranger, EveryRoadKeepsTheSongAndPlaysEveryNote)
{
    EveryRoadKeepsTheSong("keep-song-arranger-part-view");
}

TEST_F(SongOnArranger, AnEmptiedArrangerGetsTheSongsSoundsAgain)
{
    AnEmptiedArrangerGetsTheSongsSoundsAgain();
}

// Global Settings leaves the sound module disabled: the song on the arranger plays on.
TEST_F(SongOnArrangerBesideModule, EveryRoadKeepsTheSongAndPlaysEveryNote)
{
    EveryRoadKeepsTheSong("keep-song-both-part-view");
}

TEST_F(SongOnArrangerBesideModule, AnEmptiedArrangerGetsTheSongsSoundsAgain)
{
    AnEmptiedArrangerGetsTheSongsSoundsAgain();
}

// The song on the module instead, switched off and on, then Re-Connect: before PLAY the module
// holds, for each of the song's parts, the sound the part plays in the program.
TEST_F(SongOnArrangerBesideModule, AnEmptiedModuleGetsTheSongsSoundsAgainOnReconnect)
{
    const SONG_SHAPE& shape = kShapes[0];
    ASSERT_NO_FATAL_FAILURE(LoadOnModule(shape));
    std::vector<int> parts;
    for (const CSubstitute& s : Song()->m_Substitutes) {
        if (s.m_Track < 0)
            continue;
        ASSERT_EQ(s.m_InstrumentId, INSTRUMENT_SOUND_MODULE);
        parts.push_back(s.m_PartIndex);
    }
    auto held = [this](int part) {
        return std::vector<int>{m_Cantara.PartValue(part, 0x06), m_Cantara.PartValue(part, 0x07),
                                m_Cantara.PartValue(part, 0x08)};
    };
    auto playing = [this](int part) {
        return PatchOfKey(Module().GetSubPartSound(part, Module().GetActiveSubPart(part)).Key);
    };
    const size_t from = m_Cantara.Received().size();
    PlayUntil([&] { return NoteOnsReceived(m_Cantara, from).size() == shape.tracks.size(); });
    for (int part : parts)
        ASSERT_EQ(held(part), playing(part)) << "part " << part + 1;

    m_Cantara.Receive(kGsReset.data(), kGsReset.size());
    bool emptied = false;
    for (int part : parts)
        emptied = emptied || held(part) != playing(part);
    ASSERT_TRUE(emptied);
    m_Vexa.Boxes().Clear();
    ASSERT_NO_FATAL_FAILURE(Take(RoadOf(Road::Reconnect), &Module()));
    for (int part : parts)
        EXPECT_EQ(held(part), playing(part)) << "part " << part + 1;
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

// The GM2 song on the module, which Global Settings then disables: PLAY asks, for each track that
// plays notes, whether to mute it; not for the control track, nor for a track of controllers only.
TEST_F(SongOnArrangerBesideModule, PlayAsksOnlyAboutTheTracksThatPlayNotesOnTheDisabledModule)
{
    const SONG_SHAPE shape = {"gm2-module",
                              kOriginalRowGm2,
                              {{0, 0}, {1, 33}, {2, 48}, {3, 25}, {4, 0}, {kGmDrumChannel, 0, 120, 0},
                               {6, -1, -1, -1, 100, false}}};
    ASSERT_NO_FATAL_FAILURE(LoadOnModule(shape));
    // The tracks the Track View numbers from 1 that play notes.
    std::vector<int> withNotes;
    for (int track = 0; track < SONG_TRACKS; ++track)
        if (Song()->m_Tracks[track].HasNotes(0))
            withNotes.push_back(track + 1);
    ASSERT_EQ(withNotes.size(), 6u);

    ASSERT_NO_FATAL_FAILURE(Take(RoadOf(Road::GlobalSettings)));
    ASSERT_FALSE(m_App->m_App.m_Settings.IsInstrumentEnabled(INSTRUMENT_SOUND_MODULE));
    m_Vexa.Boxes().Clear();
    // Each question answered Yes: the track is muted and playing starts.
    Frame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
    ASSERT_TRUE(SettleUntil([&] { return Player().GetPlayThread()->GetPlayState() == PLAY_STATE_PLAYING; }))
        << ::testing::PrintToString(Boxes());
    Player().OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    ASSERT_TRUE(SettleUntil([&] { return Player().GetPlayThread()->GetPlayState() == PLAY_STATE_IDLE; }));

    std::vector<std::string> asked;
    for (int number : withNotes) {
        CString text;
        text.Format("Instrument %s %s is assigned to Track %d.\nBut instrument is not available.\nDo you want to "
                    "mute track %d?",
                    Module().m_MakerName.GetString(), Module().m_ModelName.GetString(), number, number);
        asked.push_back(text.GetString());
    }
    EXPECT_EQ(Boxes(), asked);
}
