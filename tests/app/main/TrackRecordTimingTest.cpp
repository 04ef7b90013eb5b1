// A track recorded in the running program from a controller that plays notes at known times, while a
// GM song (480 ticks a quarter, 120 quarters a minute) plays on the simulated QL-4m: the Track
// View's "Add new Track ..." and "Record Track ..." with the input "Controller 1", metronome off.
// The recording is kept in the song's ticks: an eighth played is 240 ticks in the song and in the
// saved file, the track plays back at the times played, and the saved file keeps the track's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <QThread>

#include "tests/app/main/TrackRecording.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kQuarter = kRecordQuarter;
constexpr double kTicksPerMs = kRecordTicksPerMs;
constexpr int kNotes = 20;
constexpr int kEighthMs = 250;
constexpr int kFirstNote = kRecordedFirstNote;
constexpr double kTolerance = 0.02;  // of a span's ratio; a tick a millisecond is 4 % off

// The span of a series against the span of the times played, in milliseconds; the series' unit
// per millisecond given.
double SpanRatio(double first, double last, double perMs, const std::vector<ClockTime>& played)
{
    const double playedMs = std::chrono::duration<double, std::milli>(played.back() - played.front()).count();
    return (last - first) / (playedMs * perMs);
}

class TrackRecordOnArranger : public TrackRecordingTest<ArrangerWithKeysTest<CInstrumentPeer>> {
protected:
    // The controller plays the notes, an eighth apart (a note-off half-way); the times of the
    // note-ons as sent.
    std::vector<ClockTime> PlayEighths(int channel)
    {
        std::vector<std::pair<ClockTime, Bytes>> schedule;
        const ClockTime start = ClockNow() + std::chrono::milliseconds(100);
        for (int k = 0; k < kNotes; ++k) {
            const ClockTime at = start + std::chrono::milliseconds(k * kEighthMs);
            const BYTE note = static_cast<BYTE>(kFirstNote + k);
            schedule.push_back({at, {static_cast<BYTE>(0x90 | channel), note, static_cast<BYTE>(60 + k)}});
            const ClockTime off = at + std::chrono::milliseconds(kEighthMs / 2);
            schedule.push_back({off, {static_cast<BYTE>(0x80 | channel), note, 0}});
        }
        std::vector<ClockTime> sent;
        for (const auto& [at, bytes] : schedule) {
            while (ClockNow() + std::chrono::milliseconds(3) < at) {
                Settle();
                QThread::msleep(1);
            }
            while (ClockNow() < at) {
            }
            const ClockTime now = ClockNow();
            EXPECT_TRUE(m_Keys.Send(bytes));
            if ((bytes[0] & 0xF0) == 0x90)
                sent.push_back(now);
        }
        return sent;
    }
};

TEST_F(TrackRecordOnArranger, ARecordedTrackKeepsTheTimesPlayedInTheSongAndTheSavedFile)
{
    ASSERT_NO_FATAL_FAILURE(LoadSong());
    CEditorSong* song = Song();
    std::string offered;
    ASSERT_NO_FATAL_FAILURE(AddTrack(&offered));
    const int track = kTrack;
    EXPECT_EQ(offered, "Track 2");
    const int channel = song->m_Tracks[track].GetChannel();

    // "Record Track ..." on it, from "Controller 1", the metronome off.
    std::string device;
    ASSERT_NO_FATAL_FAILURE(StartRecording("Keys", &device));
    EXPECT_NE(device.find("Controller 1"), std::string::npos) << device;
    const std::vector<ClockTime> played = PlayEighths(channel);
    QThread::msleep(300);
    ASSERT_NO_FATAL_FAILURE(StopSong());
    ASSERT_EQ(played.size(), static_cast<size_t>(kNotes));

    // In the song: every note, an eighth (240 ticks) apart as played.
    const std::vector<int> ticks = RecordedNoteTicks(song->m_Tracks[track].m_EventList);
    ASSERT_EQ(ticks.size(), static_cast<size_t>(kNotes)) << m_Vexa.Boxes().LastText();
    EXPECT_NEAR(SpanRatio(ticks.front(), ticks.back(), kTicksPerMs, played), 1.0, kTolerance)
        << ::testing::PrintToString(ticks);
    EXPECT_EQ(std::string(song->m_Tracks[track].m_Name), "Track 2");

    // Saved: the track's delta ticks and its name.
    CSongMIDI back;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(&back));
    const CTrackMIDI* recorded = RecordedTrack(back);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(std::string(recorded->m_Name), "Track 2");
    const std::vector<int> savedTicks = RecordedNoteTicks(recorded->m_EventList);
    ASSERT_EQ(savedTicks.size(), static_cast<size_t>(kNotes));
    EXPECT_NEAR(SpanRatio(savedTicks.front(), savedTicks.back(), kTicksPerMs, played), 1.0, kTolerance)
        << ::testing::PrintToString(savedTicks);
    // The middle step is an eighth of the song: 240 ticks.
    std::vector<int> steps;
    for (size_t k = 1; k < savedTicks.size(); ++k)
        steps.push_back(savedTicks[k] - savedTicks[k - 1]);
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    EXPECT_NEAR(steps[steps.size() / 2], kQuarter / 2, kQuarter / 2 * kTolerance)
        << ::testing::PrintToString(savedTicks);

    // Played back: the notes reach the arranger as far apart as they were played.
    m_QL.ClearTrace();
    TrackCommand(ID_PLAY_SONG);
    auto arrived = [&] {
        std::vector<ClockTime> times;
        for (const PeerTraceEntry& entry : m_QL.Trace())
            if (entry.direction == PeerDirection::Received && entry.bytes.size() == 3 &&
                (entry.bytes[0] & 0xF0) == 0x90 && entry.bytes[2] > 0 && entry.bytes[1] >= kFirstNote)
                times.push_back(entry.time);
        return times;
    };
    ASSERT_TRUE(SettleUntil([&] { return arrived().size() >= static_cast<size_t>(kNotes); }, 60000))
        << arrived().size() << " of " << kNotes;
    ASSERT_NO_FATAL_FAILURE(StopSong());
    const std::vector<ClockTime> times = arrived();
    const double playedBack = std::chrono::duration<double, std::milli>(times[kNotes - 1] - times[0]).count();
    EXPECT_NEAR(SpanRatio(0, playedBack, 1.0, played), 1.0, kTolerance);
}

} // namespace
