// Program changes in a played song: the note-on lateness of the dense song of the playback
// benchmarks (16 channels, 2,000 note events a second, 10 seconds) played by the playback thread
// through the QL-4m's own input and output threads (internal THRU in "Editor Songs") to a virtual
// MIDI OUT, where a peer notes when each message arrives. A note-on's lateness is its arrival after
// its due time (the loop's start plus the time of its tick).
//
// The song is opened from its file as the user opens one, so that the arranger's song parts are set
// up as after loading: a sub-part for each sound of a track, with its received key and the sound
// suggested for it. It is played in two variants in the same run: the notes alone, and the same
// notes with 10,000 program changes, one just before each note-on on its tick, each choosing the
// next of its track's four sounds. The two are played in turns, four times each, the one first that came
// second the round before, so that both meet the same load on a busy machine; each variant's
// figures pool its four plays. The input thread maps each program change through the part's
// tables to the known sub-part of that sound and sends the sub-part's sound to the arranger as a
// data set; the note behind it goes through THRU as in the first variant.
//
// Reported per variant: median, p99, p99.9 and max note-on lateness; the ratios of the variants'
// medians and p99s; the sub-parts the load made (and those with a sound), and the sounds sent while
// the program changes played, and the share of the messages passed on that the input thread sent
// in the output thread's place. Target: the song with the program changes within 1.3 times the song
// without them (x_median and x_p99 at most 1.3).
//
// A second case plays the song without program changes in both variants, the same way: its ratios
// show how far two plays of one song differ on this machine under its load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CSubstitute.h"
#include "app/instruments/Instruments.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CPlayThread.h"
#include "bench/midi/ArrangerOnPorts.h"
#include "bench/midi/Arrivals.h"
#include "bench/songs/BenchFolder.h"
#include "bench/songs/DenseSong.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/Midi.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPayload.h"
#include "suite/CSongMIDI.h"
#include "tests/app/songs/FakeSongApplication.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kSoundsPerTrack = 4;
constexpr size_t kProgramChanges = kDenseNoteOns;  // one before each note-on
static_assert(kProgramChanges == 10000);
constexpr size_t kCapacity = 4 * kDenseEvents;  // notes, data sets and the ends of playing
constexpr DWORD kDrainBound = 10000;
constexpr int kRounds = 4;  // plays of each variant, taken in turns

// Sound i of a track: four melodic programs, on the drum channel four drum sets.
int ProgramOf(int channel, int sound)
{
    static constexpr int kMelodic[kSoundsPerTrack] = {0, 24, 48, 80};
    static constexpr int kDrumSets[kSoundsPerTrack] = {0, 8, 16, 24};
    return channel == GM_DRUM_CHANNEL ? kDrumSets[sound] : (kMelodic[sound] + channel) % 128;
}

// The dense song as a Standard MIDI File "<base>.mid", with the program changes or without.
bool WriteSong(const std::string& base, bool programChanges)
{
    CSongMIDI song;
    song.m_Para.ParaSet(4, 4, kDenseResolution, kDenseTempo);
    for (int c = 0; c < kDenseChannels; ++c) {
        CTrackMIDI& track = song.m_Tracks[c];
        track.m_Channel = static_cast<unsigned char>(c);
        for (int k = 0; k < kDenseEventsPerTrack; ++k) {
            if (programChanges && k % 2 == 0) {
                CEventMIDI change;
                change.m_Ticks = DenseSongTick(c, k);
                change.m_Status = static_cast<unsigned char>(0xC0 | c);
                change.m_Data1 = static_cast<unsigned char>(ProgramOf(c, (k / 2) % kSoundsPerTrack));
                track.m_EventList.AddTail(change);
            }
            track.m_EventList.AddTail(DenseSongEvent(c, k));
        }
    }
    CString path = base.c_str();
    return song.Write(&path, 1, false) == 0;
}

// The QL-4m on its own threads to "QL Out", in "Editor Songs", with the transport's playback thread.
struct World {
    World()
    {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        VirtualMidi::Clear();
        MidiSetBackend(VirtualMidi::CreateBackend());
        VirtualMidi::AddInput("QL In");
        VirtualMidi::AddOutput("QL Out");
        VirtualMidi::SetCapture("QL Out", false);
        arrivals = std::make_shared<CMessageArrivals>(kCapacity);
        VirtualMidi::AttachPeer("QL Out", arrivals);
        ok = StartArrangerOnPorts(app, ql, OPERATION_MODE_SONG_EDITOR, "QL In", "QL Out");
        app.m_Player = &player;
        ok = ok && player.StartPlayThread(&app);
        player.SetMode(OPERATION_MODE_SONG_EDITOR);
    }
    ~World()
    {
        player.CloseDiscarding();
        player.EndPlayThread();
        ql.StopMidiThreads(true, &app);
        VirtualMidi::Clear();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Until the input thread, then the output thread, has handled what it was handed.
    bool Drain()
    {
        for (CWinThread* thread : {static_cast<CWinThread*>(ql.GetInputThread()),
                                   static_cast<CWinThread*>(ql.GetOutputThread())}) {
            CEvent done{true, false};
            if (!thread || !PostThreadCall(thread->m_nThreadID, [&done] { done.SetEvent(); }) ||
                WaitForSingleObject(&done, kDrainBound) != WAIT_OBJECT_0)
                return false;
        }
        return true;
    }

    FakeSongApplication app;
    CInstrumentQL ql;
    CEditorPlayer player;
    std::shared_ptr<CMessageArrivals> arrivals;
    bool ok = false;
};

struct Variant {
    std::vector<double> lateness;  // microseconds, per note-on
    size_t mismatched = 0;
    size_t soundsSent = 0;         // data sets that reached the arranger while playing
    double inPlaceShare = 0;       // of the messages passed on, those the input thread sent itself
    int subParts = 0;              // of the song parts after loading
    int subPartsWithSound = 0;     // of them, with a sound of their own (defined or suggested)
    int plays = 0;                 // pooled into these figures
};

// The song parts' sub-parts as the load left them.
void CountSubParts(CInstrumentQL& ql, Variant* v)
{
    for (int part = 0; part < kDenseChannels && part < ql.m_PartCount; ++part) {
        PART_LUT* lut = ql.m_Parts[part]->GetPartLut();
        int count = 0;
        if (lut) {
            CPartLutLock lock(lut);
            count = lut->SubPartCount;
        }
        v->subParts += count;
        for (int sub = 0; sub < count; ++sub) {
            const int origin = ql.GetSubPartSound(part, sub).Origin;
            if (origin == SUBPART_SOUND_DEFINED || origin == SUBPART_SOUND_SUGGESTED)
                ++v->subPartsWithSound;
        }
    }
}

size_t NoteOnsFrom(const CMessageArrivals& arrivals, size_t* from)
{
    size_t found = 0;
    const size_t noted = arrivals.Noted();
    for (; *from < noted; ++*from) {
        const CMessageArrivals::Arrival& a = arrivals.At(*from);
        if (a.length == 3 && (a.bytes[0] & 0xF0) == 0x90 && a.bytes[2] != 0)
            ++found;
    }
    return found;
}

// Opens the song file as the user does and plays it once from its start until every note-on has
// arrived; "" when it went through, else what went wrong.
std::string PlaySong(World& world, const std::string& path, Variant* v)
{
    world.player.CloseDiscarding();
    const size_t boxes = world.app.Boxes().size();
    if (world.player.CreateSong(path.c_str()) != 0)
        return "the song was not opened";
    CountSubParts(world.ql, v);
    if (!world.Drain())
        return "the MIDI threads did not take the song's set-up";
    world.arrivals->Reset();
    CInputMIDI* input = world.ql.GetInputThread();
    const DWORD inPlaceBefore = input->m_ThruInPlace.load();
    const DWORD passedBefore = input->m_ThruPosted.load();
    world.player.m_EventPlayFinished.ResetEvent();
    world.player.OnPlayCommand(PLAY_COMMAND_PLAY, -1, 0);
    const auto deadline = Steady::now() + std::chrono::seconds(60);
    size_t scanned = 0;
    size_t noteOns = 0;
    while (noteOns < kDenseNoteOns && Steady::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        noteOns += NoteOnsFrom(*world.arrivals, &scanned);
    }
    const bool drained = world.Drain();
    const DWORD passed = input->m_ThruPosted.load() - passedBefore;
    if (passed > 0)
        v->inPlaceShare = static_cast<double>(input->m_ThruInPlace.load() - inPlaceBefore) / passed;
    world.player.OnPlayCommand(PLAY_COMMAND_STOP, 0, 0);
    const bool finished = WaitForSingleObject(&world.player.m_EventPlayFinished, kDrainBound) == WAIT_OBJECT_0;
    const std::int64_t zero = world.player.GetPlayThread()->GetLoopStart().count();
    v->lateness = DenseSongLateness(*world.arrivals, zero, true, &v->mismatched);
    for (size_t n = 0; n < world.arrivals->Noted(); ++n)
        if (world.arrivals->At(n).bytes[0] == 0xF0)
            ++v->soundsSent;
    const std::vector<FakeInstrumentApplication::Box> shown = world.app.Boxes();
    if (shown.size() > boxes)
        return "a message box came: " + shown[boxes].text;
    if (!drained || !finished)
        return "playing did not end";
    if (v->lateness.size() < kDenseNoteOns)
        return "not every note-on arrived";
    if (v->mismatched > 0)
        return "note-ons came out of their order";
    return "";
}

// Adds one play's figures to those of the plays before it.
void Pool(Variant* into, const Variant& play)
{
    const double plays = static_cast<double>(into->plays);
    into->lateness.insert(into->lateness.end(), play.lateness.begin(), play.lateness.end());
    into->mismatched += play.mismatched;
    into->soundsSent = play.soundsSent;
    into->inPlaceShare = (into->inPlaceShare * plays + play.inPlaceShare) / (plays + 1);
    into->subParts = play.subParts;
    into->subPartsWithSound = play.subPartsWithSound;
    ++into->plays;
}

void Report(benchmark::State& state, const char* prefix, const Variant& v)
{
    const std::string p = prefix;
    state.counters[p + "_median_us"] = Percentile(v.lateness, 0.5);
    state.counters[p + "_p99_us"] = Percentile(v.lateness, 0.99);
    state.counters[p + "_p99.9_us"] = Percentile(v.lateness, 0.999);
    state.counters[p + "_max_us"] = v.lateness.empty() ? 0 : *std::max_element(v.lateness.begin(), v.lateness.end());
    state.counters[p + "_in_place_share"] = v.inPlaceShare;
}

// The notes alone against the song with the program changes, or against the notes alone again.
void MeasureLateness(benchmark::State& state, bool programChanges)
{
    BenchFolder folder("bench_program_changes");
    const std::string notesFile = folder.File("notes");
    const std::string programsFile = folder.File(programChanges ? "programs" : "notes_again");
    if (!WriteSong(notesFile, false) || !WriteSong(programsFile, programChanges)) {
        state.SkipWithError("the song files were not written");
        return;
    }
    Variant notes;
    Variant programs;
    std::string error;
    {
        World world;
        if (!world.ok) {
            state.SkipWithError("the arranger's threads did not start");
            return;
        }
        for (auto _ : state) {
            notes = Variant();
            programs = Variant();
            for (int round = 0; round < kRounds && error.empty(); ++round) {
                // Each round plays both songs, the one first that came second the round before.
                const bool notesFirst = round % 2 == 0;
                Variant first;
                Variant second;
                error = PlaySong(world, (notesFirst ? notesFile : programsFile) + ".mid", &first);
                if (error.empty())
                    error = PlaySong(world, (notesFirst ? programsFile : notesFile) + ".mid", &second);
                if (error.empty()) {
                    Pool(&notes, notesFirst ? first : second);
                    Pool(&programs, notesFirst ? second : first);
                }
            }
            if (!error.empty())
                break;
        }
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Report(state, "notes", notes);
    Report(state, "programs", programs);
    const double notesMedian = Percentile(notes.lateness, 0.5);
    const double notesP99 = Percentile(notes.lateness, 0.99);
    if (notesMedian > 0)
        state.counters["x_median"] = Percentile(programs.lateness, 0.5) / notesMedian;
    if (notesP99 > 0)
        state.counters["x_p99"] = Percentile(programs.lateness, 0.99) / notesP99;
    state.counters["note_ons"] = static_cast<double>(programs.lateness.size());
    state.counters["rounds"] = kRounds;
    state.counters["program_changes"] = programChanges ? static_cast<double>(kProgramChanges) : 0;
    state.counters["sounds_sent"] = static_cast<double>(programs.soundsSent);
    state.counters["sub_parts"] = programs.subParts;
    state.counters["sub_parts_with_sound"] = programs.subPartsWithSound;
}
void BM_ProgramChangeLateness(benchmark::State& state)
{
    MeasureLateness(state, true);
}
BENCHMARK(BM_ProgramChangeLateness)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_NotesAgainstNotes(benchmark::State& state)
{
    MeasureLateness(state, false);
}
BENCHMARK(BM_NotesAgainstNotes)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
