// PLAY after PAUSE, and PLAY from a later position, in the running program with a GM song on the
// simulated QL-4m. After PAUSE, before the first note of the resumed song the arranger receives the
// song's state at the position (each controller, program and pitch bend of a channel once, its last
// value before the position; data entry with its RPN and NRPN selections as the song gave them) and
// a note-off only for a note that sounds there; the arranger, whose values the musician changed
// while the song was paused, then holds that state: the lead's sound, its pitch-bend range and NRPN
// value, the last controllers and pitch bend. From a later position, the lead's last program takes
// the bank it was played with, not one selected after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QThread>

#include "app/shared/OperationMode.h"
#include "app/shared/SongPosition.h"
#include "app/songs/CEditorPlayer.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/PanelControlSteps.h"
#include "tests/peers/PeerChannels.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kLeadChannel = 0;
constexpr int kQuarter = 480;       // ticks per quarter; 120 quarters a minute
constexpr int kSteps = 16;          // controller steps, a sixteenth apart, in the first bar
constexpr int kStepTicks = kQuarter / 4;
constexpr int kPauseAfter = 2880;   // the song is paused once it has played this far
static_assert(kSteps * kStepTicks < kPauseAfter, "every controller comes before the pause");
constexpr int kSongLength = 24 * kQuarter;
// Notes end on ticks where no note starts: a lead note lasts about a dotted quarter; a drum note
// starts every sixteenth and lasts a thirty-second.
constexpr int kLeadLength = 700;
constexpr int kDrumStep = kQuarter / 4;
constexpr int kDrumLength = kQuarter / 8;

struct SONG_EVENT {
    int ticks;
    Bytes bytes;
};

// The lead's pitch-bend range (RPN 0/0) and vibrato rate (NRPN 1/8), each selection closed by the
// null RPN; then a bank select after the lead's last program.
constexpr int kBendRange = 12;
constexpr int kVibratoRate = 90;
constexpr BYTE kNrpnVibratoRate[2] = {1, 8};
constexpr BYTE kLeadSound[3] = {16, 5, 56};  // bank MSB, LSB and program of the lead's last program
constexpr int kLateBankTicks = 1500;
constexpr BYTE kLateBank[2] = {8, 0};
static_assert(kLateBankTicks < kPauseAfter, "the bank select after the program comes before the pause");

// The lead on channel 1: bank 0/0 and program 0, its pitch-bend range and vibrato rate, then bank
// 16/5 and program 56 and, after it, bank 8/0 without a program; volume, expression and pitch bend
// in steps; quarter notes that last longer, so two may sound at once. The drums on channel 10:
// program 0, volume and pan in steps, short notes every sixteenth.
std::vector<SONG_EVENT> LeadEvents()
{
    std::vector<SONG_EVENT> events = {{0, {0xB0, 0, 0}},
                                      {0, {0xB0, 32, 0}},
                                      {0, {0xC0, 0}},
                                      {0, {0xB0, 7, 100}},
                                      {0, {0xB0, 10, 64}},
                                      {0, {0xB0, 101, 0}},
                                      {0, {0xB0, 100, 0}},
                                      {0, {0xB0, 6, kBendRange}},
                                      {0, {0xB0, 101, 127}},
                                      {0, {0xB0, 100, 127}},
                                      {240, {0xB0, 99, kNrpnVibratoRate[0]}},
                                      {240, {0xB0, 98, kNrpnVibratoRate[1]}},
                                      {240, {0xB0, 6, kVibratoRate}},
                                      {240, {0xB0, 101, 127}},
                                      {240, {0xB0, 100, 127}}};
    for (int k = 0; k < kSteps; ++k) {
        const int bend = 8192 + 200 * k;
        events.push_back({kStepTicks * k, {0xB0, 7, static_cast<BYTE>(40 + 5 * k)}});
        events.push_back({kStepTicks * k, {0xB0, 11, static_cast<BYTE>(127 - k)}});
        events.push_back({kStepTicks * k, {0xE0, static_cast<BYTE>(bend & 0x7F), static_cast<BYTE>(bend >> 7)}});
    }
    events.push_back({1200, {0xB0, 0, kLeadSound[0]}});
    events.push_back({1200, {0xB0, 32, kLeadSound[1]}});
    events.push_back({1200, {0xC0, kLeadSound[2]}});
    events.push_back({kLateBankTicks, {0xB0, 0, kLateBank[0]}});
    events.push_back({kLateBankTicks, {0xB0, 32, kLateBank[1]}});
    for (int q = 0; q * kQuarter < kSongLength; ++q) {
        const BYTE note = static_cast<BYTE>(60 + q % 12);
        events.push_back({q * kQuarter, {0x90, note, 90}});
        events.push_back({q * kQuarter + kLeadLength, {0x80, note, 0}});
    }
    return events;
}

std::vector<SONG_EVENT> DrumEvents()
{
    const BYTE c = 0x09;
    std::vector<SONG_EVENT> events = {{0, {static_cast<BYTE>(0xC0 | c), 0}}, {0, {static_cast<BYTE>(0xB0 | c), 7, 90}}};
    for (int k = 0; k < kSteps; ++k) {
        const int at = kStepTicks * k + kStepTicks / 2;
        events.push_back({at, {static_cast<BYTE>(0xB0 | c), 7, static_cast<BYTE>(50 + 4 * k)}});
        events.push_back({at, {static_cast<BYTE>(0xB0 | c), 10, static_cast<BYTE>(30 + 5 * k)}});
    }
    const BYTE notes[3] = {36, 38, 42};
    for (int t = 0, k = 0; t < kSongLength; t += kDrumStep, ++k) {
        events.push_back({t, {static_cast<BYTE>(0x90 | c), notes[k % 3], 100}});
        events.push_back({t + kDrumLength, {static_cast<BYTE>(0x80 | c), notes[k % 3], 0}});
    }
    return events;
}

// The two tracks in time order (a stable sort keeps the order of events of one tick).
std::vector<std::vector<SONG_EVENT>> SongTracks()
{
    std::vector<std::vector<SONG_EVENT>> tracks = {LeadEvents(), DrumEvents()};
    for (auto& track : tracks)
        std::stable_sort(track.begin(), track.end(),
                         [](const SONG_EVENT& a, const SONG_EVENT& b) { return a.ticks < b.ticks; });
    return tracks;
}

std::string WriteResumeSong(VexaWorld& vexa)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, kQuarter, 120);
    const char* names[] = {"Lead", "Drums"};
    const std::vector<std::vector<SONG_EVENT>> tracks = SongTracks();
    for (size_t t = 0; t < tracks.size(); ++t) {
        file.m_Tracks[t].m_Name = names[t];
        for (const SONG_EVENT& e : tracks[t]) {
            CEventMIDI event;
            event.m_Ticks = e.ticks;
            event.m_Status = e.bytes[0];
            event.m_Data1 = e.bytes[1];
            event.m_Data2 = e.bytes.size() > 2 ? e.bytes[2] : 0;
            file.m_Tracks[t].m_EventList.AddTail(event);
        }
    }
    const std::string base = vexa.World().File("Resume");
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// The note-offs (channel, note) the arranger is to receive from the position up to the first note
// that starts there or after it: one for each note that sounds at the position (on before it, not
// yet off), then the song's own note-offs up to that note.
std::multiset<std::pair<int, int>> NoteOffsUpToTheNextNote(int position)
{
    std::set<std::pair<int, int>> sounding;
    int next = INT_MAX;
    for (const auto& track : SongTracks())
        for (const SONG_EVENT& e : track) {
            const std::pair<int, int> note{e.bytes[0] & 0x0F, e.bytes[1]};
            const bool on = (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0;
            if (e.ticks >= position) {
                if (on)
                    next = std::min(next, e.ticks);
            } else if (on) {
                sounding.insert(note);
            } else if ((e.bytes[0] & 0xF0) == 0x80) {
                sounding.erase(note);
            }
        }
    std::multiset<std::pair<int, int>> offs(sounding.begin(), sounding.end());
    for (const auto& track : SongTracks())
        for (const SONG_EVENT& e : track)
            if (e.ticks >= position && e.ticks < next && (e.bytes[0] & 0xF0) == 0x80)
                offs.insert({e.bytes[0] & 0x0F, e.bytes[1]});
    return offs;
}

// The last message of a channel's status (and controller) before the position.
Bytes LastBefore(int position, BYTE status, int controller = -1)
{
    Bytes last;
    for (const auto& track : SongTracks())
        for (const SONG_EVENT& e : track)
            if (e.ticks < position && e.bytes[0] == status && (controller < 0 || e.bytes[1] == controller))
                last = e.bytes;
    return last;
}

bool IsNoteOn(const Bytes& m)
{
    return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0;
}

bool IsNoteOff(const Bytes& m)
{
    return m.size() == 3 && ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0));
}

bool IsDataEntry(const Bytes& m)
{
    return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && PeerChannels::IsSelectionOrDataEntry(m[1]);
}

// The song's data entries and RPN / NRPN selections before the position, in the order played.
std::vector<Bytes> DataEntriesBefore(int position)
{
    std::vector<Bytes> entries;
    for (const auto& track : SongTracks())
        for (const SONG_EVENT& e : track)
            if (e.ticks < position && IsDataEntry(e.bytes))
                entries.push_back(e.bytes);
    return entries;
}

// What a message sets on the arranger, as one key per value: a controller of a channel, a
// channel's program or pitch bend, a GS address, a part's sound; another SysEx as itself.
Bytes ValueKey(const Bytes& m)
{
    if (m.empty())
        return m;
    const int kind = m[0] & 0xF0;
    if (kind == 0xB0 && m.size() == 3)
        return {m[0], m[1]};
    if ((kind == 0xC0 || kind == 0xE0 || kind == 0xD0) && m.size() >= 2)
        return {m[0]};
    const bool dataSet = m.size() >= 10 && m[0] == 0xF0 && m[1] == 0x41 && m[3] == 0x42 && m[4] == 0x12;
    if (dataSet && m[5] >= 0x40)
        return Bytes(m.begin(), m.begin() + 8);  // a GS address
    if (dataSet)
        return Bytes(m.begin(), m.begin() + 6);  // the sound of a part
    return m;
}

class ResumeOnArranger : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    // Loads the song; the part that plays the lead (-1 without one).
    int LoadResumeSong()
    {
        LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, WriteResumeSong(m_Vexa), kOriginalRowGm);
        Flush();
        CEditorSong* song = m_App->m_App.m_EditorPlayer.GetSong();
        if (!song)
            return -1;
        for (const CSubstitute& s : song->m_Substitutes)
            if (s.m_Track >= 0 && s.m_OriginalChannel == kLeadChannel)
                return s.m_PartIndex;
        return -1;
    }
    // PLAY; once the arranger received the first note, what it holds then (the notes change
    // nothing of it); then PAUSE.
    void PlayToTheFirstNote(int leadPart, PeerChannels* held, QLToneSound* sound)
    {
        TrackCommand(ID_PLAY_SONG);
        auto firstNote = [&] {
            const std::vector<Bytes> received = m_QL.Received();
            if (std::find_if(received.begin(), received.end(), IsNoteOn) == received.end())
                return false;
            *held = m_QL.Channels();
            *sound = m_QL.PartSound(leadPart);
            return true;
        };
        ASSERT_TRUE(SettleUntil(firstNote)) << m_Vexa.Boxes().LastText();
        TrackCommand(ID_PAUSE_SONG);
        ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_IDLE; }));
        Flush();
    }
    static std::vector<int> Sound(const QLToneSound& s) { return {s.msb, s.lsb, s.program}; }
};

TEST_F(ResumeOnArranger, PlayAfterPauseSendsTheStateAtThePositionOnce)
{
    const int leadPart = LoadResumeSong();
    ASSERT_GE(leadPart, 0);

    // PLAY, and PAUSE once the controllers have all gone by.
    TrackCommand(ID_PLAY_SONG);
    ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_PLAYING && SongPosition.load() >= kPauseAfter; }))
        << m_Vexa.Boxes().LastText();
    TrackCommand(ID_PAUSE_SONG);
    ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_IDLE; }));
    Flush();
    const int position = SongPosition.load();
    ASSERT_GE(position, kPauseAfter);
    ASSERT_LT(position, kSongLength - 4 * kQuarter) << "the song played too far to resume";

    // While the song is paused the musician changes the lead's pitch-bend range, vibrato rate,
    // volume and expression on the arranger; then PLAY again: what the arranger receives up to the
    // first note of the resumed song, and what it then holds.
    const std::vector<Bytes> changed = {{0xB0 | kLeadChannel, 101, 0},   {0xB0 | kLeadChannel, 100, 0},
                                        {0xB0 | kLeadChannel, 6, 2},     {0xB0 | kLeadChannel, 99, 1},
                                        {0xB0 | kLeadChannel, 98, 8},    {0xB0 | kLeadChannel, 6, 64},
                                        {0xB0 | kLeadChannel, 101, 127}, {0xB0 | kLeadChannel, 100, 127},
                                        {0xB0 | kLeadChannel, 7, 20},    {0xB0 | kLeadChannel, 11, 20}};
    for (const Bytes& m : changed)
        m_QL.Receive(m.data(), m.size());
    ASSERT_EQ(2, m_QL.Channels().Rpn(kLeadChannel, 0, 0));
    m_QL.ClearTrace();
    PeerChannels held;
    QLToneSound sound;
    PlayToTheFirstNote(leadPart, &held, &sound);
    std::vector<Bytes> resume = m_QL.Received();
    resume.erase(std::find_if(resume.begin(), resume.end(), IsNoteOn), resume.end());

    // A note-off for each note that sounds at the position, and for no other (beside the song's own
    // before its next note).
    std::multiset<std::pair<int, int>> noteOffs;
    std::map<Bytes, int> values;
    std::vector<Bytes> dataEntries;
    for (const Bytes& m : resume) {
        if (IsNoteOff(m))
            noteOffs.insert({m[0] & 0x0F, m[1]});
        else if (IsDataEntry(m))
            dataEntries.push_back(m);
        else
            ++values[ValueKey(m)];
    }
    EXPECT_EQ(NoteOffsUpToTheNextNote(position), noteOffs) << noteOffs.size() << " note-offs at position " << position;
    // Each value of a channel once; data entry with its selections as the song gave them.
    for (const auto& [key, count] : values)
        EXPECT_EQ(count, 1) << "sent " << count << " times: " << ::testing::PrintToString(key);
    EXPECT_EQ(DataEntriesBefore(position), dataEntries);

    // The values sent are the last ones before the position: volume, pan and expression of the
    // lead, its pitch bend, volume and pan of the drums.
    const std::vector<Bytes> expected = {{0xB0 | kLeadChannel, 7},  {0xB0 | kLeadChannel, 10},
                                         {0xB0 | kLeadChannel, 11}, {0xE0 | kLeadChannel},
                                         {0xB0 | kGmDrumChannel, 7}, {0xB0 | kGmDrumChannel, 10}};
    for (const Bytes& key : expected)
        EXPECT_EQ(values.count(key), 1u) << "not sent: " << ::testing::PrintToString(key);
    for (const Bytes& m : resume) {
        const int kind = m[0] & 0xF0;
        if (m.size() == 3 && kind == 0xB0 && !IsDataEntry(m)) {
            EXPECT_EQ(m, LastBefore(position, m[0], m[1]));
        } else if (m.size() == 3 && kind == 0xE0) {
            EXPECT_EQ(m, LastBefore(position, m[0]));
        }
    }

    // The arranger holds the state at the position: the lead's sound with the bank its program was
    // played with (16/5, program 56; the bank 8/0 selected after it waits for a program), its
    // pitch-bend range and vibrato rate, and the last controllers and pitch bend of both channels.
    EXPECT_EQ((std::vector<int>{kLeadSound[0], kLeadSound[1], kLeadSound[2]}), Sound(sound));
    EXPECT_EQ(kBendRange, held.Rpn(kLeadChannel, 0, 0));
    EXPECT_EQ(kVibratoRate, held.Nrpn(kLeadChannel, kNrpnVibratoRate[0], kNrpnVibratoRate[1]));
    for (const auto& [channel, controller] : {std::pair<int, int>{kLeadChannel, 7}, {kLeadChannel, 10},
                                              {kLeadChannel, 11}, {kGmDrumChannel, 7}, {kGmDrumChannel, 10}}) {
        SCOPED_TRACE("channel " + std::to_string(channel + 1) + " controller " + std::to_string(controller));
        const Bytes last = LastBefore(position, static_cast<BYTE>(0xB0 | channel), controller);
        ASSERT_EQ(3u, last.size());
        EXPECT_EQ(last[2], held.Controller(channel, controller));
    }
    const Bytes bend = LastBefore(position, 0xE0 | kLeadChannel);
    ASSERT_EQ(3u, bend.size());
    EXPECT_EQ(bend[1] | bend[2] << 7, held.Bend(kLeadChannel));
}

// The song loaded, another sound of the lead's list tried, the position moved past the lead's last
// program and the bank selected after it with the play panel's position step, PLAY: the chase gives
// that program (56, after bank 16/5) the bank it was played with, not the bank 8/0 selected after
// it; before the first note it plays, the arranger holds that sound, the pitch-bend range and the
// vibrato rate.
TEST_F(ResumeOnArranger, PlayFromALaterPositionGivesTheLastProgramTheBankItWasPlayedWith)
{
    const int leadPart = LoadResumeSong();
    ASSERT_GE(leadPart, 0);
    // The user tries another sound of the lead's list first: the arranger plays it.
    CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, leadPart, 0);
    ASSERT_NE(nullptr, page);
    CPanelDisplay* other = nullptr;
    for (int i = 0; i < page->GetDisplayCount() && !other; ++i) {
        CPanelDisplay* d = page->GetDisplay(i);
        const int key = d->GetValue();
        if (d->IsVisible() && d->GetDisplayType() == PANEL_DISPLAY_SELECTOR_10 && key >= 0 &&
            key != (kLeadSound[2] | kLeadSound[0] << 8 | kLeadSound[1] << 16))
            other = d;
    }
    ASSERT_NE(nullptr, other);
    const int tried = other->GetValue();
    ASSERT_TRUE(PanelSelectorStep(page, other).Made);
    ASSERT_TRUE(WaitUntil([this] { Flush(); }, [&] {
        const QLToneSound s = m_QL.PartSound(leadPart);
        return s.program == (tried & 0xFF) && s.msb == (tried >> 8 & 0xFF) && s.lsb == (tried >> 16 & 0xFF);
    }));

    // The position moved on with the play panel's step, a quarter at a time.
    ASSERT_EQ(0, SongPosition.load());
    while (SongPosition.load() < kPauseAfter)
        m_App->m_App.m_EditorPlayer.OnPlayCommand(PLAY_COMMAND_POSITION_STEP, 1, 0);
    ASSERT_EQ(kPauseAfter, SongPosition.load());

    m_QL.ClearTrace();
    PeerChannels held;
    QLToneSound sound;
    PlayToTheFirstNote(leadPart, &held, &sound);
    EXPECT_EQ((std::vector<int>{kLeadSound[0], kLeadSound[1], kLeadSound[2]}), Sound(sound))
        << ::testing::PrintToString(m_QL.Received());
    EXPECT_EQ(kBendRange, held.Rpn(kLeadChannel, 0, 0));
    EXPECT_EQ(kVibratoRate, held.Nrpn(kLeadChannel, kNrpnVibratoRate[0], kNrpnVibratoRate[1]));
}

} // namespace
