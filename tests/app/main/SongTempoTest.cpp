// A GM song plays at the tempo of its file in the running program on the simulated QL-4m: opened,
// played with PLAY of the Song Control Panel, its notes reach the arranger at the file's own times
// (within 0.05 %), at a tempo of whole beats per minute (90.0), of a fraction (128.985), with a
// tempo change inside the file, and at a tempo the user set with TEMPO +, which scales the file's.
// The panel shows the whole beats per minute the song took from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
constexpr int kNotes = 32;  // an eighth apart: sixteen quarters
constexpr int kChange = 8 * kQuarter;  // where a file changes its tempo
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

// The file: the tempo events in its conductor, a piano on channel 1 playing an eighth note every
// eighth.
std::string WriteTempoFile(VexaWorld& vexa, const TEMPO_CASE& c)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, kQuarter, 120);
    for (const auto& [tick, microseconds] : c.tempos) {
        CEventMIDI tempo;
        tempo.m_Ticks = tick;
        tempo.m_Status = 0xFF;
        tempo.m_Data2 = 0x51;
        tempo.DataAllocate(3);
        for (int i = 0; i < 3; ++i)
            tempo.SetDataExtended(static_cast<unsigned char>(microseconds >> (16 - 8 * i)), i);
        file.m_MasterTrack.m_EventList.AddTail(tempo);
    }
    CList<CEventMIDI>& events = file.m_Tracks[0].m_EventList;
    CEventMIDI program;
    program.m_Status = 0xC0;
    events.AddTail(program);
    for (int k = 0; k < kNotes; ++k) {
        CEventMIDI on;
        on.m_Ticks = kEighth * k;
        on.m_Status = 0x90;
        on.m_Data1 = static_cast<unsigned char>(60 + k % 12);
        on.m_Data2 = 100;
        events.AddTail(on);
        CEventMIDI off = on;
        off.m_Ticks += kEighth / 2;
        off.m_Status = 0x80;
        off.m_Data2 = 0;
        events.AddTail(off);
    }
    const std::string base = vexa.World().File(c.name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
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

// The median of the ratios of the spans between two notes, as they arrived against as expected,
// over the pairs of notes from first to last (not first) at least half that span apart: a note
// late now and then moves it little.
double SpanRatio(const std::vector<double>& arrived, const std::vector<double>& expected, size_t first, size_t last)
{
    const double span = expected[last] - expected[first];
    std::vector<double> ratios;
    for (size_t i = first; i <= last; ++i)
        for (size_t j = i + 1; j <= last; ++j)
            if (expected[j] - expected[i] >= span / 2)
                ratios.push_back((arrived[j] - arrived[i]) / (expected[j] - expected[i]));
    if (ratios.empty())
        return 0;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    return ratios[ratios.size() / 2];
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
    LoadGmSong(m_Vexa, player, WriteTempoFile(m_Vexa, c), kOriginalRowGm);
    Flush();
    CEditorSong* song = player.GetSong();
    ASSERT_NE(song, nullptr);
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
    for (int k = 0; k < kNotes; ++k)
        expected.push_back(FileMs(c, kEighth * k) * shown / tempo);
    EXPECT_NEAR(SpanRatio(arrived, expected, 0, kNotes - 1), 1.0, kTolerance) << "the whole song";
    // Each stretch of one tempo on its own.
    for (size_t i = 0; c.tempos.size() > 1 && i < c.tempos.size(); ++i) {
        const size_t first = static_cast<size_t>(c.tempos[i].first / kEighth);
        const size_t last = i + 1 < c.tempos.size() ? static_cast<size_t>(c.tempos[i + 1].first / kEighth) : kNotes - 1;
        EXPECT_NEAR(SpanRatio(arrived, expected, first, last), 1.0, kTolerance)
            << "at " << c.tempos[i].second << " microseconds a quarter";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SongTempo, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TEMPO_CASE>& info) { return std::string(info.param.name); });

} // namespace
