// General MIDI files of the common shapes (program changes without bank selects, no program change
// at all, drums on channel 10 with and without a program change, a GM2 drum bank, GM2 bank selects
// on melodic tracks, program 63 on channel 10, a conductor and eight tracks whose notes start at
// once, bank select 0 before every program change, a file that announces GM2 and selects the GM2
// sound sets by bank, made for the instrument the original-instrument dialog offers), opened for the
// first time in the running program on the simulated QL-4m, on the simulated Cantara-2 and on each
// of them while both are enabled, played twice at once, then once more after "Re-Connect all MIDI
// Links": no question is asked, every note reaches the instrument, and the instrument's own memory
// holds, for each track's part, the track's own sound (from the file's program and banks), which
// the views (and the arranger's part page header) name: a drum set on channel 10. While a song
// plays, losing the ports it plays into stops it as STOP does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QTreeWidgetItem>

#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/PanelPage.h"
#include "tests/app/main/SoundModuleProgram.h"

namespace {

struct GM_TRACK {
    const char* name;
    int channel;  // 0-based
    int program;  // -1: no program change
    int note;
    int bankMsb = -1;  // bank selects before the program change; -1: none
    int bankLsb = -1;
    int firstTick = 20;  // of the first note; the controllers come at tick 0
};

struct GM_FILE {
    const char* name;
    int row;  // of the original-instrument dialog: GM, GM2 or the row it offers
    std::vector<GM_TRACK> tracks;
    bool gm2On = false;  // the first track starts with GM2 System On
};

// The tracks with bank selects before their program changes: MSB and LSB on every track, or the
// GM2 sound sets (121/0 on the melodic tracks, the drum bank 120/0 on channel 10).
std::vector<GM_TRACK> WithBanks(std::vector<GM_TRACK> tracks, int msb, int drumMsb)
{
    for (GM_TRACK& t : tracks) {
        t.bankMsb = t.channel == kGmDrumChannel ? drumMsb : msb;
        t.bankLsb = 0;
    }
    return tracks;
}

std::vector<GM_TRACK> Tracks(int drumProgram, int melodicProgramOffset = 0)
{
    auto program = [melodicProgramOffset](int p) { return melodicProgramOffset < 0 ? -1 : p + melodicProgramOffset; };
    return {{"Piano", 0, program(0), 60},
            {"Bass", 1, program(33), 40},
            {"Strings", 2, program(48), 67},
            {"Guitar", 3, program(25), 64},
            {"Drums", kGmDrumChannel, drumProgram, 36},
            {"Brass", 5, program(61), 72}};
}

// The files of the common shapes.
std::vector<GM_FILE> CommonFiles()
{
    std::vector<GM_FILE> files = {
        {"programs-gm1", kOriginalRowGm, Tracks(0)},
        {"programs-gm2", kOriginalRowGm2, Tracks(-1)},
        {"no-programs-gm1", kOriginalRowGm, Tracks(-1, -1)},
        {"no-programs-gm2", kOriginalRowGm2, Tracks(-1, -1)},
        {"gm2-drum-bank", kOriginalRowGm2, Tracks(0)},
        {"drum-program-63", kOriginalRowGm, Tracks(63)},
        {"gm2-melodic-banks", kOriginalRowGm2, Tracks(0)},
    };
    files[4].tracks[4].bankMsb = 120;
    files[4].tracks[4].bankLsb = 0;
    // Variations of the GM2 sound set on two melodic tracks: bank 121, LSB 1 and 2.
    files[6].tracks[1].bankMsb = 121;
    files[6].tracks[1].bankLsb = 1;
    files[6].tracks[3].bankMsb = 121;
    files[6].tracks[3].bankLsb = 2;
    // And a bank of the QL-4m's own variations, LSB 5 of the two it has.
    files[6].tracks.push_back({"Trumpet", 6, 56, 74, 16, 5});
    // A conductor and eight tracks; the drum track has no program change, and every track starts
    // with its controllers and a note at tick 0.
    GM_FILE eight{"eight-tracks", kOriginalRowGm, {}};
    const int programs[7] = {0, 4, 24, 32, 48, 56, 73};
    for (int c = 0; c < 7; ++c)
        eight.tracks.push_back({"Melody", c, programs[c], 55 + 2 * c, -1, -1, 0});
    eight.tracks.push_back({"Drums", kGmDrumChannel, -1, 36, -1, -1, 0});
    files.push_back(eight);
    // Bank select 0 before every program change, as most sequencers write it, in a GM and a GM2
    // file; a file that announces GM2 and selects its sound sets by bank, answered GM2 and left at
    // the instrument the dialog offers.
    files.push_back({"bank-zero-gm1", kOriginalRowGm, WithBanks(Tracks(0), 0, 0)});
    files.push_back({"bank-zero-gm2", kOriginalRowGm2, WithBanks(Tracks(0), 0, 0)});
    files.push_back({"gm2-sets-gm2", kOriginalRowGm2, WithBanks(Tracks(0), 121, 120), true});
    files.push_back({"gm2-sets-offered", kOriginalRowOffered, WithBanks(Tracks(0), 121, 120), true});
    return files;
}

constexpr int kNotesPerTrack = 8;

// The drum set (bank MSB, bank LSB, program) each instrument plays for a GM drum program: its own
// kit of that program where it has one, else its standard kit. The QL-4m's kits are programs 0 to
// 61 of bank 111/4; the Cantara-2 has the GM2 kits in bank 120/0 and a kit of program 63 in 86/64.
struct DRUM_KIT {
    int instrument;
    int program;
    std::vector<int> patch;
    const char* name;
};
const DRUM_KIT kDrumKits[] = {
    {INSTRUMENT_QL_4M, 0, {111, 4, 0}, "Standard Kit"},
    {INSTRUMENT_QL_4M, 63, {111, 4, 0}, "Standard Kit"},
    {INSTRUMENT_SOUND_MODULE, 0, {120, 0, 0}, "Standard Kit GM"},
    {INSTRUMENT_SOUND_MODULE, 63, {86, 64, 63}, "Ballad Kit 4"},
};

// The sound (bank MSB, bank LSB, program) each instrument plays for a melodic track: for a program
// alone (bank -1) its General MIDI sound; for a GM2 bank select the sound of those banks where it
// has one, else its General MIDI sound of the program. The QL-4m's General MIDI sounds are programs
// 0 to 119 of its bank 0/0, and its own variations are banks 16 to 22 with LSB 4 and 5; it has no
// GM2 bank 121. The Cantara-2 has the General MIDI sounds in bank 121/0 and the GM2 variations in
// 121/1 and 121/2, and no bank 16.
struct MELODIC_SOUND {
    int instrument;
    int program;
    int bankMsb;
    int bankLsb;
    std::vector<int> patch;
    const char* name;
};
const MELODIC_SOUND kMelodicSounds[] = {
    {INSTRUMENT_QL_4M, 0, -1, -1, {0, 0, 0}, "Concert Grand"},
    {INSTRUMENT_QL_4M, 4, -1, -1, {0, 0, 4}, "Tine Piano"},
    {INSTRUMENT_QL_4M, 24, -1, -1, {0, 0, 24}, "Nylon Guitar"},
    {INSTRUMENT_QL_4M, 25, -1, -1, {0, 0, 25}, "Steel Guitar"},
    {INSTRUMENT_QL_4M, 32, -1, -1, {0, 0, 32}, "Upright Bass"},
    {INSTRUMENT_QL_4M, 33, -1, -1, {0, 0, 33}, "Finger Bass"},
    {INSTRUMENT_QL_4M, 48, -1, -1, {0, 0, 48}, "Full Strings"},
    {INSTRUMENT_QL_4M, 56, -1, -1, {0, 0, 56}, "Trumpet"},
    {INSTRUMENT_QL_4M, 61, -1, -1, {0, 0, 61}, "Brass Section"},
    {INSTRUMENT_QL_4M, 73, -1, -1, {0, 0, 73}, "Flute"},
    {INSTRUMENT_QL_4M, 33, 121, 1, {0, 0, 33}, "Finger Bass"},
    {INSTRUMENT_QL_4M, 25, 121, 2, {0, 0, 25}, "Steel Guitar"},
    {INSTRUMENT_QL_4M, 56, 16, 5, {16, 5, 56}, "Warm Trumpet"},
    {INSTRUMENT_QL_4M, 0, 121, 0, {0, 0, 0}, "Concert Grand"},
    {INSTRUMENT_QL_4M, 25, 121, 0, {0, 0, 25}, "Steel Guitar"},
    {INSTRUMENT_QL_4M, 33, 121, 0, {0, 0, 33}, "Finger Bass"},
    {INSTRUMENT_QL_4M, 48, 121, 0, {0, 0, 48}, "Full Strings"},
    {INSTRUMENT_QL_4M, 61, 121, 0, {0, 0, 61}, "Brass Section"},
    {INSTRUMENT_SOUND_MODULE, 0, -1, -1, {121, 0, 0}, "Grand Piano GM"},
    {INSTRUMENT_SOUND_MODULE, 4, -1, -1, {121, 0, 4}, "Tine EP GM"},
    {INSTRUMENT_SOUND_MODULE, 24, -1, -1, {121, 0, 24}, "Nylon Guitar GM"},
    {INSTRUMENT_SOUND_MODULE, 25, -1, -1, {121, 0, 25}, "Steel Guitar GM"},
    {INSTRUMENT_SOUND_MODULE, 32, -1, -1, {121, 0, 32}, "Upright Bass GM"},
    {INSTRUMENT_SOUND_MODULE, 33, -1, -1, {121, 0, 33}, "Finger Bass GM"},
    {INSTRUMENT_SOUND_MODULE, 48, -1, -1, {121, 0, 48}, "Viola GM"},
    {INSTRUMENT_SOUND_MODULE, 56, -1, -1, {121, 0, 56}, "Trumpet GM"},
    {INSTRUMENT_SOUND_MODULE, 61, -1, -1, {121, 0, 61}, "Brass Section GM"},
    {INSTRUMENT_SOUND_MODULE, 73, -1, -1, {121, 0, 73}, "Flute GM"},
    {INSTRUMENT_SOUND_MODULE, 33, 121, 1, {121, 1, 33}, "Finger Bass GM2"},
    {INSTRUMENT_SOUND_MODULE, 25, 121, 2, {121, 2, 25}, "Flamenco Gtr GM2"},
    {INSTRUMENT_SOUND_MODULE, 56, 16, 5, {121, 0, 56}, "Trumpet GM"},
    {INSTRUMENT_SOUND_MODULE, 0, 121, 0, {121, 0, 0}, "Grand Piano GM"},
    {INSTRUMENT_SOUND_MODULE, 25, 121, 0, {121, 0, 25}, "Steel Guitar GM"},
    {INSTRUMENT_SOUND_MODULE, 33, 121, 0, {121, 0, 33}, "Finger Bass GM"},
    {INSTRUMENT_SOUND_MODULE, 48, 121, 0, {121, 0, 48}, "Viola GM"},
    {INSTRUMENT_SOUND_MODULE, 61, 121, 0, {121, 0, 61}, "Brass Section GM"},
};

// The instrument's sound of that patch, which must bear that name.
const SOUND_TYPE* NamedSound(CInstrument* instrument, const std::vector<int>& patch, const char* name)
{
    const SOUND_TYPE* sound = instrument->FindSoundByKey(patch[2] | patch[0] << 8 | patch[1] << 16, true);
    EXPECT_TRUE(sound && std::string(sound->Name) == name) << "the instrument has no " << name;
    return sound;
}

const SOUND_TYPE* DrumKit(CInstrument* instrument, int program)
{
    for (const DRUM_KIT& kit : kDrumKits)
        if (kit.instrument == instrument->m_TypeId && kit.program == program)
            return NamedSound(instrument, kit.patch, kit.name);
    ADD_FAILURE() << "no kit in the table for program " << program << " of instrument " << instrument->m_TypeId;
    return nullptr;
}

// The sound a track of the file is to play on the instrument, from the file's own bytes alone: on
// channel 10 the instrument's drum set of the track's program (its standard one without a program);
// elsewhere the instrument's sound of the track's program (program 0 without a program change) and,
// in a file not made for GM Level 1, of its bank selects (bank 0 names the General MIDI sound, as no
// bank select does).
const SOUND_TYPE* TrackSound(CInstrument* instrument, const GM_FILE& file, const GM_TRACK& t)
{
    const int program = t.program < 0 ? 0 : t.program;
    if (t.channel == kGmDrumChannel)
        return DrumKit(instrument, program);
    const bool banks = file.row != kOriginalRowGm && t.program >= 0 && t.bankMsb > 0;
    const int msb = banks ? t.bankMsb : -1;
    const int lsb = banks ? std::max(t.bankLsb, 0) : -1;
    for (const MELODIC_SOUND& m : kMelodicSounds)
        if (m.instrument == instrument->m_TypeId && m.program == program && m.bankMsb == msb && m.bankLsb == lsb)
            return NamedSound(instrument, m.patch, m.name);
    ADD_FAILURE() << "no sound in the table for program " << program << " bank " << msb << "/" << lsb
                  << " of instrument " << instrument->m_TypeId;
    return nullptr;
}

// Writes the file with the project's own writer: the conductor (tempo, metre) in the master track,
// then one named track per channel with volume, pan, the bank selects and the program change when
// it has them, and eight short notes, spacing ticks apart. Returns the path.
std::string WriteGmFile(VexaWorld& vexa, const GM_FILE& wanted, int spacing = 30)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 240, 120);
    for (size_t t = 0; t < wanted.tracks.size(); ++t) {
        const GM_TRACK& track = wanted.tracks[t];
        CTrackMIDI& out = file.m_Tracks[t];
        out.m_Name = track.name;
        CList<CEventMIDI>& events = out.m_EventList;
        const auto status = [&](int kind) { return static_cast<unsigned char>(kind | track.channel); };
        const auto controller = [&](int number, int value) {
            CEventMIDI cc;
            cc.m_Status = status(0xB0);
            cc.m_Data1 = static_cast<unsigned char>(number);
            cc.m_Data2 = static_cast<unsigned char>(value);
            events.AddTail(cc);
        };
        if (t == 0 && wanted.gm2On) {
            const unsigned char on[] = {0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7};
            const short length = sizeof on;
            CEventMIDI sysex;
            EXPECT_EQ(0, sysex.SetFromBytes(on, &length));
            events.AddTail(sysex);
        }
        controller(7, 100);
        controller(10, 64);
        if (track.bankMsb >= 0)
            controller(0, track.bankMsb);
        if (track.bankLsb >= 0)
            controller(32, track.bankLsb);
        if (track.program >= 0) {
            CEventMIDI program;
            program.m_Status = status(0xC0);
            program.m_Data1 = static_cast<unsigned char>(track.program);
            events.AddTail(program);
        }
        for (int k = 0; k < kNotesPerTrack; ++k) {
            CEventMIDI on;
            on.m_Ticks = spacing * k + track.firstTick;
            on.m_Status = status(0x90);
            on.m_Data1 = static_cast<unsigned char>(track.note + (k % 3));
            on.m_Data2 = 90;
            events.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 20;
            off.m_Status = status(0x80);
            off.m_Data2 = 0;
            events.AddTail(off);
        }
    }
    const std::string base = vexa.World().File(wanted.name);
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

// The texts of a substitute's sub-track row in the Track View and of its suggestion row.
std::string TrackViewRows(CVexaApp& app, CEditorSong* song, const CSubstitute* s)
{
    CTrackView* view = app.GetMainFrame()->GetTrackView();
    view->FillTrackView();
    const int index = static_cast<int>(s - song->m_Substitutes.data()) + 1;
    std::string text;
    for (int kind : {TRACK_ROW_SUB_TRACK, TRACK_ROW_SUGGESTION})
        if (QTreeWidgetItem* row = view->GetTree()->FindItem(MakeTrackIndexWord(kind, s->m_Track, index)))
            text += row->text(0).toStdString() + " | ";
    return text;
}

// The texts of the header of a part's Main page, drawn for the sub-part the part plays: its name
// and the name of its sound, with what the page adds (grade, program, category).
std::string PartPageHeader(CVexaApp& app, CInstrument* instrument, int part)
{
    constexpr double kHeaderBottom = 60;  // the header's texts stand above this panel line
    CMiruvoView* page = OpenPanelPage(app.GetCommands()->GetPanels(), instrument->m_TypeId, VIEW_KIND_PART_MAIN, part,
                                      instrument->GetActiveSubPart(part));
    if (!page)
        return "no page";
    std::string text = " | ";
    for (const PANEL_TEXT& t : PanelTexts(page))
        if (t.at.y() < kHeaderBottom)
            text += t.text + " | ";
    return text;
}

// Presses Play and waits until the expected note-ons of the tracks have reached the instrument (or
// a bound), then Stop; the note-ons that arrived, per channel.
std::map<int, int> PlayOnce(CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                            const std::vector<GM_TRACK>& tracks, const std::function<void()>& settle)
{
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    const size_t before = peer.Received().size();
    auto arrived = [&] { return NoteOnsReceived(peer, before); };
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

// "Re-Connect all MIDI Links between PC and Instruments" from the menu (Shift+F12): every enabled
// instrument is connected again.
void ReconnectFromMenu(CVexaApp& app, const std::function<void()>& settle)
{
    CAppCommands* commands = app.GetCommands();
    commands->UpdateActions();
    QAction* action = commands->GetActions().Find(ID_MIDI_RECONNECT);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    ASSERT_FALSE(action->shortcuts().isEmpty());
    EXPECT_EQ(action->shortcuts().front(), QKeySequence("Shift+F12"));
    action->trigger();
    settle();
    ASSERT_TRUE(app.m_App.AreAllInstrumentsConnected());
}

// What the simulated instrument holds as a part's sound: bank MSB, bank LSB, program.
using MemorySound = std::function<std::vector<int>(int part)>;

// Opens each file for the first time on the instrument and presses Play, twice: no box, every note
// arrives each time; the instrument's memory holds, for the part of each track, the track's own
// sound as the file's bytes name it (a drum set on channel 10, none on the others), every sound
// sent to that part was that one, and the Part View and the Track View name it.
void PlayCommonFiles(VexaWorld& vexa, CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                     const MemorySound& memory, const std::function<void()>& chooseInstrument,
                     const std::function<void()>& settle, const char* shot, const std::function<void(const char*)>& grab)
{
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    for (const GM_FILE& file : CommonFiles()) {
        SCOPED_TRACE(file.name);
        const std::string path = WriteGmFile(vexa, file);
        vexa.Boxes().Clear();
        peer.ClearTrace();
        if (chooseInstrument)
            chooseInstrument();
        LoadGmSong(vexa, player, path, file.row);
        settle();
        ASSERT_TRUE(OutputSent(instrument->GetOutputThread()));
        settle();
        CEditorSong* song = player.GetSong();
        ASSERT_NE(song, nullptr);
        if (file.row == kOriginalRowOffered)
            EXPECT_EQ(song->m_OriginalInstrumentId, instrument->m_TypeId) << "the dialog offers the song's instrument";

        // Played twice, then "Re-Connect all MIDI Links" and played again.
        for (int play = 1; play <= 3; ++play) {
            SCOPED_TRACE("play " + std::to_string(play));
            if (play == 3)
                ASSERT_NO_FATAL_FAILURE(ReconnectFromMenu(app, settle));
            const std::map<int, int> notes = PlayOnce(app, instrument, peer, file.tracks, settle);
            for (const GM_TRACK& t : file.tracks)
                EXPECT_EQ(notes.count(t.channel) ? notes.at(t.channel) : 0, kNotesPerTrack) << t.name;
        }
        std::vector<std::string> boxes;
        for (const MessageBoxRequest& box : vexa.Boxes().Shown())
            boxes.push_back(box.text);
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

        const std::vector<std::vector<BYTE>> received = peer.Received();
        for (const GM_TRACK& t : file.tracks) {
            SCOPED_TRACE(std::string(t.name) + " on channel " + std::to_string(t.channel + 1));
            const CSubstitute* s = nullptr;
            for (const CSubstitute& candidate : song->m_Substitutes)
                if (candidate.m_Track >= 0 && candidate.m_OriginalChannel == t.channel)
                    s = &candidate;
            ASSERT_NE(s, nullptr);
            // The track's own sound: the one chosen for it, else the one suggested for its program
            // (the channel's default without a program change).
            const SOUND_TYPE* sound = TrackSound(instrument, file, t);
            ASSERT_NE(sound, nullptr) << "the instrument has no sound for the track";
            const std::vector<int> own = PatchOfKey(sound->Patch.ID);
            if (t.program >= 0) {
                const int chosen = s->m_SelectedSound >= 0 ? s->m_SelectedSound : s->m_SuggestedSound;
                EXPECT_EQ(PatchOfKey(chosen), own) << "suggested instead of " << sound->Name;
            }
            const std::vector<int> held = memory(s->m_PartIndex);
            EXPECT_EQ(held, own) << "part " << s->m_PartIndex + 1 << " holds " << ::testing::PrintToString(held)
                                 << ", not " << sound->Name;
            ASSERT_NE(instrument->FindSoundByKey(held[2] | held[0] << 8 | held[1] << 16, true), nullptr)
                << "part " << s->m_PartIndex + 1 << " holds no sound of the instrument: " << ::testing::PrintToString(held);
            EXPECT_EQ(IsDrumSetOf(instrument, held), t.channel == kGmDrumChannel) << sound->Name;
            const std::vector<std::vector<int>> sent = PartSoundsSent(received, s->m_PartIndex);
            EXPECT_FALSE(sent.empty()) << "no sound was sent to part " << s->m_PartIndex + 1;
            for (const std::vector<int>& one : sent)
                EXPECT_EQ(one, own) << ::testing::PrintToString(one);
            const std::string text =
                SubPartRow(app, instrument->m_TypeId, s->m_PartIndex, instrument->GetActiveSubPart(s->m_PartIndex), settle);
            EXPECT_NE(text.find(sound->Name), std::string::npos) << text << " does not name " << sound->Name;
            EXPECT_NE(text.find("(active)"), std::string::npos) << text;
            // The Track View names it on the sub-track's row, or as its suggestion below it.
            const std::string track = TrackViewRows(app, song, s);
            EXPECT_NE(track.find(sound->Name), std::string::npos) << track << " does not name " << sound->Name;
            // The arranger's part page names it in its header.
            if (instrument->IsArrangerQL()) {
                const std::string header = PartPageHeader(app, instrument, s->m_PartIndex);
                EXPECT_NE(header.find(std::string(" | ") + sound->Name + " | "), std::string::npos)
                    << header << " does not name " << sound->Name;
            }
        }
        app.GetMainFrame()->GetTrackView()->FillTrackView();
        grab((std::string(shot) + "-" + file.name).c_str());
    }
}

// A GM2 file whose drums choose their kit the GM2 way (bank 120/0, program 0) played once, then
// "Accept all suggestions": every sub-part's sound becomes the one suggested for it (a drum set
// for channel 10, not the bank the instrument lacks), and no bank byte ever went out as 127.
void AcceptAllAfterAGm2DrumBank(VexaWorld& vexa, CVexaApp& app, CInstrument* instrument, CInstrumentPeer& peer,
                                const MemorySound& memory, const std::function<void()>& settle)
{
    const GM_FILE file = CommonFiles()[4];
    ASSERT_STREQ(file.name, "gm2-drum-bank");
    CEditorPlayer& player = app.m_App.m_EditorPlayer;
    peer.ClearTrace();
    LoadGmSong(vexa, player, WriteGmFile(vexa, file), file.row);
    settle();
    PlayOnce(app, instrument, peer, file.tracks, settle);
    app.GetMainFrame()->OnCmdMsg(ID_ASSIGN_ALL_SUGGESTED);
    settle();
    ASSERT_TRUE(OutputSent(instrument->GetOutputThread()));
    settle();
    CEditorSong* song = player.GetSong();
    ASSERT_NE(song, nullptr);
    for (const CSubstitute& s : song->m_Substitutes) {
        if (s.m_Track < 0)
            continue;
        SCOPED_TRACE("channel " + std::to_string(s.m_OriginalChannel + 1));
        int program = -1, msb = -1, lsb = -1;
        instrument->m_Parts[s.m_PartIndex]->GetDefinedPatch(s.m_SubPart, &program, &msb, &lsb);
        EXPECT_EQ((std::vector<int>{msb, lsb, program}), PatchOfKey(s.m_SuggestedSound));
        EXPECT_EQ(IsDrumSetOf(instrument, PatchOfKey(s.m_SuggestedSound)), s.m_OriginalChannel == kGmDrumChannel);
        EXPECT_EQ(memory(s.m_PartIndex), PatchOfKey(s.m_SuggestedSound));
    }
    for (const std::vector<BYTE>& m : peer.Received()) {
        const bool bankSelect = m.size() == 3 && (m[0] & 0xF0) == 0xB0 && (m[1] == 0 || m[1] == 32);
        EXPECT_FALSE(bankSelect && m[2] == 127) << ::testing::PrintToString(m);
    }
    for (int part = 0; part < 16; ++part)
        for (const std::vector<int>& sound : PartSoundsSent(peer.Received(), part))
            EXPECT_TRUE(sound[0] != 127 && sound[1] != 127) << "part " << part + 1 << ::testing::PrintToString(sound);
}

MemorySound ArrangerMemory(CQLArrangerPeer& peer)
{
    return [&peer](int part) {
        const QLToneSound sound = peer.PartSound(part);
        return std::vector<int>{sound.msb, sound.lsb, sound.program};
    };
}

MemorySound ModuleMemory(CCantaraPeer& peer)
{
    return [&peer](int part) {
        return std::vector<int>{peer.PartValue(part, 0x06), peer.PartValue(part, 0x07), peer.PartValue(part, 0x08)};
    };
}

// Answers the instrument choice (both instruments enabled) with the instrument of that model.
std::function<void()> Choose(VexaWorld& vexa, const char* model)
{
    return [&vexa, model] {
        vexa.World().Modals().Push([model](QDialog* window) {
            auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_INSTRUMENT_COMBO));
            ASSERT_NE(combo, nullptr);
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).contains(model))
                    combo->setCurrentIndex(i);
            ClickDlgItem(window, IDOK);
        });
    };
}

class GmSongOnArranger : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }
};

TEST_F(GmSongOnArranger, FilesOfEveryCommonShapePlayAtOnceWithEveryNoteAndTheSoundsTheViewsName)
{
    PlayCommonFiles(m_Vexa, *m_App, &QL(), m_QL, ArrangerMemory(m_QL), nullptr, [this] { Settle(); },
                    "gm-play-arranger", [this](const char* name) { Grab(name); });
}

TEST_F(GmSongOnArranger, AcceptingAllSuggestionsAfterAGm2DrumBankDefinesEachSuggestion)
{
    AcceptAllAfterAGm2DrumBank(m_Vexa, *m_App, &QL(), m_QL, ArrangerMemory(m_QL), [this] { Settle(); });
}

// The Track Editor of a sub-track (the Track View's "Select Sound") starts from the sound the
// sub-part plays, program 0 of bank 0/0 too: the arranger's piano that a GM file's program 0 gets.
TEST_F(GmSongOnArranger, TheTrackEditorStartsFromTheSoundTheSubPartPlays)
{
    const GM_FILE file = CommonFiles()[0];
    LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, WriteGmFile(m_Vexa, file), file.row);
    Flush();
    const SOUND_TYPE* playing = QL().FindPartSound(0, 0);
    ASSERT_NE(playing, nullptr);
    ASSERT_EQ(playing->Patch.ID & 0xFFFFFF, 0) << playing->Name;  // program 0, bank 0/0
    CTrackView* tracks = Frame()->GetTrackView();
    tracks->FillTrackView();
    Settle();
    QTreeWidgetItem* row = tracks->GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 1));
    ASSERT_NE(row, nullptr);
    tracks->GetTree()->SelectItem(row);
    std::string shown;
    m_Vexa.World().Modals().Push([&](QDialog* dialog) {
        shown = DlgItemText(dialog, IDC_EDITOR_CHOSEN_SOUND);
        GrabWindow(dialog, "track-editor-piano");
        ClickDlgItem(dialog, IDCANCEL);
    });
    tracks->OnCmdMsg(ID_SELECT_SOUND);
    Settle();
    EXPECT_EQ(shown, playing->Name);
}

class GmSongOnSoundModule : public SoundModuleProgramTest {};

TEST_F(GmSongOnSoundModule, AcceptingAllSuggestionsAfterAGm2DrumBankDefinesEachSuggestion)
{
    AcceptAllAfterAGm2DrumBank(m_Vexa, *m_App, &Module(), m_Cantara, ModuleMemory(m_Cantara), [this] { Settle(); });
}

TEST_F(GmSongOnSoundModule, FilesOfEveryCommonShapePlayAtOnceWithEveryNoteAndTheSoundsTheViewsName)
{
    PlayCommonFiles(m_Vexa, *m_App, &Module(), m_Cantara, ModuleMemory(m_Cantara), nullptr, [this] { Settle(); },
                    "gm-play-module", [this](const char* name) { Grab(name); });
}

class GmSongWithBothInstruments : public BothInstrumentsProgramTest {};

TEST_F(GmSongWithBothInstruments, FilesOfEveryCommonShapePlayOnTheModule)
{
    PlayCommonFiles(m_Vexa, *m_App, &Module(), m_Cantara, ModuleMemory(m_Cantara), Choose(m_Vexa, "Cantara"),
                    [this] { Settle(); }, "gm-play-both-module", [this](const char* name) { Grab(name); });
}

TEST_F(GmSongWithBothInstruments, FilesOfEveryCommonShapePlayOnTheArranger)
{
    PlayCommonFiles(m_Vexa, *m_App, &QL(), m_QL, ArrangerMemory(m_QL), Choose(m_Vexa, "QL-4m"), [this] { Settle(); },
                    "gm-play-both-arranger", [this](const char* name) { Grab(name); });
}

// Notes 5 s apart: a song that plays on while the test loses its ports.
constexpr int kLongSpacing = 2400;

// A song plays on the module for a while. Losing the arranger's ports, which the song does not play
// into, changes nothing; losing the module's ports stops it as STOP does: the play thread idle,
// the program ready again. Plugged in again and Re-Connect: PLAY plays the song's first notes
// without a question.
TEST_F(GmSongWithBothInstruments, LosingThePortsTheSongPlaysIntoStopsIt)
{
    CEditorPlayer& player = m_App->m_App.m_EditorPlayer;
    const GM_FILE file = CommonFiles()[0];
    Choose(m_Vexa, "Cantara")();
    LoadGmSong(m_Vexa, player, WriteGmFile(m_Vexa, file, kLongSpacing), file.row);
    FlushModule();
    m_Vexa.Boxes().Clear();
    auto playing = [&] { return player.GetPlayThread() && player.GetPlayThread()->GetPlayState() == PLAY_STATE_PLAYING; };
    auto stopped = [&] {
        return player.GetPlayThread() && player.GetPlayThread()->GetPlayState() == PLAY_STATE_IDLE &&
               m_App->m_App.GetTaskState() == TASK_READY;
    };
    auto firstNotes = [&] { return NoteOnsReceived(m_Cantara).size() == file.tracks.size(); };

    m_Cantara.ClearTrace();
    Frame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
    ASSERT_TRUE(SettleUntil([&] { return playing() && firstNotes(); })) << ::testing::PrintToString(NoteOnsReceived(m_Cantara));

    ASSERT_TRUE(VirtualMidi::Unplug("QL-4m"));
    ASSERT_TRUE(SettleUntil([&] { return !QL().ArePortsOpen(true, false) && !QL().ArePortsOpen(false, true); }));
    SettleUntil([] { return false; }, 300);
    EXPECT_TRUE(playing()) << "the song stopped although it does not play into the arranger";

    ASSERT_TRUE(VirtualMidi::Unplug("Cantara-2"));
    EXPECT_TRUE(SettleUntil(stopped)) << "still playing into the lost ports";
    Grab("gm-play-ports-lost");

    m_Vexa.Boxes().Clear();
    m_QL.OpenVirtual("QL-4m");
    m_Cantara.OpenVirtual("Cantara-2");
    ASSERT_NO_FATAL_FAILURE(ReconnectFromMenu(*m_App, [this] { Settle(); }));
    m_Cantara.ClearTrace();
    Frame()->GetTrackView()->OnCmdMsg(ID_PLAY_SONG);
    EXPECT_TRUE(SettleUntil(firstNotes)) << ::testing::PrintToString(NoteOnsReceived(m_Cantara));
    player.OnPlayCommand(PLAY_COMMAND_STOP, -1, 0x30000);
    EXPECT_TRUE(SettleUntil(stopped));
    std::vector<std::string> boxes;
    for (const MessageBoxRequest& box : m_Vexa.Boxes().Shown())
        boxes.push_back(box.text);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

} // namespace
