// CEditorSong: the object, copying, accessors and the substitutes export.
#include "app/songs/CEditorSong.h"

#include <new>

#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/shared/TimeSignatures.h"
#include "platform/base/MessageBox.h"

// The suite part is set up before the tracks get their numbers. m_Tracks is this class's own array
// of CEditorTrack and hides the suite song's member of the same name.
CEditorSong::CEditorSong(CSongApplication* app) : m_pApp(app)
{
    CSongMIDI::Init();
    for (int i = 0; i < SONG_TRACKS; ++i)
        m_Tracks[i].m_Index = i;
}

CEditorSong::~CEditorSong()
{
    DeleteAll();
}

// The tracks keep their contents, since only their index is written again. Whoever reuses the
// object empties tracks and substitutes separately.
void CEditorSong::Init(CSongApplication* app)
{
    CSongMIDI::Init();
    m_Para = CSongPara();
    for (int i = 0; i < SONG_TRACKS; ++i)
        m_Tracks[i].m_Index = i;
    m_pApp = app;
    m_TargetInstrumentId = INSTRUMENT_NONE;
    m_OriginalInstrumentId = INSTRUMENT_NONE;
    m_Division = -1;
    m_Variation = -1;
    m_ChordType = -1;
    // -1 means not counted yet, so the next GetUsedTrackCount counts the tracks afresh.
    m_UsedTrackCount = -1;
    m_LoopsAdapted = 0;
}

// The qualified call reaches the suite song's own tracks, not m_Tracks. Each substitute is reset
// before the vector drops it.
void CEditorSong::DeleteAll()
{
    CSongMIDI::DeleteAllTracks(false);
    for (CSubstitute& substitute : m_Substitutes)
        substitute.Reset();
    m_Substitutes.clear();
}

int CEditorSong::CopyFromSong(const CSongMIDI* song)
{
    if (!song)
        return 1;
    // Tracks are copied first because these copies can run out of memory. Names, parameters and
    // the modified flag follow only after all of them succeeded, so a failure leaves those as they
    // were.
    try {
        for (int i = 0; i < SONG_TRACKS; ++i)
            m_Tracks[i].AssignTrack(&song->m_Tracks[i]);
        m_ControlTrack.AssignTrack(&song->m_MasterTrack);
        m_ProcessingTrack.AssignTrack(&song->m_SuiteTrack);
    } catch (const std::bad_alloc&) {
        // No half copy stays: every track is empty, and what was copied is free again.
        for (CEditorTrack& track : m_Tracks)
            track.AssignTrack(nullptr);
        m_ControlTrack.AssignTrack(nullptr);
        m_ProcessingTrack.AssignTrack(nullptr);
        // The tracks are empty now, so an earlier count no longer holds.
        m_UsedTrackCount = -1;
        return COPY_NO_MEMORY;
    }
    m_FileName = song->m_FileName;
    m_PathName = song->m_PathName;
    m_Para = song->m_Para;
    if (m_UsedTrackCount == -1)
        m_UsedTrackCount = CountUsedTracks();
    SetModifiedFlag();
    return 0;
}

// The casts assign only the CTrackMIDI part of each track. What CEditorTrack adds, such as
// m_SettingsScope, and the substitutes do not travel.
int CEditorSong::CopyToSong(CSongMIDI* song) const
{
    if (!song)
        return 1;
    for (int i = 0; i < SONG_TRACKS; ++i)
        song->m_Tracks[i] = static_cast<const CTrackMIDI&>(m_Tracks[i]);
    song->m_MasterTrack = static_cast<const CTrackMIDI&>(m_ControlTrack);
    song->m_SuiteTrack = static_cast<const CTrackMIDI&>(m_ProcessingTrack);
    song->m_FileName = m_FileName;
    song->m_PathName = m_PathName;
    song->m_Para = m_Para;
    return 0;
}

// Takes over the song-level fields, the substitutes and the suite song, but not m_Tracks,
// m_ControlTrack or m_ProcessingTrack.
void CEditorSong::CopySettingsFrom(const CEditorSong* other)
{
    if (!other || other == this)
        return;
    m_pApp = other->m_pApp;
    m_Division = other->m_Division;
    m_Variation = other->m_Variation;
    m_ChordType = other->m_ChordType;
    m_UsedTrackCount = other->m_UsedTrackCount;
    m_LoopsAdapted = other->m_LoopsAdapted;
    m_TargetInstrumentId = other->m_TargetInstrumentId;
    m_OriginalInstrumentId = other->m_OriginalInstrumentId;
    m_Substitutes = other->m_Substitutes;
    // Copy assignment of CEditorSong is deleted, so the base part is assigned by its qualified
    // operator; m_Para, the names and the suite tracks come with it.
    CSongMIDI::operator=(*other);
}

// The result is the highest used index plus one, not the number of tracks with events: events in
// tracks 0 and 5 alone give 6. A loop up to this count therefore reaches every used track, gaps
// included.
int CEditorSong::CountUsedTracks() const
{
    int used = 0;
    for (int i = 0; i < SONG_TRACKS; ++i)
        if (m_Tracks[i].HasEvents())
            used = i + 1;
    return used;
}

// Counts on the first call and then answers from m_UsedTrackCount until that is set to -1 again.
int CEditorSong::GetUsedTrackCount()
{
    if (m_UsedTrackCount == -1)
        m_UsedTrackCount = CountUsedTracks();
    return m_UsedTrackCount;
}

bool CEditorSong::HasEvents() const
{
    for (const CEditorTrack& track : m_Tracks)
        if (track.HasEvents())
            return true;
    return false;
}

// Takes the last event of each track as its latest, which relies on the event lists being in tick
// order. With 1920 ticks per bar, a last event at 3839 gives 1 + 1 = 2 bars, while one at 3840
// lies on the next bar line and gives 3. A song without events, or without a valid bar length,
// counts as one bar.
int CEditorSong::GetBarCount() const
{
    const int ticksPerBar = GetTicksPerBar();
    int largest = 0;
    if (ticksPerBar > 0) {
        for (const CEditorTrack& track : m_Tracks) {
            if (!track.HasEvents())
                continue;
            const int bars = track.m_EventList.GetTail().m_Ticks / ticksPerBar;
            if (bars > largest)
                largest = bars;
        }
    }
    return largest + 1;
}

// Multiplying first keeps 6/8 at 24 / 8 = 3. The division drops any remainder, so 7/8 also gives
// 28 / 8 = 3. A denominator of 0 or less yields 0 instead of a division by zero.
int CEditorSong::GetQuarterNotesPerBar() const
{
    return m_Para.m_Denominator > 0 ? m_Para.m_Numerator * 4 / m_Para.m_Denominator : 0;
}

int CEditorSong::SetTimeSignatureByIndex(int index)
{
    // The conversion fills locals, so a refused index leaves the current time signature in place.
    int numerator = 0;
    int denominator = 0;
    if (IndexToTimeSignature(index, &numerator, &denominator) != 0) {
        AfxMessageBox("Cannot set the measure correctly!");
        return 1;
    }
    m_Para.m_Numerator = numerator;
    m_Para.m_Denominator = denominator;
    return 0;
}

void CEditorSong::GetElementIndices(int* division, int* variation, int* chordType) const
{
    if (division)
        *division = m_Division;
    if (variation)
        *variation = m_Variation;
    if (chordType)
        *chordType = m_ChordType;
}

void CEditorSong::SetElementIndices(int division, int variation, int chordType)
{
    m_Division = division;
    m_Variation = variation;
    m_ChordType = chordType;
}

void CEditorSong::SetInstrumentIds(int original, int target)
{
    m_OriginalInstrumentId = static_cast<std::int16_t>(original);
    m_TargetInstrumentId = static_cast<std::int16_t>(target);
}

void CEditorSong::SetFileNames(const char* path)
{
    CString full = path ? path : "";
    // -1 stands for no separator: Mid(slash + 1) then starts at 0 and takes the whole path.
    int slash = -1;
    for (int i = 0; i < full.GetLength(); ++i)
        if (full[i] == '/' || full[i] == '\\')
            slash = i;
    CString name = full.Mid(slash + 1);
    // For "songs/demo.mid" the name is "demo.mid" and eight characters less four leave "demo". A
    // name of four characters or fewer becomes empty.
    m_FileName = name.GetLength() > 4 ? name.Left(name.GetLength() - 4) : CString();
    m_PathName = full;
}

void CEditorSong::SetFileNameText(const char* text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    m_FileName.Format("%s", text ? text : "");
}

void CEditorSong::GetFilePath(CString* out) const
{
    if (out)
        *out = m_PathName;
}

void CEditorSong::FormatFileName(CString* out) const
{
    if (out)
        out->Format("%s", m_PathName.GetString());
}

// The index counts substitutes, not tracks. A substitute marked SUBSTITUTE_CONTROL_TRACK_MARK
// (-20) gets null here, unlike one with -1.
CEditorTrack* CEditorSong::GetSubstituteTrack(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Substitutes.size()))
        return nullptr;
    const int track = m_Substitutes[static_cast<size_t>(index)].m_Track;
    if (track >= 0 && track < SONG_TRACKS)
        return &m_Tracks[track];
    return track == SUBSTITUTE_CONTROL_TRACK ? &m_ControlTrack : nullptr;
}

// The track's m_SettingsScope decides: 0 picks this song's substitute, 1 the one at the same index
// in settings. Both lists must therefore be in the same order. Any other scope, or an index beyond
// the end of settings, gives null.
CSubstitute* CEditorSong::GetSubstituteFor(int index, CEditorSong* settings)
{
    CEditorTrack* track = GetSubstituteTrack(index);
    if (!track)
        return nullptr;
    if (track->m_SettingsScope == 0)
        return &m_Substitutes[static_cast<size_t>(index)];
    if (track->m_SettingsScope == 1 && settings && index < static_cast<int>(settings->m_Substitutes.size()))
        return &settings->m_Substitutes[static_cast<size_t>(index)];
    return nullptr;
}

// Searches for the mark -20, not for track -1, and the first match wins. Without a match the
// outputs stay untouched, so callers must check the result.
bool CEditorSong::FindControlTrackSubstitute(int* instrumentId, int* originalId, int* index) const
{
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        const CSubstitute& s = m_Substitutes[i];
        if (s.m_Track != SUBSTITUTE_CONTROL_TRACK_MARK)
            continue;
        if (instrumentId)
            *instrumentId = s.m_InstrumentId;
        if (originalId)
            *originalId = s.m_OriginalInstrumentId;
        if (index)
            *index = static_cast<int>(i);
        return true;
    }
    return false;
}

void CEditorSong::SelectActiveSubParts(int tick)
{
    for (CEditorTrack& track : m_Tracks)
        if (!track.m_PatchList.IsEmpty())
            track.SelectSubPartAt(tick);
}

// The new resolution is cut to a whole number (96 x 1.5 = 144, but 100 x 0.333 gives 33), while
// the tracks receive the factor itself.
int CEditorSong::ScaleResolution(double factor)
{
    m_Para.m_Resolution = static_cast<int>(m_Para.m_Resolution * factor);
    int failed = 0;
    // A failing track does not end the loop, because the resolution has already changed and the
    // other tracks have to follow it.
    for (CEditorTrack& track : m_Tracks)
        if (track.ScaleTicks(factor) != 0)
            failed = 1;
    return failed;
}

void CEditorSong::MoveEndEventsIntoBars()
{
    const int ticksPerBar = GetTicksPerBar();
    for (CEditorTrack& track : m_Tracks)
        track.MoveEndEventsIntoBar(ticksPerBar);
}

void CEditorSong::ExportSubstitutes(FILE* file, bool semicolons) const
{
    if (!file)
        return;
    std::fputs("\n\n===========================================================\n", file);
    std::fputs("========= Export of Substitutes ===========================\n", file);
    std::fputs("===========================================================\n", file);
    for (size_t i = 0; i < m_Substitutes.size(); ++i) {
        // The number printed is the zero-based index that GetSubstituteTrack and GetSubstituteFor
        // take.
        std::fprintf(file, "\n === Substitute %2d =========================================\n", static_cast<int>(i));
        m_Substitutes[i].WriteText(file, semicolons);
        std::fputs(" ===========================================================\n\n", file);
    }
}
