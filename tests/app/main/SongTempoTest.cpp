// A GM song plays at the tempo of its file in the running program on the simulated QL-4m: a piano
// playing eighth notes opened, played with PLAY of the Song Control Panel, its notes reach the arranger at the file's own times
// (within 0.05 %), at a tempo of whole beats per minute (90.0), of a fraction (128.985), with a
// tempo change inside the file, and at a tempo the user set with TEMPO +, which scales the file's.
// The panel shows the whole beats per minute the song took from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "app/shared/OperationMode.h"
#include "app/songs/PlayControlPanel.h"
#include "app/ui/dialogs/CDialogPlayControlSong.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"

namespace {

constexpr int kQuarter = 480;
constexpr int kEighth = kQuarter / 2;
constexpr int kNotes = 64;  // an eighth apart: 32 quarters
constexpr int kChange = 16 * kQuarter;  // where a file changes its tempo
constexpr double kTolerance = 0.0005;  // 0.05 %
constexpr std::int64_t kMicrosecondsPerMinute = 60000000;

struct TEMPO_CASE {
    const char* name;
    std::vector<std::pair<int, int>> tempos;  // tick, microseconds per quarter
    int steps;  // clicks on TEMPO + before PLAY
};

const TEMPO_CASE kCases[] = {
    {"Bpm90", {{0, 666667}}, 0},                        // 90.0 BPM
    {"Bpm128_985", {{0, 465170}}, 0},                   // 128.985 BPM
    {"Bpm90Then128_985", {{0, 666667}, {kChange, 465170}}, 0},
    {"Bpm90AtTempoPlus10", {{0, 666667}}, 10},
};

void PrintTo(const TEMPO_CASE& c, std::ostream* os)
{
    *os << c.name;
}

// The time of a tick in the file, in milliseconds: each quarter as long as the tempo in force says.
double FileMs(const TEMPO_CASE& c, int tick)
{
    double ms = 0;
    for (size_t i = 0; i < c.tempos.size(); ++i) {
        const int from = i == 0 ? 0 : c.tempos[i].first;
        const int to = i + 1 < c.tempos.size() ? std::min(tick, c.tempos[i + 1].first) : tick;
        if (to > from)
            ms += static_cast<double>(to - from) / kQuarter * c.tempos[i].second / 1000.0;
    }
    return ms;
}

// The ratio of the span between the notes first and last as they arrived to the span as expected.
// A note arrives on time or late (a busy machine delays it), never early: the ratio is the slope of
// the line through the note least late of the first quarter of them and that of the last quarter,
// the line below them all.
double SpanRatio(const std::vector<double>& arrived, const std::vector<double>& expected, size_t first, size_t last)
{
    const size_t quarter = std::max<size_t>(1, (last - first + 1) / 4);
    double ratio = 1;
    for (int round = 0; round < 3; ++round) {  // the least late notes by the ratio found so far
        auto leastLate = [&](size_t from, size_t to) {
            size_t best = from;
            for (size_t k = from; k < to; ++k)
                if (arrived[k] - ratio * expected[k] < arrived[best] - ratio * expected[best])
                    best = k;
            return best;
        };
        const size_t i = leastLate(first, first + quarter);
        const size_t j = leastLate(last + 1 - quarter, last + 1);
        ratio = (arrived[j] - arrived[i]) / (expected[j] - expected[i]);
    }
    return ratio;
}

class SongTempo : public ArrangerProgramTest, public ::testing::WithParamInterface<TEMPO_CASE> {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    CDialogPlayControlSong* Panel() { return m_App->m_App.m_DlgPlayControl.get(); }
    // A click on an area of the panel, as the mouse gives it.
    void ClickArea(int area)
    {
        const CPoint centre = Panel()->GetArea(area).CenterPoint();
        const QPointF at(centre.x, centre.y);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, Panel()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Panel(), &event);
        }
        Settle();
    }
    std::string Field(int id)
    {
        CString text;
        Panel()->GetDlgItemText(id, text);
        return text.GetString();
    }
    // The times at which the song's note-ons reached the arranger, in milliseconds.
    std::vector<double> Arrivals()
    {
        std::vector<double> times;
        for (const PeerTraceEntry& entry : m_QL.Trace())
            if (entry.direction == PeerDirection::Received && entry.bytes.size() == 3 && (entry.bytes[0] & 0xF0) == 0x90 &&
                entry.bytes[2] > 0)
                times.push_back(std::chrono::duration<double, std::milli>(entry.time).count());
        return times;
    }
};

TEST_P(SongTempo, TheNotesArriveAtTheFileTimesScaledByTheUsersTempo)
{
    const TEMPO_CASE& c = GetParam();
    CEditorPlayer& player = m_App->m_App.m_EditorPlayer;
    // A piano on channel 1 playing a note every eighth.
    LoadGmSong(m_Vexa, player, WriteGmVoices(m_Vexa, {{0, 0}}, c.name, kNotes, kEighth, kQuarter, c.tempos),
               kOriginalRowGm);
    Flush();
    CEditorSong* song = player.GetSong();
    ASSERT_NE(song, nullptr);
    std::vector<int> ticks;  // of the notes, as the file has them
    for (POSITION pos = song->m_Tracks[0].m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = song->m_Tracks[0].m_EventList.GetNext(pos);
        if ((e.m_Status & 0xF0) == 0x90 && e.m_Data2 > 0)
            ticks.push_back(e.m_Ticks);
    }
    ASSERT_EQ(ticks.size(), static_cast<size_t>(kNotes));
    Command(ID_SONG_PLAY_PANEL);
    ASSERT_NE(Panel(), nullptr);
    // The whole beats per minute of the file's first tempo, stepped on by the user.
    const int shown = static_cast<int>(kMicrosecondsPerMinute / c.tempos.front().second);
    EXPECT_EQ(Field(IDC_PANEL_TEMPO), std::to_string(shown));
    for (int step = 0; step < c.steps; ++step)
        ClickArea(PANEL_AREA_TEMPO_UP);
    const int tempo = shown + c.steps;
    ASSERT_EQ(song->GetTempo(), tempo);
    EXPECT_EQ(Field(IDC_PANEL_TEMPO), std::to_string(tempo));

    m_QL.ClearTrace();
    ClickArea(PANEL_AREA_PLAY);
    ASSERT_TRUE(SettleUntil([&] { return Arrivals().size() >= static_cast<size_t>(kNotes); }, 60000))
        << Arrivals().size() << " of " << kNotes << "; " << m_Vexa.Boxes().LastText();
    ClickArea(PANEL_AREA_STOP);
    ASSERT_TRUE(SettleUntil([&] { return PlayState() == PLAY_STATE_IDLE; }));

    const std::vector<double> arrived = Arrivals();
    ASSERT_EQ(arrived.size(), static_cast<size_t>(kNotes));
    // At the user's tempo the file's times shrink by shown / tempo.
    std::vector<double> expected;
    for (int tick : ticks)
        expected.push_back(FileMs(c, tick) * shown / tempo);
    EXPECT_NEAR(SpanRatio(arrived, expected, 0, kNotes - 1), 1.0, kTolerance) << "the whole song";
    // Each stretch of one tempo on its own: its notes from the first at or after its start.
    for (size_t i = 0; c.tempos.size() > 1 && i < c.tempos.size(); ++i) {
        const int end = i + 1 < c.tempos.size() ? c.tempos[i + 1].first : INT_MAX;
        size_t first = 0;
        while (first < ticks.size() && ticks[first] < c.tempos[i].first)
            ++first;
        size_t last = first;
        while (last + 1 < ticks.size() && ticks[last + 1] < end)
            ++last;
        EXPECT_NEAR(SpanRatio(arrived, expected, first, last), 1.0, kTolerance)
            << "at " << c.tempos[i].second << " microseconds a quarter";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SongTempo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TEMPO_CASE>& info) { return std::string(info.param.name); });

} // namespace
