// PAUSE, then PLAY, in the running program with a GM song on the simulated QL-4m: before the first
// note of the resumed song the arranger receives the song's state at the position once (each
// controller, program, bank and pitch bend of a channel once, its last value before the position)
// and a note-off only for a note that sounds there; it holds the lead's last sound.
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
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"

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

// The lead on channel 1: bank 0/0 and program 0, then bank 16/5 and program 56; volume, expression
// and pitch bend in steps; quarter notes that last longer, so two may sound at once. The drums on
// channel 10: program 0, volume and pan in steps, short notes every sixteenth.
std::vector<SONG_EVENT> LeadEvents()
{
    std::vector<SONG_EVENT> events = {{0, {0xB0, 0, 0}}, {0, {0xB0, 32, 0}}, {0, {0xC0, 0}}, {0, {0xB0, 7, 100}},
                                      {0, {0xB0, 10, 64}}};
    for (int k = 0; k < kSteps; ++k) {
        const int bend = 8192 + 200 * k;
        events.push_back({kStepTicks * k, {0xB0, 7, static_cast<BYTE>(40 + 5 * k)}});
        events.push_back({kStepTicks * k, {0xB0, 11, static_cast<BYTE>(127 - k)}});
        events.push_back({kStepTicks * k, {0xE0, static_cast<BYTE>(bend & 0x7F), static_cast<BYTE>(bend >> 7)}});
    }
    events.push_back({1200, {0xB0, 0, 16}});
    events.push_back({1200, {0xB0, 32, 5}});
    events.push_back({1200, {0xC0, 56}});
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
};

TEST_F(ResumeOnArranger, PlayAfterPauseSendsTheStateAtThePositionOnce)
{
    LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, WriteResumeSong(m_Vexa), kOriginalRowGm);
    Flush();
    CEditorSong* song = m_App->m_App.m_EditorPlayer.GetSong();
    ASSERT_NE(song, nullptr);
    int leadPart = -1;
    for (const CSubstitute& s : song->m_Substitutes)
        if (s.m_Track >= 0 && s.m_OriginalChannel == kLeadChannel)
            leadPart = s.m_PartIndex;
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

    // PLAY again: what the arranger receives up to the first note of the resumed song.
    m_QL.ClearTrace();
    TrackCommand(ID_PLAY_SONG);
    auto firstNote = [&] {
        const std::vector<Bytes> received = m_QL.Received();
        return std::find_if(received.begin(), received.end(), IsNoteOn) != received.end();
    };
    ASSERT_TRUE(SettleUntil(firstNote)) << m_Vexa.Boxes().LastText();
    TrackCommand(ID_PAUSE_SONG);
    ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_IDLE; }));
    Flush();
    std::vector<Bytes> resume = m_QL.Received();
    resume.erase(std::find_if(resume.begin(), resume.end(), IsNoteOn), resume.end());

    // A note-off for each note that sounds at the position, and for no other (beside the song's own
    // before its next note).
    std::multiset<std::pair<int, int>> noteOffs;
    std::map<Bytes, int> values;
    for (const Bytes& m : resume) {
        if (IsNoteOff(m))
            noteOffs.insert({m[0] & 0x0F, m[1]});
        else
            ++values[ValueKey(m)];
    }
    EXPECT_EQ(NoteOffsUpToTheNextNote(position), noteOffs) << noteOffs.size() << " note-offs at position " << position;
    // Each value of a channel once.
    for (const auto& [key, count] : values)
        EXPECT_EQ(count, 1) << "sent " << count << " times: " << ::testing::PrintToString(key);

    // The values sent are the last ones before the position: volume, pan and expression of the
    // lead, its pitch bend, volume and pan of the drums; the arranger holds the lead's last sound
    // (bank 16/5, program 56).
    const std::vector<Bytes> expected = {{0xB0 | kLeadChannel, 7},  {0xB0 | kLeadChannel, 10},
                                         {0xB0 | kLeadChannel, 11}, {0xE0 | kLeadChannel},
                                         {0xB0 | kGmDrumChannel, 7}, {0xB0 | kGmDrumChannel, 10}};
    for (const Bytes& key : expected)
        EXPECT_EQ(values.count(key), 1u) << "not sent: " << ::testing::PrintToString(key);
    for (const Bytes& m : resume) {
        const int kind = m[0] & 0xF0;
        if (m.size() == 3 && kind == 0xB0)
            EXPECT_EQ(m, LastBefore(position, m[0], m[1]));
        else if (m.size() == 3 && kind == 0xE0)
            EXPECT_EQ(m, LastBefore(position, m[0]));
    }
    const QLToneSound sound = m_QL.PartSound(leadPart);
    EXPECT_EQ((std::vector<int>{16, 5, 56}), (std::vector<int>{sound.msb, sound.lsb, sound.program}));
}

} // namespace
