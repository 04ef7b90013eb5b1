// The style workspace: an arranger style as a grid of elements (5 divisions x 4 variations x 3
// chord types), each a song workspace of its own whose tracks hold the patterns of the style parts.
// The style itself is a song workspace too: its song parameters are the style's tempo, resolution
// and time signature, its 32 tracks the general tracks that gather the sounds the elements use, and
// its substitutes the general assignment that every element receives.
//
// Split by concern: CEditorStyle.cpp (object, grid, element selection, loops, titles),
// CEditorStyleFiles.cpp (loading, converting, adapting, writing and saving).
//
// The workspace belongs to the user-interface thread; the playback thread reads the current
// element (an atomic pointer) and the track count and adapts the current element's loops when it
// starts playing. The transport stops playing before it loads, selects or freezes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/songs/CEditorSong.h"

class CStyleZorvan;

// The style freeze dialog's result: per style part (in the order of STYLE_TRACK_TABLE) 1 to
// freeze, and the element range (-1 all).
struct STYLE_FREEZE_SCOPE {
    std::int32_t Tracks[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t ChordType = -1;
    std::int32_t Variation = -1;
    std::int32_t Division = -1;
};

struct STYLE_NAME_ENTRY {
    std::int32_t Id;
    const char* Name;
};
struct STYLE_TRACK_ENTRY {
    const char* Name;
    std::int32_t Track;
};

constexpr int STYLE_DIVISIONS = 5;
constexpr int STYLE_VARIATIONS_COUNT = 4;
constexpr int STYLE_CHORDS = 3;
constexpr int STYLE_PARTS_COUNT = 8;
constexpr int STYLE_HEADER_SIZE = 58;
constexpr int STYLE_DIVISION_MAIN = 1;
constexpr int STYLE_DIVISION_FILL_UP = 3;
constexpr int STYLE_DIVISION_FILL_DOWN = 4;

// "INTRO", "MAIN", "ENDING", "FILL-UP", "FILL_DOWN"; "MAJOR", "minor", "7th".
extern const STYLE_NAME_ENTRY DIVISION_NAMES[STYLE_DIVISIONS];
extern const STYLE_NAME_ENTRY CHORD_TYPE_NAMES[STYLE_CHORDS];
// The style parts and their element tracks: "Drums" 9, "Bass " 1, "ACC 1" 0, "ACC 2" 2, "ACC 3" 4,
// "ACC 4" 6, "ACC 5" 7, "ACC 6" 8.
extern const STYLE_TRACK_ENTRY STYLE_TRACK_TABLE[STYLE_PARTS_COUNT];

// The file kinds a style is loaded from (SaveAs).
constexpr int STYLE_SOURCE_STYLE_FILE = 2;
constexpr int STYLE_SOURCE_YAMAHA = 3;
constexpr int STYLE_SOURCE_MIDI_FILE = 5;

class CEditorStyle : public CEditorSong {
public:
    CEditorStyle();
    ~CEditorStyle();

    // The song part's flags cleared, no grid, no current element, the song part initialised for app.
    void Reset(CSongApplication* app);
    // FreeElements, then Reset.
    void Clear();
    // The grid (at least 5 x 4 x 3), each cell a new element that knows its indices: 0 done; 1 the
    // grid or an element, 2 a variation level, 3 a chord-type level could not be allocated
    // (nothing kept).
    int AllocateElements(int divisions, int variations, int chordTypes);
    void FreeElements();
    CEditorSong* GetElement(int division, int variation, int chordType) const;
    // The current element looked up again by its own indices (and made current); null when none.
    CEditorSong* GetCurrentElement(int* division, int* variation, int* chordType);
    int GetDivision() const;
    int GetVariation() const;
    int GetChordType() const;
    // The title; with a current element ": %s %d" (division, variation) and with withChordType
    // " - %s" (chord type).
    void GetTitle(CString* text, bool withChordType) const;
    int GetTrackCount();
    bool HasEvents() const;
    // The settings scope of the element's track of a substitute and its event count; 0 and 0 when
    // the element or the substitute does not exist.
    int GetElementTrackSettings(int division, int variation, int chordType, int substitute, int* eventCount) const;
    void SetModifiedFlag();
    void ClearFreezeFlag() { m_NotFrozen = 0; }
    void ResetModifiedFlag() { CEditorSong::ResetModifiedFlag(); }
    bool IsNotFrozen() const { return m_NotFrozen != 0; }

    // Files (CEditorStyleFiles.cpp).
    // Loads "*.stl", "*.sty" or a marked "*.mid" (append must be 0): 0 loaded; -2 append or no
    // instrument; 1 extension or read failed; other codes of the steps.
    int LoadStyle(const char* path, int append, bool option, bool* optionOut, CSongApplication* app);
    int ConvertZorvanStyle(CStyleZorvan* style, CSongApplication* app);
    int ConvertMarkedSong(CSongMIDI* song, CSongApplication* app);
    // Sub-tracks merged into the general tracks, the original instrument asked for, the general
    // assignment made and given to every element, the loops set up. 0 done.
    int Adapt();
    int DeterminePatches(bool merge);
    int MergeElementPatches(CEditorTrack* elementTrack, CEditorTrack* generalTrack, int division, int variation);
    // Writes the grid as a style file (path with its extension): 0 written.
    int WriteStyleFile(const char* path, bool option, bool* optionOut);
    // Saves as the kind the style came from (STYLE_SOURCE_*): 0 saved; 1 refused (a Yamaha or
    // MIDI file is not written back); 9 cancelled; other codes of the writer. With a path no dialog.
    int SaveAs(const char* path, int sourceKind, int askName);

    // Elements and loops (CEditorStyle.cpp).
    void AdaptElementLoops(CEditorSong* element);
    void SetMainLoops(bool loop);
    void PrepareElements();
    // Switches to the element (FILL variation 4 means 3): asks to freeze unsaved modifications,
    // resets the look-up tables, configures the instruments for it and adapts its loops. False
    // when no element was selected.
    bool SelectElement(int division, int variation, int chordType, bool updateViews);

    int m_Divisions = 0;
    int m_Variations = 0;
    int m_ChordTypes = 0;
    std::int32_t m_TrackCount = -1;
    CSongApplication* m_pApplication = nullptr;
    BYTE m_NotFrozen = 0;
    BYTE m_Header[STYLE_HEADER_SIZE] = {};
    int m_SourceKind = 0;  // STYLE_SOURCE_* of the file loaded

private:
    int Index(int division, int variation, int chordType) const;
    void SetCurrent(CEditorSong* element) { m_pCurrentElement.store(element); }

    std::atomic<CEditorSong*> m_pCurrentElement{nullptr};
    std::vector<std::unique_ptr<CEditorSong>> m_Elements;
};

// True in the song editor mode (5) when the transport holds a song, or in the style editor mode
// (2) when it holds a style with a current element.
bool EditorHasPlayableData(CSongApplication* app);
