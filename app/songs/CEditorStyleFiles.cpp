// CEditorStyle: loading a style (style file, Yamaha style file, marked MIDI file), converting it
// into the grid, adapting it (sub-tracks, general assignment, loops), writing and saving it.
#include "app/songs/CEditorStyle.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/CStyleYamaha.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "stylelib/CStyleZorvan.h"
#include "suite/Callbacks.h"

namespace {

// ConvertMarkedSong scales every imported song to this resolution, so that elements and style
// agree on the length of a tick.
constexpr int kStyleResolution = 120;

// The MIDI file at the path as it is named, read into the song: 0, or the reader's code (1 when it
// cannot be opened).
int ReadMidiFile(const char* path, CSongMIDI* song)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, &bytes))
        return 1;
    return song->ReadMemory(bytes.data(), bytes.size(), 1, 1, nullptr);
}

// The percentage refers to the whole load, not to one step: DeterminePatches reports from 50
// upwards and Adapt from 75 upwards. Without an instrument application the call does nothing.
void Progress(CSongApplication* app, int percent)
{
    if (CInstrumentApplication* instruments = SongInstruments(app))
        instruments->UpdateProgressDialog(percent, 100);
}

} // namespace

// ---- Loading ----

int CEditorStyle::LoadStyle(const char* path, int append, bool option, bool* optionOut, CSongApplication* app)
{
    // Returns 0 on success, -2 when appending is asked for or no instrument is available, 1 for an
    // unknown extension, and otherwise the code of the step that failed. A cancelled marker import
    // comes back as -1. Each kind of file is converted into the grid first; the steps after that
    // are shared by all kinds.
    if (append != 0)
        return -2;
    m_pApplication = app;
    SetApp(app);
    const int id = ChooseSongInstrument(app);
    if (id == INSTRUMENT_NONE || !SongFindInstrument(app, id))
        return -2;
    // The instrument the style is loaded for plays it; the original-instrument dialog starts there.
    m_TargetInstrumentId = static_cast<std::int16_t>(id);
    // Both ids start out equal. Adapt later replaces only this one with the choice made in the
    // original-instrument dialog.
    m_OriginalInstrumentId = static_cast<std::int16_t>(id);

    const CString ext = SongPathExtension(path);
    if (ext != "mvs" && ext != "stl" && ext != "sty" && ext != "mid") {
        CString text;
        const CString full = path ? path : "";
        // The message shows the last three characters of the path, so "song.wav" is reported as
        // "*.wav". A shorter path is shown whole.
        text.Format("File extension *.%s is not a style file!",
                    (full.GetLength() >= 3 ? full.Right(3) : full).GetString());
        SongBox(app, text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    SetFileNames(path);
    const CString base = SongPathWithoutExtension(path);
    if (app) {
        app->ShowProgressDialog(true);
        app->SetWaitCursor(true);
    }
    SongReport(app, "");
    SongReport(app, "");
    CString text;
    text.Format("Load style \"%s\" started!", path);
    SongReport(app, text);

    int result = 1;
    int folderKind = 0;
    if (ext == "stl") {
        auto style = std::make_unique<CStyleZorvan>();
        // ReadFile gets the path without its extension, because the library adds the extension
        // itself.
        CString name = base;
        bool flag = false;
        // The library reads "<base>.stl"; a file whose extension is written otherwise ("*.STL") is
        // read as it is named.
        std::vector<unsigned char> bytes;
        // The comparison uses the path as written, not the extension taken from it above.
        // "Waltz.STL" therefore goes through memory, while "Waltz.stl" is opened by the library.
        // If the file cannot be read into memory, ReadFile still gets its turn and supplies the
        // error code.
        const CString full = path;
        if (full.Right(3) != "stl" && ReadWholeFile(path, &bytes))
            result = style->ReadMemory(bytes.data(), bytes.size(), &name, option, optionOut ? optionOut : &flag,
                                       nullptr, false);
        else
            result = style->ReadFile(&name, option, optionOut ? optionOut : &flag, nullptr, false);
        if (result == 0)
            result = ConvertZorvanStyle(style.get(), app);
        folderKind = FOLDER_KIND_STYLE_FILE;
        m_SourceKind = STYLE_SOURCE_STYLE_FILE;
    } else if (ext == "sty") {
        auto style = std::make_unique<CStyleYamaha>();
        result = style->ReadFile(base) == 0 ? 0 : 1;
        style.reset();
        folderKind = FOLDER_KIND_YAMAHA_STYLE;
        m_SourceKind = STYLE_SOURCE_YAMAHA;
    } else if (ext == "mid") {
        auto song = std::make_unique<CSongMIDI>();
        result = ReadMidiFile(path, song.get());
        // The markers must be evaluated before the conversion, since ConvertMarkedSong looks up
        // its bar ranges in the song's marker table.
        if (result == 0)
            result = song->EvaluateMarkers();
        if (result == 0 && m_Elements.empty())
            result = ConvertMarkedSong(song.get(), app);
        folderKind = FOLDER_KIND_MIDI_FILE;
        m_SourceKind = STYLE_SOURCE_MIDI_FILE;
    }
    // Reached by every kind of file. The folder is remembered as soon as the file has been
    // converted, even if adapting it then fails or is cancelled.
    if (result == 0) {
        if (app)
            app->RememberFolder(path, folderKind);
        SetMainLoops(true);
        m_Para.CheckPara();
        PrepareElements();
        // Adapt comes last because it works on the finished grid: it splits the element tracks
        // into sub-tracks and then hands the style's instruments and substitutes down to the
        // elements.
        result = Adapt();
    }
    if (app) {
        app->ShowProgressDialog(false);
        app->SetWaitCursor(false);
    }
    SongReport(app, result != 0 ? "Error while loading selected style" : "Selected style successfully loaded!");
    // Selects the second variation (index 1) with the first chord type (index 0). The size checks
    // make sure that these indexes exist in the grid before it is asked for the element.
    if (result == 0 && m_Divisions >= 2 && m_Variations >= 2 && m_ChordTypes >= 1)
        SetCurrent(GetElement(STYLE_DIVISION_MAIN, 1, 0));
    // Adapt, DeterminePatches and MergeElementPatches all set the modified flag while they work.
    // Clearing it only here keeps a freshly loaded style from counting as edited.
    CEditorSong::ResetModifiedFlag();
    m_NotFrozen = 0;
    // A failure at any step drops the whole grid, so no half-converted style stays behind. The
    // progress dialog and the wait cursor were already taken back above, before this return.
    if (result != 0) {
        FreeElements();
        Reset(app);
        return result;
    }
    CEditorPlayer* player = app ? app->GetEditorPlayer() : nullptr;
    if (player)
        player->UpdateEditorViews(nullptr, nullptr, this, nullptr);
    int d = -1;
    int v = -1;
    int c = -1;
    GetCurrentElement(&d, &v, &c);
    SelectElement(d, v, c, true);
    return 0;
}

// Copies the library's songs cell by cell into a newly allocated grid. Returns 1 when there is no
// style or memory runs out; LoadStyle then frees whatever was filled so far.
int CEditorStyle::ConvertZorvanStyle(CStyleZorvan* style, CSongApplication* app)
{
    if (!style)
        return 1;
    m_Para.m_Resolution = style->m_Resolution;
    m_Para.m_Tempo = style->m_Tempo;
    m_Para.m_Numerator = style->m_Numerator;
    m_Para.m_Denominator = style->m_Denominator;
    if (AllocateElements(STYLE_DIVISIONS, STYLE_VARIATIONS_COUNT, STYLE_CHORDS) != 0) {
        SongBox(app, "Memory Problems!\nCannot load the style!", MB_OK | MB_ICONSTOP);
        return 1;
    }
    CString text;
    for (int d = 0; d < m_Divisions; ++d)
        for (int v = 0; v < m_Variations; ++v)
            for (int c = 0; c < m_ChordTypes; ++c) {
                // The name tables are indexed by division and chord type, so a grid larger than
                // the tables skips the report but still converts the cell.
                if (d < STYLE_DIVISIONS && c < STYLE_CHORDS) {
                    text.Format("Convert \"%s %d\" (%s) ", DIVISION_NAMES[d].Name, v + 1, CHORD_TYPE_NAMES[c].Name);
                    SongReport(app, text);
                }
                CEditorSong* element = GetElement(d, v, c);
                CSongMIDI* song = style->GetSong(d, v, c);
                if (element && song && element->CopyFromSong(song) != 0) {
                    SongBox(app, "Memory Problems!\nCannot load the style!", MB_OK | MB_ICONSTOP);
                    return 1;
                }
                // Runs after CopyFromSong, so that the channels set here win over those taken from
                // the song. An element without a song gets its channels as well: track 0 plays on
                // channel 0, track 15 on channel 15.
                if (element)
                    for (int t = 0; t < 16; ++t)
                        element->m_Tracks[t].SetChannel(t);
            }
    std::memcpy(m_Header, style->m_Header, sizeof m_Header);
    // -1 marks the stored count as out of date, and the call right after it counts the tracks of
    // the new grid.
    m_TrackCount = -1;
    GetTrackCount();
    return 0;
}

// Builds the grid from bar ranges of one song. The dialog assigns a marker and a source channel to
// element tracks, each assignment becomes a Taker, and the song's events are then dealt out to the
// takers. Returns 1 without a song or memory and -1 when the dialog is not confirmed.
int CEditorStyle::ConvertMarkedSong(CSongMIDI* song, CSongApplication* app)
{
    if (!song)
        return 1;
    m_Para = song->m_Para;
    if (AllocateElements(STYLE_DIVISIONS, STYLE_VARIATIONS_COUNT, STYLE_CHORDS) != 0) {
        SongBox(app, "Memory Problems!\nCannot load the data!", MB_OK | MB_ICONSTOP);
        return 1;
    }
    // The grid has to exist before the dialog opens, because the choices are read back below from
    // the style assignment of each element track. Without confirmation the empty grid is released
    // again.
    if (!app || app->RunStyleImportDialog(this, song, song->m_FileName) != IDOK) {
        FreeElements();
        Reset(app);
        return -1;
    }
    const int ticksPerBar = song->GetTicksPerBar();
    // The element tracks that take a marker's range of a channel, found first; then one pass over
    // the song's events hands each to the tracks of its channel whose marked bars hold it.
    struct Taker {
        // Points into an element of the grid, which owns the track. The elements must not be
        // reallocated while takers exist.
        CEditorTrack* track;
        int element;  // index of the taker's element track: its own channel
        long long start;
        long long end;
        int channel;
        // The sound in force at the start: the last program change and bank selects before it.
        long long programTick = -1;
        // -1 means that no program change came before the range; in that case no sound is added at
        // its start.
        int program = -1;
        // Index 0 belongs to bank select controller 0 and index 1 to controller 32. The two are
        // tracked apart because they may stand at different ticks.
        long long bankTick[2] = {-1, -1};
        int bank[2] = {-1, -1};
        // The first program change and the first note within the range (-1 none).
        long long firstProgram = -1;
        long long firstNote = -1;
    };
    std::vector<Taker> takers;
    CString text;
    for (int d = 0; d < m_Divisions; ++d)
        for (int v = 0; v < m_Variations; ++v)
            for (int c = 0; c < m_ChordTypes; ++c) {
                CEditorSong* element = GetElement(d, v, c);
                if (!element)
                    continue;
                if (d < STYLE_DIVISIONS && c < STYLE_CHORDS) {
                    text.Format("Convert \"%s %d\" (%s) ", DIVISION_NAMES[d].Name, v + 1, CHORD_TYPE_NAMES[c].Name);
                    SongReport(app, text);
                }
                for (int t = 0; t < 16; ++t) {
                    CEditorTrack& track = element->m_Tracks[t];
                    // Style track t plays on channel t (the drum row, track 9, on channel 10), as
                    // in a converted style file.
                    track.SetChannel(t);
                    int state = 0;
                    int channel = 0;
                    int marker = -1;
                    track.GetStyleAssignment(&state, &channel, &marker);
                    // An assignment is used only if its marker exists in the song, state bit 8 is
                    // clear and at least one of the bits 1 and 4 is set. State 5 passes, while 13
                    // fails because of bit 8 and 2 because neither bit is set.
                    if (marker < 0 || marker >= song->m_MarkerCount || (state & 8) != 0 || (state & 5) == 0)
                        continue;
                    const MIDI_MARKER_TYPE& range = song->m_Markers[marker];
                    // StartBar counts from zero and EndBar is exclusive. With 1920 ticks per bar,
                    // bars 2 to 4 give the ticks 3840 up to but not including 7680. The product is
                    // formed in 64 bits so that large bar numbers cannot overflow.
                    const long long start = static_cast<long long>(range.StartBar) * ticksPerBar;
                    const long long end = static_cast<long long>(range.EndBar) * ticksPerBar;
                    // Also catches a bar length of zero, which makes start and end equal.
                    if (start < 0 || end <= start)
                        continue;
                    takers.push_back({&track, t, start, end, channel});
                }
                element->m_UsedTrackCount = -1;
            }
    // The song's channel messages, from the marked bar on, on the element track's own channel. The
    // reader of marked songs gathers the events in the master track; other tracks count too.
    std::vector<std::vector<Taker*>> byChannel(16);
    // The lists hold pointers into takers, so nothing may be added to that vector from here on.
    // Several takers may share a channel, and each of them then gets its own copy of an event.
    for (Taker& taker : takers)
        byChannel[static_cast<size_t>(taker.channel & 0x0F)].push_back(&taker);
    auto earliest = [](long long* first, long long tick) {
        if (*first < 0 || tick < *first)
            *first = tick;
    };
    auto copyFrom = [&](const CTrackMIDI& source) {
        for (POSITION pos = source.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = source.m_EventList.GetNext(pos);
            // Leaves out system and meta events, whose status is 0xF0 or above, as well as
            // anything that is not a status byte.
            if (e.m_Status < 0x80 || e.m_Status >= 0xF0)
                continue;
            const int kind = e.m_Status & 0xF0;
            const bool bank = kind == 0xB0 && (e.m_Data1 == 0 || e.m_Data1 == 32);
            for (Taker* taker : byChannel[e.GetChannel() & 0x0F]) {
                if (e.m_Ticks < taker->start) {
                    // Ticks are compared instead of trusting the order of the walk, because the
                    // master track and the other tracks are read one after the other. On equal
                    // ticks the event read later wins.
                    if (kind == 0xC0 && e.m_Ticks >= taker->programTick) {
                        taker->programTick = e.m_Ticks;
                        taker->program = e.m_Data1;
                    } else if (bank && e.m_Ticks >= taker->bankTick[e.m_Data1 / 32]) {
                        // Dividing by 32 turns controller 0 into index 0 and controller 32 into
                        // index 1.
                        taker->bankTick[e.m_Data1 / 32] = e.m_Ticks;
                        taker->bank[e.m_Data1 / 32] = e.m_Data2;
                    }
                    continue;
                }
                if (e.m_Ticks >= taker->end)
                    continue;
                if (kind == 0xC0)
                    earliest(&taker->firstProgram, e.m_Ticks);
                else if (kind == 0x90 && e.m_Data2 > 0)
                    earliest(&taker->firstNote, e.m_Ticks);
                CEventMIDI copy = e;
                // Ticks become relative to the start of the range: an event at 4000 in a range
                // from 3840 lands at 160.
                copy.m_Ticks = static_cast<int>(e.m_Ticks - taker->start);
                copy.SetChannel(static_cast<unsigned char>(taker->element));
                // No sub-track yet. DetermineSubTracks hands out the numbers later, when Adapt
                // calls DeterminePatches.
                copy.m_SubChannel = 0;
                taker->track->InsertEventReverse(&copy, false);
            }
        }
    };
    copyFrom(song->m_MasterTrack);
    for (const CTrackMIDI& source : song->m_Tracks)
        copyFrom(source);
    // A range that sets no sound before its first note starts with the sound in force there, as the
    // song plays it.
    for (const Taker& taker : takers) {
        // A program change at the same tick as the first note still counts as the range's own
        // sound. With a program at 480 and a note at 0 the range has none for its first note, so
        // the sound from before the range is put in front.
        const bool ownSound = taker.firstProgram >= 0 && (taker.firstNote < 0 || taker.firstProgram <= taker.firstNote);
        if (ownSound || taker.program < 0)
            continue;
        // The events take the element track's own channel, as the copied events do, and not the
        // channel they had in the song.
        const BYTE status = static_cast<BYTE>(taker.element & 0x0F);
        CEventMIDI chased[3];
        int count = 0;
        for (int b = 0; b < 2; ++b)
            if (taker.bank[b] >= 0)
                chased[count++].SetData(static_cast<unsigned char>(0xB0 | status), static_cast<unsigned char>(32 * b),
                                        static_cast<unsigned char>(taker.bank[b]));
        chased[count++].SetData(static_cast<unsigned char>(0xC0 | status), static_cast<unsigned char>(taker.program), 0);
        // At the head, before anything else at tick 0: the bank selects, then the program.
        try {
            // Adding at the head turns the order round, so the loop runs backwards: with three
            // events the program goes in first, then controller 32, then controller 0, which ends
            // up at the front.
            for (int i = count - 1; i >= 0; --i)
                taker.track->m_EventList.AddHead(chased[i]);
        } catch (const std::bad_alloc&) {
            LogWrite(LogCategory::General, "Style import: no memory for the sound at the start of a range");
        }
        taker.track->Rewind();
    }
    // The elements and the style keep one resolution: the arranger's.
    const int resolution = m_Para.m_Resolution;
    if (resolution != kStyleResolution && resolution > 0) {
        // From a resolution of 480 the factor is 0.25, so tick 1920 becomes 480. The elements have
        // to be scaled before the style's own value changes, since the factor is taken from the
        // old one.
        const double factor = static_cast<double>(kStyleResolution) / resolution;
        for (auto& element : m_Elements)
            if (element)
                element->ScaleResolution(factor);
        m_Para.m_Resolution = kStyleResolution;
    }
    m_TrackCount = -1;
    GetTrackCount();
    return 0;
}

// ---- Adapting ----

int CEditorStyle::Adapt()
{
    // Returns 0 when the style is ready, and 1 if the patches cannot be determined or the original
    // instrument is not chosen. The general tracks have to be filled first, because the dialog and
    // the instrument setup that follow are given this style to work on.
    SetModifiedFlag();
    SetApp(m_pApplication);
    CSongApplication* app = m_pApplication;
    if (DeterminePatches(true) != 0)
        return 1;
    int original = m_OriginalInstrumentId;
    if (!app || app->ChooseOriginalInstrument(this, nullptr, &original) != IDOK)
        return 1;
    m_OriginalInstrumentId = static_cast<std::int16_t>(original);
    SetModifiedFlag();
    int result = FirstProcessing(1);
    if (result == 0)
        result = ConfigureInstruments(this, true, true);
    if (result == 0) {
        m_ControlTrack.AssignInstrument(m_TargetInstrumentId, -1, false, SongInstruments(app));
        const int target = m_TargetInstrumentId;
        // Needs both ids, so it can only run once the original instrument has been chosen above.
        EnsureControlTrackSubstitute(&target, &original);
    }
    const int total = std::max(1, m_Divisions * m_Variations * m_ChordTypes);
    int done = 0;
    CString text;
    // Nothing inside the loops changes the result, so either all elements are adapted or, after an
    // earlier failure, none.
    for (int d = 0; d < m_Divisions && result == 0; ++d)
        for (int v = 0; v < m_Variations; ++v)
            for (int c = 0; c < m_ChordTypes; ++c) {
                CEditorSong* element = GetElement(d, v, c);
                // Counted before the test for a missing element, so the bar also advances over
                // empty cells. With 8 cells the third one shows 75 + 25 * 2 / 8 = 81.
                Progress(app, 75 + 25 * done++ / total);
                if (!element)
                    continue;
                if (d < STYLE_DIVISIONS && c < STYLE_CHORDS) {
                    text.Format("Adapt \"%s %d\" (%s) ", DIVISION_NAMES[d].Name, v + 1, CHORD_TYPE_NAMES[c].Name);
                    SongReport(app, text);
                }
                SetCurrent(element);
                element->m_FileName = m_FileName;
                element->SetApp(app);
                element->MoveEndEventsIntoBars();
                element->SetInstrumentIds(m_OriginalInstrumentId, m_TargetInstrumentId);
                // Each element gets its own copy of the style's substitutes. The statistics are
                // then updated entry by entry, as the copied ones come from the style and not from
                // this element.
                element->m_Substitutes = m_Substitutes;
                for (int i = 0; i < static_cast<int>(element->m_Substitutes.size()); ++i)
                    element->UpdateSubstituteStatistics(i);
                for (CEditorTrack& track : element->m_Tracks)
                    track.m_SettingsScope = 1;
                AdaptElementLoops(element);
            }
    return result;
}

// Splits each element track into sub-tracks and, with merge set, collects their sounds in the
// general track of the same index. The general tracks are emptied first, so repeated calls do not
// pile up patches. The first error ends all four loops.
int CEditorStyle::DeterminePatches(bool merge)
{
    CSongApplication* app = m_pApplication;
    SongReport(app, "Determination of patches started ...");
    SetModifiedFlag();
    DeleteAll();
    for (CEditorTrack& track : m_Tracks)
        track.Clear();
    m_TrackCount = -1;
    const int tracks = std::min(GetTrackCount(), static_cast<int>(SONG_TRACKS));
    const int total = std::max(1, tracks * m_Divisions * m_Variations * m_ChordTypes);
    int done = 0;
    int result = 0;
    CString text;
    // The track is the outermost loop, so one general track is completed over all elements before
    // the next one begins.
    for (int t = 0; t < tracks && result == 0; ++t)
        for (int d = 0; d < m_Divisions && result == 0; ++d)
            for (int v = 0; v < m_Variations && result == 0; ++v)
                for (int c = 0; c < m_ChordTypes && result == 0; ++c) {
                    CEditorSong* element = GetElement(d, v, c);
                    Progress(app, 50 + 25 * done++ / total);
                    if (!element)
                        continue;
                    if (d < STYLE_DIVISIONS && c < STYLE_CHORDS) {
                        text.Format("    Procoessing module \"%s %d %s\" Track %02d", DIVISION_NAMES[d].Name, v + 1,
                                    CHORD_TYPE_NAMES[c].Name, t + 1);
                        SongReport(app, text);
                    }
                    CEditorTrack& track = element->m_Tracks[t];
                    int made = 0;
                    track.DetermineSubTracks(nullptr, &made);
                    // DetermineSubTracks was called without a target, so it has rebuilt the
                    // element track's own patch list; that list is the one walked here.
                    if (made > 0)
                        for (POSITION pos = track.m_PatchList.GetHeadPosition(); pos;) {
                            CPatchMIDI& patch = track.m_PatchList.GetNext(pos);
                            patch.AddUseCount(track.CountNoteOns(patch.GetSubIndex()));
                        }
                    if (merge) {
                        result = MergeElementPatches(&track, &m_Tracks[t], d, v);
                        m_Tracks[t].m_Channel = track.m_Channel;
                    }
                }
    SongReport(app, result == 0 ? "Determination of patches successfully completed"
                                : "Error during the determination of patches!!");
    return result;
}

// Gives equal sounds the same sub-track number in every element. A sound the general track already
// knows lends its number to the element; an unknown one is appended under the next free number.
// Patches and events of the element are renumbered to match.
int CEditorStyle::MergeElementPatches(CEditorTrack* elementTrack, CEditorTrack* generalTrack, int division,
                                      int variation)
{
    if (!elementTrack || !generalTrack)
        return 1;
    SetModifiedFlag();
    // The numbers in the general track must be unique, since events refer to a sound by its number
    // alone. A duplicate is reported and ends the merge before anything in the element is changed.
    std::set<int> numbers;
    int highest = 0;
    for (POSITION pos = generalTrack->m_PatchList.GetHeadPosition(); pos;) {
        const int number = generalTrack->m_PatchList.GetNext(pos).GetSubIndex();
        if (!numbers.insert(number).second) {
            SongBox(m_pApplication,
                    "Error during conversion!\nSame subindex was assigned multiple times!\nNot possible to use this "
                    "style data.",
                    MB_OK | MB_ICONSTOP);
            return 1;
        }
        highest = std::max(highest, number);
    }
    // Four bits per division, one for each variation: division 2 with variation 1 sets bit 9,
    // which is 0x200. A variation of 4 or more would run into the bits of the next division.
    const int bit = 1 << (variation + division * 4);
    // Every sub-track of the element takes the number its sound has in the general track; the
    // events are renumbered in one walk, so that numbers may swap.
    std::map<int, int> renumber;
    bool appended = false;
    for (POSITION pos = elementTrack->m_PatchList.GetHeadPosition(); pos;) {
        CPatchMIDI& patch = elementTrack->m_PatchList.GetNext(pos);
        CPatchMIDI* same = nullptr;
        for (POSITION g = generalTrack->m_PatchList.GetHeadPosition(); g;) {
            CPatchMIDI& known = generalTrack->m_PatchList.GetNext(g);
            if (known.IsSamePatch(&patch)) {
                same = &known;
                break;
            }
        }
        int number;
        if (same) {
            number = same->GetSubIndex();
        } else {
            number = ++highest;
            CPatchMIDI copy = patch;
            copy.SetSubIndex(static_cast<unsigned char>(number));
            // The copy starts without any elements; the line after the branch adds the bit of the
            // current one, just as it does for a known sound.
            copy.m_ElementMask = 0;
            generalTrack->m_PatchList.AddTail(copy);
            same = &generalTrack->m_PatchList.GetTail();
            appended = true;
        }
        same->m_ElementMask |= bit;
        // Only numbers that really change are noted, so an element that already agrees with the
        // general track needs no walk over its events.
        if (number != patch.GetSubIndex())
            renumber[patch.GetSubIndex()] = number;
        patch.SetSubIndex(static_cast<unsigned char>(number));
    }
    if (!renumber.empty()) {
        // Say the element has strings as 1 and piano as 2, and the general track has them the
        // other way round. The map then holds 1 to 2 and 2 to 1, and each event is looked up once
        // by its old number. Two calls of RenumberSubTrack could not do this, as it refuses a
        // number already in use.
        for (POSITION pos = elementTrack->m_EventList.GetHeadPosition(); pos;) {
            CEventMIDI& e = elementTrack->m_EventList.GetNext(pos);
            auto it = renumber.find(e.m_SubChannel);
            // Number 0 means that an event belongs to no particular sub-track, and it stays that
            // way.
            if (e.m_SubChannel != 0 && it != renumber.end())
                e.m_SubChannel = static_cast<unsigned char>(it->second);
        }
    }
    return appended && generalTrack->m_PatchList.IsEmpty() ? 1 : 0;
}

// ---- Writing and saving ----

int CEditorStyle::WriteStyleFile(const char* path, bool option, bool* optionOut)
{
    // Fills a library style from the grid and has the library write it. The loops follow the
    // dimensions of the library's style, and cells without a song or an element are passed over. A
    // non-zero result is reported in a message box and returned.
    auto style = std::make_unique<CStyleZorvan>();
    style->Init(true);
    // Without the song table there is nothing to fill: the loops and the write are skipped and the
    // error is reported at the end.
    int result = style->m_Songs ? 0 : 1;
    style->m_Resolution = m_Para.m_Resolution;
    style->m_Tempo = m_Para.m_Tempo;
    style->m_Numerator = m_Para.m_Numerator;
    style->m_Denominator = m_Para.m_Denominator;
    std::memcpy(style->m_Header, m_Header, sizeof m_Header);
    ProgressBarUpdate(0, 100);
    const int cells = std::max(1, style->m_Kinds * style->m_Variations * style->m_ChordTypes);
    int done = 0;
    for (int d = 0; d < style->m_Kinds && result == 0; ++d)
        for (int v = 0; v < style->m_Variations && result == 0; ++v)
            for (int c = 0; c < style->m_ChordTypes && result == 0; ++c) {
                CSongMIDI* song = style->GetSong(d, v, c);
                CEditorSong* element = GetElement(d, v, c);
                if (!song || !element)
                    continue;
                result = element->CopyToSong(song);
                // The style's parameters replace those of the single element, so that all songs in
                // the file agree.
                song->m_Para = m_Para;
                // Counts against twice the number of cells, so filling the songs takes up the
                // first half of the bar at most.
                ProgressBarUpdate(++done, 2 * cells);
            }
    if (result == 0) {
        CString base = SongPathWithoutExtension(path);
        bool flag = false;
        result = style->WriteFile(&base, option, optionOut ? optionOut : &flag);
    }
    ProgressBarUpdate(-1, 100);
    if (result != 0)
        SongBox(m_pApplication, "Error while writing the style file!\nData not saved in file!", MB_OK | MB_ICONSTOP);
    return result;
}

// Returns 0 when saved, 1 for kinds that are not written back, 5 for an unknown kind, 9 when no
// file name was obtained, and otherwise the code from WriteStyleFile. A given path is used as it
// is; askName equal to 1 forces the file dialog only when the path is empty.
int CEditorStyle::SaveAs(const char* path, int sourceKind, int askName)
{
    CSongApplication* app = m_pApplication;
    // A Yamaha style file and a MIDI file are not written back: nothing is saved, and the style
    // keeps its modified flag.
    if (sourceKind == STYLE_SOURCE_YAMAHA || sourceKind == STYLE_SOURCE_MIDI_FILE)
        return 1;
    if (sourceKind != STYLE_SOURCE_STYLE_FILE)
        return 5;
    CString file = path ? path : "";
    // A style titled "Waltz" that was loaded from the folder "styles" is saved as
    // "styles/Waltz.stl". Without a folder just "Waltz.stl" is used.
    if (file.IsEmpty() && !m_FileName.IsEmpty() && askName != 1) {
        // The title in the folder of the file it came from.
        const CString folder = SongPathFolder(m_PathName);
        if (folder.IsEmpty())
            file.Format("%s.stl", m_FileName.GetString());
        else
            file.Format("%s/%s.stl", folder.GetString(), m_FileName.GetString());
    }
    if (file.IsEmpty()) {
        if (!app)
            return 9;
        const SONG_FILE_KIND& kind = *FindSongFileKind(SongFileDialog::Style, STYLE_SOURCE_STYLE_FILE);
        CString proposed;
        if (!m_FileName.IsEmpty()) {
            const CString folder = SongPathFolder(m_PathName);
            proposed.Format("%s%s%s.stl", folder.GetString(), folder.IsEmpty() ? "" : "/", m_FileName.GetString());
        } else {
            proposed = SongFileProposal(app, kind, "New");
        }
        if (!app->ChooseFile(false, kind.Filter, kind.Extension, proposed, &file))
            return 9;
    }
    const int result = WriteStyleFile(file, false, nullptr);
    if (result != 0)
        return result;
    // Flag, names and remembered folder change only after a successful write, so a failed save
    // leaves the style marked as modified under its old name.
    CEditorSong::ResetModifiedFlag();
    SetFileNames(file);
    if (app)
        app->RememberFolder(file, FOLDER_KIND_STYLE_FILE);
    return 0;
}
