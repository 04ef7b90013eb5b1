// The Track View pane: the song (or style) loaded in the editors' workspace as a tree of its
// tracks, the sub-tracks of each track (one per substitute), what each sub-track is assigned to and
// what sound it plays. Its commands assign instruments and sounds, play a track solo, mute, delete
// and extract sub-tracks, and drive the transport (CTrackViewCommands.cpp).
//
// A style shows its eight parts from its current element, with the style itself as the settings
// song: its title with the chord type, and under each sub-track the style modules that hold events.
#pragma once

#include <cstdint>

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <set>
#include <vector>

#include "app/ui/views/CViewTree.h"
#include "app/ui/views/ViewWords.h"
#include "platform/ui/CDockablePane.h"
#include "platform/ui/CToolBar.h"
#include "suite/Patch.h"

class CCmdUI;
class CSubstitute;
class CViewApplication;
struct SOUND_TYPE;
class CEditorPlayer;
class CEditorSong;
class CEditorStyle;
class CEditorTrack;
class CInstrument;
class CSongMIDI;
class CTrackView;

// A menu button for the pane's toolbar: made without command, menu or picture; whoever places it
// gives it its plain popup menu. When it is the toolbar's first button, the grouping commands give it
// the picture of the chosen grouping (0 song tracks, 1 instruments). The pane places none itself.
class CTrackViewMenuButton : public QToolButton {
public:
    explicit CTrackViewMenuButton(QWidget* parent = nullptr);
    // The picture of the grouping (its index, -1 none).
    void SetImage(int image);
    int GetImage() const { return m_Image; }

private:
    int m_Image = -1;
};

// The pane's toolbar: a press on "Fast Rewind" or "Fast Forward" steps the song position until the
// button is released or loses the mouse.
class CTrackToolBar : public CToolBar {
public:
    explicit CTrackToolBar(CTrackView* pane);
    // The first button when it is a menu button, else null.
    CTrackViewMenuButton* GetMenuButton() const;
    // Watches the stepping buttons (call after buttons were added).
    void WatchStepButtons();
    bool IsStepping() const { return m_Stepping != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndStepping();

    CTrackView* m_pPane;
    int m_Stepping = 0;  // -1 backwards, +1 forwards, 0 none
};

class CTrackView : public CDockablePane {
public:
    CTrackView();
    ~CTrackView() override;

    void SetApplication(CViewApplication* app) { m_pApp = app; }
    CViewApplication* GetApplication() const;

    // What the main frame calls (song, style, the second song).
    void UpdateView(CEditorSong* song, CEditorStyle* style, CSongMIDI* secondSong, int updateType);
    // The element song (a style's current element), the second song (the settings of a style, or
    // null: the same song), the style; type 19 forgets everything (no rebuild), 69 rebuilds, any
    // other type takes the song or style and forgets the expanded rows.
    void UpdateSong(CEditorSong* elementSong, CEditorSong* secondSong, CEditorStyle* style, int updateType);
    // Forgets the song, style, single instrument and expanded rows; no rebuild.
    void Reset();
    void ClearExpandedItems();
    void FillTrackView();
    // The rows (updates the assigned-instrument count and the single instrument as a rebuild does).
    void BuildTrackNodes(VIEW_NODES* nodes);

    CViewTree* GetTree() { return &m_wndTree; }
    CTrackToolBar* GetToolBar() { return &m_wndToolBar; }
    const TRACK_VIEW_SELECTION& GetSelection() const { return m_Selection; }
    const TRACK_COMMAND_FLAGS& GetFlags() const { return m_Flags; }
    const std::vector<std::uint64_t>& GetExpanded() const { return m_Expanded; }
    int GetGrouping() const { return m_Grouping; }
    CInstrument* GetSingleInstrument() const { return m_pSingleInstrument; }
    int GetAssignedCount() const { return m_AssignedCount; }
    CEditorSong* GetElementSong() const { return m_pElementSong; }
    CEditorSong* GetGeneralSong() const { return m_pGeneralSong; }
    QMenu* GetOpenMenu() const { return m_pMenu.data(); }
    // Selects the row (as a click) and opens its menu; null: from the keyboard.
    void ShowContextMenu(QTreeWidgetItem* item, QPoint global);
    // Decodes a word into the selection (substitute, instrument, part, flags); the menu of the row.
    UINT DecodeSelection(std::uint64_t word);

    // Command operations.
    void PlaySolo(int track, int subTrack);
    void SetTrackChannel(int channel);
    // The Track Editor on the selection (mode TRACK_EDITOR_MODE_SOUND or _INSTRUMENT) and its
    // choice applied: true when the song changed.
    bool EditSubstitution(int mode);
    void ExtractSubTrack();
    // The editors have something to play (the song editor with a song, the style editor with a style).
    bool EditorHasPlayableData() const;
    // The playback thread is playing or paused.
    bool IsPlayingOrPaused() const;
    void Step(int direction);

    BOOL OnCmdMsg(UINT id) override;
    BOOL OnUpdateCmdUI(CCmdUI* ui) override;

    // Commands (CTrackViewCommands.cpp).
    void OnShowNumberEvents();
    void OnHideNumberEvents();
    void OnShowChannel();
    void OnHideChannel();
    void OnShowAssignment();
    void OnHideAssignment();
    void OnGroupByTracks();
    void OnGroupByInstruments();
    void OnSameInstrument();
    void OnDifferentInstruments();
    void OnEditName();
    void OnMuteTrack();
    void OnDeleteTrack();
    void OnAssignInstrument();
    void OnPlayTrack();
    void OnPlaySubTrack();
    void OnRecordTrack();
    void OnAddTrack();
    void OnDisplayEvents();
    void OnSelectSound();
    void OnAssignSuggested();
    void OnSelectSuggested();
    void OnExtractSubTrack();
    void OnDeleteSubTrackEvents();
    void OnAssignAllSuggested();
    void OnFreezeData();
    void OnControlPanel();
    void OnPlaySong();
    void OnStopSong();
    void OnPauseSong();
    void OnStepCommand();
    void OnUpdateOption(CCmdUI* ui);
    void OnUpdateGrouping(CCmdUI* ui);
    void OnUpdateSameInstrument(CCmdUI* ui);
    void OnUpdateDifferentInstruments(CCmdUI* ui);
    void OnUpdateEditName(CCmdUI* ui);
    void OnUpdateMuteTrack(CCmdUI* ui);
    void OnUpdateDeleteTrack(CCmdUI* ui);
    void OnUpdateAssignInstrument(CCmdUI* ui);
    void OnUpdatePlaySolo(CCmdUI* ui);
    void OnUpdateRecordTrack(CCmdUI* ui);
    void OnUpdateAddTrack(CCmdUI* ui);
    void OnUpdateDisplayEvents(CCmdUI* ui);
    void OnUpdateSelectSound(CCmdUI* ui);
    void OnUpdateAssignSuggested(CCmdUI* ui);
    void OnUpdateSelectSuggested(CCmdUI* ui);
    void OnUpdateSubTrackEdit(CCmdUI* ui);
    void OnUpdateAssignAllSuggested(CCmdUI* ui);
    void OnUpdateFreezeData(CCmdUI* ui);
    void OnUpdateControlPanel(CCmdUI* ui);
    void OnUpdatePlaySong(CCmdUI* ui);
    void OnUpdateStopSong(CCmdUI* ui);
    void OnUpdateStep(CCmdUI* ui);
    void OnUpdateDisabled(CCmdUI* ui);
    // "General Settings" and "Individual Settings" of a style-module row.
    void OnGeneralSettings();
    void OnIndividualSettings();
    void OnUpdateSettingsScope(CCmdUI* ui);

private:
    friend class CTrackToolBar;
    void OnSelection(QTreeWidgetItem* item);
    void OnExpansion(std::uint64_t word, bool expanded);
    void ResetSelection();
    bool Listed(std::uint64_t word) const;
    // Whether the song or style shown is still the one the transport holds.
    bool IsWorkspaceLoaded() const;
    void AddSubTracks(VIEW_NODE& parent, int track, int instrumentId, int part);
    // With several instruments enabled: the instruments the song's substitutes use (their ids), and
    // the single one when there is one.
    std::set<int> CountAssignedInstruments();
    // "Style Modules" under a sub-track row: the style elements in which the substitute has events.
    // The current element's track of the selected style-module row's substitute, or null.
    CEditorTrack* SelectedModuleTrack() const;
    void SetSettingsScope(BYTE scope);
    void SetGrouping(int grouping);
    void AddStyleModules(VIEW_NODE& row, int track, int substitute);
    CEditorPlayer* Player() const;
    CInstrument* FindInstrument(int id) const;
    CString InstrumentName(int id) const;
    void SetOption(BYTE* setting, BYTE value);
    void UpdatePartWindows();
    // The chosen sound of the sound's own instrument as the substitute of p's original sound.
    void AddToSubstitutionTable(const CSubstitute& p, const SOUND_TYPE* sound, int soundInstrumentId);
    bool AskYesNo(const char* text) const;
    void Message(const char* text) const;

    CTrackToolBar m_wndToolBar;
    CViewTree m_wndTree;
    CViewApplication* m_pApp = nullptr;
    int m_Grouping = 0;
    CEditorSong* m_pElementSong = nullptr;
    CEditorSong* m_pGeneralSong = nullptr;
    CEditorStyle* m_pStyle = nullptr;
    int m_AssignedCount = 0;
    TRACK_VIEW_SELECTION m_Selection;
    std::vector<std::uint64_t> m_Expanded;
    BYTE m_ExpandAll = 1;
    CInstrument* m_pSingleInstrument = nullptr;
    TRACK_COMMAND_FLAGS m_Flags;
    QPointer<QMenu> m_pMenu;
    // The track (-2 control track) and sub-track + 1 played solo by this pane; -1 none.
    int m_SoloTrack = -1;
    int m_SoloSubTrack = -1;

    DECLARE_MESSAGE_MAP()
};

// "PC = %03d" with ", CC00 = %03d" and ", CC32 = %03d" for bank bytes other than 255; "Invalid
// Sound" for program 255. The packed form: program | MSB << 8 | LSB << 16.
CString FormatPatchText(const MIDI_PATCH_TYPE& patch);
CString FormatPatchText(int packedKey);
// The first tick of a solo play: the tick truncated to a whole quarter of the resolution.
int SoloStartTick(int firstTick, int resolution);
