// CEditorStyle: the object, its grid of elements, element selection, loops and titles.
#include "app/songs/CEditorStyle.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/MessageBox.h"

// GetTitle uses the division and chord type directly as positions in these tables, so the order of
// the entries must follow the STYLE_DIVISION_* values and the grid's indices.
const STYLE_NAME_ENTRY DIVISION_NAMES[STYLE_DIVISIONS] = {
    {0, "INTRO"}, {1, "MAIN"}, {2, "ENDING"}, {3, "FILL-UP"}, {4, "FILL_DOWN"}};
const STYLE_NAME_ENTRY CHORD_TYPE_NAMES[STYLE_CHORDS] = {{0, "MAJOR"}, {1, "minor"}, {2, "7th"}};
// Element tracks 3 and 5 belong to no style part, and SetMainLoops leaves out the same two.
const STYLE_TRACK_ENTRY STYLE_TRACK_TABLE[STYLE_PARTS_COUNT] = {
    {"Drums", 9}, {"Bass ", 1}, {"ACC 1", 0}, {"ACC 2", 2}, {"ACC 3", 4}, {"ACC 4", 6}, {"ACC 5", 7}, {"ACC 6", 8}};

CEditorStyle::CEditorStyle() : CEditorSong(nullptr)
{
    // The style has no application until Reset is called with one. That has to come before
    // AllocateElements, which hands m_pApplication to each new element.
    Reset(nullptr);
}

CEditorStyle::~CEditorStyle()
{
    FreeElements();
    Reset(m_pApplication);
    m_pApplication = nullptr;
}

void CEditorStyle::Reset(CSongApplication* app)
{
    m_pApplication = app;
    CEditorSong::ResetModifiedFlag();
    m_Divisions = m_Variations = m_ChordTypes = 0;
    m_Elements.clear();
    SetCurrent(nullptr);
    CEditorSong::Init(app);
    // -1 means not counted yet and makes GetTrackCount count again.
    m_TrackCount = -1;
    m_NotFrozen = 0;
    std::memset(m_Header, 0, sizeof m_Header);
    m_SourceKind = 0;
}

void CEditorStyle::Clear()
{
    // Reset alone drops the elements without calling DeleteAll on them, so they are freed first.
    FreeElements();
    Reset(m_pApplication);
}

// Gives the cell's position in the flat grid, with the chord type changing fastest. In a grid of 5
// x 4 x 3 the cell (1, 2, 1) is at (1 * 4 + 2) * 3 + 1 = 19. The indices are not checked here;
// GetElement does that first.
int CEditorStyle::Index(int division, int variation, int chordType) const
{
    return (division * m_Variations + variation) * m_ChordTypes + chordType;
}

// The old grid goes first, so a failure leaves the style without elements. The new one is built in
// a local vector and moved in together with its sizes only when complete, so a half-made grid is
// never visible. Sizes below the minimum are raised: a request for 2 x 4 x 1 gives 5 x 4 x 3, or
// 60 elements.
int CEditorStyle::AllocateElements(int divisions, int variations, int chordTypes)
{
    FreeElements();
    const int d = std::max(divisions, STYLE_DIVISIONS);
    const int v = std::max(variations, STYLE_VARIATIONS_COUNT);
    const int c = std::max(chordTypes, STYLE_CHORDS);
    std::vector<std::unique_ptr<CEditorSong>> grid;
    try {
        grid.resize(static_cast<size_t>(d * v * c));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < v; ++j)
            for (int k = 0; k < c; ++k) {
                auto* element = new (std::nothrow) CEditorSong(m_pApplication);
                if (!element)
                    return 1;  // the grid made so far goes with it
                element->Init(m_pApplication);
                element->SetElementIndices(i, j, k);
                // This is the formula of Index with the local sizes, because the members still
                // hold 0 at this point.
                grid[static_cast<size_t>((i * v + j) * c + k)].reset(element);
            }
    m_Elements = std::move(grid);
    m_Divisions = d;
    m_Variations = v;
    m_ChordTypes = c;
    return 0;
}

void CEditorStyle::FreeElements()
{
    // Cleared before the elements go, so that a later read of the current pointer does not return
    // an element being destroyed.
    SetCurrent(nullptr);
    for (auto& element : m_Elements)
        if (element)
            element->DeleteAll();
    m_Elements.clear();
    m_Divisions = m_Variations = m_ChordTypes = 0;
}

CEditorSong* CEditorStyle::GetElement(int division, int variation, int chordType) const
{
    // After FreeElements the sizes are 0, so each index is refused and the empty vector is not
    // touched.
    if (division < 0 || division >= m_Divisions || variation < 0 || variation >= m_Variations || chordType < 0 ||
        chordType >= m_ChordTypes)
        return nullptr;
    return m_Elements[static_cast<size_t>(Index(division, variation, chordType))].get();
}

// Asks the current element for its indices and looks up the cell at that place. If there is no
// such cell, the current element becomes null and the outputs -1. The pointer is followed before
// it is checked against the grid, so it must be cleared whenever elements are destroyed.
CEditorSong* CEditorStyle::GetCurrentElement(int* division, int* variation, int* chordType)
{
    CEditorSong* current = m_pCurrentElement.load();
    int d = -1;
    int v = -1;
    int c = -1;
    if (current)
        current->GetElementIndices(&d, &v, &c);
    CEditorSong* element = current ? GetElement(d, v, c) : nullptr;
    SetCurrent(element);
    if (!element)
        d = v = c = -1;
    if (division)
        *division = d;
    if (variation)
        *variation = v;
    if (chordType)
        *chordType = c;
    return element;
}

int CEditorStyle::GetDivision() const
{
    // The atomic pointer is loaded once, so the test and the access use the same element even if
    // another thread changes it in between.
    CEditorSong* current = m_pCurrentElement.load();
    return current ? current->m_Division : -1;
}

int CEditorStyle::GetVariation() const
{
    CEditorSong* current = m_pCurrentElement.load();
    return current ? current->m_Variation : -1;
}

int CEditorStyle::GetChordType() const
{
    CEditorSong* current = m_pCurrentElement.load();
    return current ? current->m_ChordType : -1;
}

void CEditorStyle::GetTitle(CString* text, bool withChordType) const
{
    if (!text)
        return;
    *text = m_FileName;
    const int d = GetDivision();
    const int v = GetVariation();
    const int c = GetChordType();
    // The grid can have more divisions than there are names, so beyond the table only the file
    // name is given. Variations count from 0 but are shown from 1: division 1, variation 0 and
    // chord type 1 give ": MAIN 1 - minor".
    if (d < 0 || d >= STYLE_DIVISIONS || v < 0)
        return;
    text->AppendFormat(": %s %d", DIVISION_NAMES[d].Name, v + 1);
    if (withChordType && c >= 0 && c < STYLE_CHORDS)
        text->AppendFormat(" - %s", CHORD_TYPE_NAMES[c].Name);
}

// The highest used track count of any element, counted once and then kept until m_TrackCount is
// set back to -1, as Reset does.
int CEditorStyle::GetTrackCount()
{
    if (m_TrackCount == -1) {
        int count = 0;
        for (auto& element : m_Elements)
            if (element)
                count = std::max(count, element->GetUsedTrackCount());
        m_TrackCount = count;
    }
    return m_TrackCount;
}

// Only the elements are asked; events in the style's own general tracks do not count.
bool CEditorStyle::HasEvents() const
{
    for (const auto& element : m_Elements)
        if (element && element->CEditorSong::HasEvents())
            return true;
    return false;
}

int CEditorStyle::GetElementTrackSettings(int division, int variation, int chordType, int substitute,
                                          int* eventCount) const
{
    if (eventCount)
        *eventCount = 0;
    CEditorSong* element = GetElement(division, variation, chordType);
    if (!element || substitute < 0 || substitute >= static_cast<int>(element->m_Substitutes.size()))
        return 0;
    CEditorTrack* track = element->GetSubstituteTrack(substitute);
    // The count comes from the substitute and not from its track, so it is delivered even when the
    // track is missing and the scope is 0.
    if (eventCount)
        *eventCount = element->m_Substitutes[static_cast<size_t>(substitute)].m_EventCount;
    return track ? track->m_SettingsScope : 0;
}

void CEditorStyle::SetModifiedFlag()
{
    CEditorSong::SetModifiedFlag();
    // This makes SelectElement ask whether to freeze before it switches.
    m_NotFrozen = 1;
}

// ---- Elements and loops ----

void CEditorStyle::AdaptElementLoops(CEditorSong* element)
{
    if (!element)
        return;
    // The first call copies the style's parameters and works out the loop lengths. Later calls
    // only set the pass counters of the looping tracks back to 0, so m_LoopsAdapted must be
    // cleared before lengths can be calculated again.
    const bool adapted = element->m_LoopsAdapted != 0;
    if (!adapted)
        element->m_Para = m_Para;
    const int resolution = m_Para.m_Resolution;
    const int numerator = m_Para.m_Numerator;
    const int tracks = std::min(GetTrackCount(), static_cast<int>(SONG_TRACKS));
    for (int t = 0; t < tracks; ++t) {
        CEditorTrack& track = element->m_Tracks[t];
        if (track.m_Loop != 1)
            continue;
        track.m_LoopPass = 0;
        if (adapted || !track.HasEvents() || resolution <= 0 || numerator <= 0)
            continue;
        // The length is rounded up to full bars from the last event. With resolution 96 and
        // numerator 4, a last event at tick 400 lies in beat 5, which needs 2 bars, or 768 ticks;
        // one at tick 383 gives 1 bar, or 384. The 64-bit values keep the product from overflowing
        // before it is capped at INT_MAX.
        const long long last = track.m_EventList.GetTail().m_Ticks;
        const long long beats = last / resolution + 1;
        const long long bars = (beats + numerator - 1) / numerator;
        const long long length = bars * numerator * resolution;
        track.m_LoopLength = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    }
    element->m_LoopsAdapted = 1;
}

void CEditorStyle::SetMainLoops(bool loop)
{
    // The MAIN division has index 1, so a grid with fewer than two divisions does not contain it.
    if (m_Divisions < 2)
        return;
    for (int v = 0; v < m_Variations; ++v)
        for (int c = 0; c < m_ChordTypes; ++c) {
            CEditorSong* element = GetElement(STYLE_DIVISION_MAIN, v, c);
            if (!element)
                continue;
            for (int t = 0; t <= 9; ++t)
                if (t != 3 && t != 5)
                    element->m_Tracks[t].m_Loop = loop ? 1 : 0;
        }
}

// Gives each element its indices, the style's parameters and the application again, overwriting
// the parameters it had.
void CEditorStyle::PrepareElements()
{
    for (int d = 0; d < m_Divisions; ++d)
        for (int v = 0; v < m_Variations; ++v)
            for (int c = 0; c < m_ChordTypes; ++c)
                if (CEditorSong* element = GetElement(d, v, c)) {
                    element->SetElementIndices(d, v, c);
                    element->m_Para = m_Para;
                    element->SetApp(m_pApplication);
                }
}

bool CEditorStyle::SelectElement(int division, int variation, int chordType, bool updateViews)
{
    GetCurrentElement(nullptr, nullptr, nullptr);
    if (division < 0) {
        SongBox(m_pApplication, "Selected Style Module not defined in Style!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CEditorPlayer* player = m_pApplication ? m_pApplication->GetEditorPlayer() : nullptr;
    // The question comes while the old element is still current, so a freeze is confirmed before
    // the switch. A no leaves m_NotFrozen set here, so the question can return at the next
    // selection.
    if (m_NotFrozen == 1 &&
        SongBox(m_pApplication,
                "The modifications of the patches, sounds, controllers, effects, ...\nhave not been confirmed (frozen) "
                "yet.\nDo you want to confirm/freeze them before you work on a different style module?",
                MB_YESNO | MB_ICONQUESTION) == IDYES &&
        player)
        player->ConfirmStyleFreeze();
    SongResetLookUpTables(m_pApplication, false);
    if ((division == STYLE_DIVISION_FILL_UP || division == STYLE_DIVISION_FILL_DOWN) && variation == 3)
        variation = 2;
    CEditorSong* element = GetElement(division, variation, chordType);
    // Stored even when null: after a failed lookup the style has no current element, not the
    // previous one.
    SetCurrent(element);
    if (!element) {
        SongBox(m_pApplication, "Selected Style Module not defined in Style!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The look-up tables were reset: the element's sub-parts are made again.
    if (element->ConfigureInstruments(this, true, false) == 0) {
        // Loops already adapted are left alone, which also keeps their pass counters.
        if (!element->m_LoopsAdapted)
            AdaptElementLoops(element);
        element->ApplySubTrackSettings(this);
    }
    // The views are updated and true is returned even when the instruments could not be
    // configured, since the element has been selected by then.
    if (updateViews && player)
        player->UpdateEditorViews(nullptr, element, this, nullptr);
    return true;
}

bool EditorHasPlayableData(CSongApplication* app)
{
    CEditorPlayer* player = app ? app->GetEditorPlayer() : nullptr;
    CInstrumentApplication* instruments = SongInstruments(app);
    if (!player || !instruments)
        return false;
    const int mode = instruments->GetOperationMode();
    // In song mode a loaded song is enough, with or without events. In style mode
    // GetCurrentElement also renews the style's current pointer.
    if (mode == OPERATION_MODE_SONG_EDITOR)
        return player->GetSong() != nullptr;
    if (mode == OPERATION_MODE_STYLE_EDITOR) {
        CEditorStyle* style = player->GetStyle();
        return style && style->GetCurrentElement(nullptr, nullptr, nullptr) != nullptr;
    }
    return false;
}
