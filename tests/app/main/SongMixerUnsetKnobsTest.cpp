// The song mixer's CHORUS and REVERB knobs of song parts whose file sets neither (the knobs show
// "---"), in the started program with the simulated QL-4m and Cantara-2, the song played on the
// arranger: a drag up and a drag down start from the parameter's default, and the arranger holds
// each value the knob turns to and nothing else changes, for songs of several shapes, before and
// after PLAY and STOP.
//
// The program's part messages reach the arranger through its input thread (internal THRU), which
// may take a message the moment it is posted, before the user-interface thread goes on; here it is
// given that precedence (one processor for both, the shortest time slice for it, the longest for
// the user-interface thread).
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/arranger/ArrangerPages.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/songs/CEditorSong.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/ThreadPayload.h"
#include "suite/PartParameters.h"
#include "tests/app/main/BothInstrumentsProgram.h"
#include "tests/app/main/HeldMemory.h"
#include "tests/app/main/MixerStrips.h"
#include "tests/app/ui/panel/PanelMouse.h"
#include "tests/suite/MidiFileTestHelpers.h"

namespace {

constexpr int kResolution = 120;
constexpr int kSubTrackTicks = 4 * kResolution;  // one bar per program
constexpr int kUnset = -1;

// The knobs of a strip showing part g: CHORUS g, REVERB g + 32, and where the arranger's GS part
// block holds each.
struct KNOB_COLUMN {
    const char* what;
    int firstKnob;
    int entry;
    BYTE offset;
};
constexpr KNOB_COLUMN kColumns[2] = {{"CHORUS", 0, 93, 0x21}, {"REVERB", 32, 91, 0x22}};
constexpr BYTE kSongPartBlock = 0x40;

constexpr int kStepsUp = 3;
constexpr int kStepsDown = 2;
constexpr int kPressBeside = -15;  // the drag down takes hold left of the knob's centre

// A track of the file: its channel, a program for each sub-track, and the reverb and chorus it
// sets (kUnset: none) with its other controllers before the first program.
struct TRACK_SHAPE {
    int channel;
    std::vector<int> programs;
    int reverb;
    int chorus;
    std::vector<std::pair<int, int>> controllers;
};

struct SONG_SHAPE {
    const char* name;
    int format;
    bool tempoTrack;  // format 1: a first track with the tempo and meter only
    std::vector<TRACK_SHAPE> tracks;
};

void PrintTo(const SONG_SHAPE& shape, std::ostream* out)
{
    *out << shape.name;
}

// A timed event of a track.
struct TIMED {
    int tick;
    Bytes bytes;
};

std::vector<TIMED> TrackEvents(const TRACK_SHAPE& track)
{
    const BYTE channel = static_cast<BYTE>(track.channel);
    const BYTE key = track.channel == kGmDrumChannel ? 36 : 60;
    std::vector<TIMED> events;
    std::vector<std::pair<int, int>> controllers = track.controllers;
    if (track.reverb != kUnset)
        controllers.emplace_back(91, track.reverb);
    if (track.chorus != kUnset)
        controllers.emplace_back(93, track.chorus);
    for (const auto& [number, value] : controllers)
        events.push_back({0, {static_cast<BYTE>(0xB0 | channel), static_cast<BYTE>(number), static_cast<BYTE>(value)}});
    for (size_t k = 0; k < track.programs.size(); ++k) {
        const int start = static_cast<int>(k) * kSubTrackTicks;
        events.push_back({start, {static_cast<BYTE>(0xC0 | channel), static_cast<BYTE>(track.programs[k])}});
        for (int beat = 0; beat < 2; ++beat) {
            const int on = start + 10 + 2 * kResolution * beat;
            events.push_back({on, {static_cast<BYTE>(0x90 | channel), key, 100}});
            events.push_back({on + kResolution / 2, {static_cast<BYTE>(0x80 | channel), key, 0}});
        }
    }
    return events;
}

// The events with their delta times, in time order (a stable order within a tick).
Bytes Encode(std::vector<TIMED> events)
{
    std::stable_sort(events.begin(), events.end(), [](const TIMED& a, const TIMED& b) { return a.tick < b.tick; });
    Bytes out;
    int last = 0;
    for (const TIMED& e : events) {
        unsigned delta = static_cast<unsigned>(e.tick - last);
        last = e.tick;
        Bytes number{static_cast<BYTE>(delta & 0x7F)};
        while (delta >>= 7)
            number.insert(number.begin(), static_cast<BYTE>(0x80 | (delta & 0x7F)));
        out.insert(out.end(), number.begin(), number.end());
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
}

std::string WriteShape(VexaWorld& vexa, const SONG_SHAPE& shape)
{
    std::vector<Bytes> chunks;
    if (shape.format == 0) {
        std::vector<TIMED> all;
        for (const TRACK_SHAPE& track : shape.tracks)
            for (TIMED& e : TrackEvents(track))
                all.push_back(std::move(e));
        chunks.push_back(Track(Cat({Meter(), Encode(all)})));
    } else {
        if (shape.tempoTrack)
            chunks.push_back(Track(Meter()));
        for (const TRACK_SHAPE& track : shape.tracks)
            chunks.push_back(Track(Encode(TrackEvents(track))));
    }
    Bytes file = Header(shape.format, static_cast<int>(chunks.size()), kResolution);
    for (const Bytes& chunk : chunks)
        file = Cat({file, chunk});
    const std::string path = vexa.World().File(std::string(shape.name) + ".mid");
    SaveBytes(path, file);
    return path;
}

// The fair scheduler's time slice of the calling thread (0: the system's).
bool SetTimeSlice(std::uint64_t nanoseconds)
{
    struct {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = getpriority(PRIO_PROCESS, 0);
    attributes.runtime = nanoseconds;
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

constexpr std::uint64_t kShortestSlice = 100'000;      // 0.1 ms
constexpr std::uint64_t kLongestSlice = 100'000'000;  // 100 ms

// While it lives, the calling (user-interface) thread and the instrument's input thread share the
// first processor the process may use, the input thread with the shortest time slice: a message
// posted to the input thread runs there before its poster goes on.
class InputThreadFirst {
public:
    explicit InputThreadFirst(CInstrument& instrument)
    {
        CInputMIDI* input = instrument.GetInputThread();
        if (!input || pthread_getaffinity_np(pthread_self(), sizeof m_Own, &m_Own) != 0)
            return;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &m_Own))
            ++cpu;
        CPU_ZERO(&m_One);
        CPU_SET(cpu, &m_One);
        m_Input = input->m_nThreadID;
        const cpu_set_t one = m_One;
        m_Made = OnInput([one, this] {
            pthread_getaffinity_np(pthread_self(), sizeof m_InputOwn, &m_InputOwn);
            return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0 && SetTimeSlice(kShortestSlice);
        });
        m_Made = m_Made && pthread_setaffinity_np(pthread_self(), sizeof m_One, &m_One) == 0 &&
                 SetTimeSlice(kLongestSlice);
    }
    ~InputThreadFirst()
    {
        SetTimeSlice(0);
        pthread_setaffinity_np(pthread_self(), sizeof m_Own, &m_Own);
        if (m_Input) {
            const cpu_set_t own = m_InputOwn;
            OnInput([own] { return pthread_setaffinity_np(pthread_self(), sizeof own, &own) == 0 && SetTimeSlice(0); });
        }
    }
    bool Made() const { return m_Made; }

private:
    // Runs the call on the input thread and waits for its answer; false when it did not run.
    bool OnInput(std::function<bool()> call)
    {
        CEvent done{true, false};
        bool result = false;
        if (!PostThreadCall(m_Input, [&] {
                result = call();
                done.SetEvent();
            }))
            return false;
        return WaitForSingleObject(&done, 10000) == WAIT_OBJECT_0 && result;
    }

    DWORD m_Input = 0;
    cpu_set_t m_Own{};
    cpu_set_t m_InputOwn{};
    cpu_set_t m_One{};
    bool m_Made = false;
};

class SongMixerUnsetKnobsTest : public BothInstrumentsProgramTest, public ::testing::WithParamInterface<SONG_SHAPE> {
protected:
    // The part that plays the track of the channel; -1 none.
    int PartOfChannel(int channel)
    {
        CEditorSong* song = Player().GetSong();
        for (const CEditorTrack& track : song->m_Tracks)
            if (track.HasEvents() && track.m_Channel == channel)
                return track.m_PartIndex;
        return -1;
    }
    int Held(int part, const KNOB_COLUMN& column) { return m_QL.PartByte(kSongPartBlock, part, column.offset); }

    // Drags the knob of the column on the part's strip up, then down; after each drag the knob
    // shows one more step (fewer) than before, from the parameter's default when it showed "---",
    // and the arranger holds what it shows at the knob's address and nothing else changed.
    void DragBothWays(CMiruvoView* mixer, int part, const KNOB_COLUMN& column)
    {
        SCOPED_TRACE(std::string(column.what) + " of part " + std::to_string(part + 1));
        const std::string knobAddress =
            GsAddress(kSongPartBlock, static_cast<BYTE>(CQLArrangerPeer::PartAddressByte(part, kSongPartBlock)),
                      column.offset);
        const int index = part + column.firstKnob;
        CPanelKnob* knob = mixer->GetKnob(index);
        ASSERT_TRUE(knob && knob->IsVisible());
        const bool unset = knob->GetText(&QL()) == CString(PANEL_UNSET_TEXT);
        const int start = unset ? Controller4Parts[column.entry].Default & 0xFF : knob->GetValue();
        struct DRAG {
            int dx;
            int steps;
        };
        for (const DRAG& drag : {DRAG{0, kStepsUp}, DRAG{kPressBeside, -kStepsDown}}) {
            const std::vector<std::string> before = m_QL.MemoryLines();
            const int heldBefore = Held(part, column);
            PanelDragKnob(mixer, mixer->GetKnob(index), drag.dx, -drag.steps);
            FlushBoth();
            RenderPanel(mixer);
            const int shown = mixer->GetKnob(index)->GetValue();
            EXPECT_EQ(drag.steps == kStepsUp ? start + kStepsUp : start + kStepsUp - kStepsDown, shown);
            ASSERT_TRUE(SettleUntil([&] { return Held(part, column) == shown; }, 10000))
                << "shown " << shown << ", the arranger holds " << Held(part, column);
            // A drag back to what the arranger held changes nothing.
            const std::vector<std::string> changed =
                shown == heldBefore ? std::vector<std::string>{} : std::vector<std::string>{knobAddress};
            EXPECT_EQ(changed, ChangedAddresses(ChangedMemory(before, m_QL.MemoryLines())));
        }
    }

    // Each CHORUS and REVERB knob of the strips of the song's parts, dragged; the knobs of a track
    // that sets neither show "---" first when the song was just loaded.
    void DragEachKnob(bool loaded)
    {
        CMiruvoView* mixer = OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M,
                                                   ARRANGER_PAGE_SONG_PARTS);
        ASSERT_NE(nullptr, mixer);
        for (const TRACK_SHAPE& track : GetParam().tracks) {
            const int part = PartOfChannel(track.channel);
            ASSERT_GE(part, 0) << "channel " << track.channel + 1;
            for (const KNOB_COLUMN& column : kColumns) {
                const int fileValue = column.entry == 91 ? track.reverb : track.chorus;
                CPanelKnob* knob = mixer->GetKnob(part + column.firstKnob);
                ASSERT_TRUE(knob && knob->IsVisible());
                if (loaded && fileValue == kUnset)
                    EXPECT_STREQ(PANEL_UNSET_TEXT, knob->GetText(&QL()).GetString()) << column.what;
                else if (loaded)
                    EXPECT_EQ(fileValue, knob->GetValue()) << column.what;
                ASSERT_NO_FATAL_FAILURE(DragBothWays(mixer, part, column));
            }
        }
    }
};

} // namespace

TEST_P(SongMixerUnsetKnobsTest, EachDragReachesTheArrangerFromTheDefault)
{
    const SONG_SHAPE& shape = GetParam();
    LoadGmFileFor(WriteShape(m_Vexa, shape), "QL");
    // Where the system does not let the threads be placed so, the drags still run, only the order
    // of the two threads is left to the scheduler.
    InputThreadFirst first(QL());
    if (!first.Made())
        RecordProperty("input-thread-first", "not made");
    {
        SCOPED_TRACE("loaded");
        ASSERT_NO_FATAL_FAILURE(DragEachKnob(true));
    }
    size_t notes = 0;
    for (const TRACK_SHAPE& track : shape.tracks)
        notes += 2 * track.programs.size();
    m_QL.ClearTrace();
    PlayUntil([&] {
        size_t played = 0;
        for (const auto& [channel, count] : NoteOnsReceived(m_QL))
            played += static_cast<size_t>(count);
        return played >= notes;
    });
    SCOPED_TRACE("played and stopped");
    DragEachKnob(false);
    EXPECT_EQ(0u, m_QL.WrongChecksums());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SongMixerUnsetKnobsTest,
    ::testing::Values(
        // Track n on channel n: a piano and the drums.
        SONG_SHAPE{"OneTrackPerChannel", 1, false, {{0, {0}, kUnset, kUnset, {}}, {kGmDrumChannel, {0}, kUnset, kUnset, {}}}},
        // A tempo track first, then tracks on channels other than their place: file track 2 on
        // channel 6 with volume and pan, file track 3 on channel 3.
        SONG_SHAPE{"TempoTrackAndOtherChannels",
                   1,
                   true,
                   {{5, {24}, kUnset, kUnset, {{7, 100}, {10, 40}}}, {2, {33}, kUnset, kUnset, {{7, 90}}}}},
        // Three programs on one track: sub-parts A, B and C.
        SONG_SHAPE{"SeveralProgramsOnATrack", 1, true, {{5, {24, 25, 26}, kUnset, kUnset, {{7, 100}}}}},
        // Reverb and chorus on one track only, expression and volume on the other.
        SONG_SHAPE{"ReverbAndChorusOnOneTrack",
                   1,
                   true,
                   {{0, {0}, 40, 10, {}}, {5, {24}, kUnset, kUnset, {{7, 100}, {11, 110}}}}},
        // One track of three channels.
        SONG_SHAPE{"FormatZero",
                   0,
                   false,
                   {{0, {0}, kUnset, kUnset, {}}, {5, {24}, kUnset, kUnset, {{10, 64}}}, {kGmDrumChannel, {0}, kUnset, kUnset, {}}}}),
    [](const ::testing::TestParamInfo<SONG_SHAPE>& info) { return std::string(info.param.name); });
