// What the Part, Track and Table View panes need of the application object: its instruments and
// their list, its state flags, the panel windows, the transport, the workspace services and the
// dialogs that other windows build. The program installs its implementation (SetViewApplication,
// app/main/CVexaViewApplication); tests give a fake.
//
// A dialog that the program does not have is reported by HasDialog; the pane's command that opens
// it is then disabled. Everything here is called on the user-interface thread.
#pragma once

#include <vector>

#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEditorPlayer;
class CEditorSong;
class CEditorStyle;
class CInstrument;
class CInstrumentApplication;
class CSubstitute;
class CWorkspaceSettings;
struct PANEL_PAGE_TYPE;
struct RECORD_TARGET;
struct SUBSTITUTION_TABLE;

// The dialogs that the panes open through the application.
enum class ViewDialog {
    InstrumentSettings,  // the settings dialog of an instrument
    MidiDevice,          // the MIDI connection dialog of an instrument
    LookUpTable,         // the modeless look-up-table dialog
    LookUpTables,        // the modeless dialog of the substitutes of the loaded song or style
    TrackEditor,         // the track editor (sound and instrument assignment, extraction)
    TrackAdd,            // "Add new Track ..."
    EventList,           // the MIDI event list of a track
    EditName,            // the name editor
};

// What the track editor hands back on OK.
struct TRACK_EDITOR_RESULT {
    int Error = 0;               // not 0: nothing is to be done
    int InstrumentId = INSTRUMENT_NONE;
    int PartIndex = -1;
    int SoundIndex = -1;         // index in the instrument's sound list, -1 none
    int AddToTable = 0;          // 1: store the choice in the substitution table
    int DestinationTrack = -1;   // extraction: the empty track chosen
};

// What "Add new Track ..." hands back on OK.
struct TRACK_ADD_RESULT {
    int Error = 0;
    CString Name;
    int InstrumentId = INSTRUMENT_NONE;
    int PartIndex = -1;
    int Track = -1;
};

class CViewApplication {
public:
    virtual ~CViewApplication() = default;

    // The services of the instruments: objects by id, settings, operation mode, message boxes,
    // status lines, part documents, the Part View refresh.
    virtual CInstrumentApplication* Instruments() = 0;
    // The ids of the instrument list (0 to 3) in creation order.
    virtual std::vector<int> GetInstrumentList() = 0;

    // State: settings not read at start-up, the play flag (task state 5), editor playback (task
    // state 2 or 3), the online monitor's capture state.
    virtual bool IsSettingsIncomplete() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsEditorPlayback() = 0;
    virtual int GetCaptureState() = 0;

    // The transport (its song, style, state, play thread), and where a recorded track goes.
    virtual CEditorPlayer* GetEditorPlayer() = 0;
    virtual RECORD_TARGET* GetRecordTarget() = 0;
    // The global sound substitution table.
    virtual SUBSTITUTION_TABLE* GetSubstitutionTable() = 0;

    // Panel windows.
    virtual void UpdateDocument(const PANEL_PAGE_TYPE& page) = 0;
    virtual void OpenInstrumentWindow(const PANEL_PAGE_TYPE& page) = 0;
    virtual void CloseInstrumentDocuments(int instrumentId, bool withTitleWindows) = 0;
    virtual void OpenInstrumentViews(int instrumentId) = 0;

    // Workspace: the loaded song or style marked modified; all views redrawn (the panes with
    // update type 69); the Part View rebuilt.
    virtual void SetModifiedFlag() = 0;
    virtual void RedrawViews() = 0;
    virtual void RefreshPartPane() = 0;

    // Workspace operations of the songs and styles. False from Can...: the workspace cannot (the
    // command is disabled).
    virtual bool IsTrackAssignmentValid(CEditorSong* song, int track) = 0;
    virtual bool CanAssignAllSubstitutions() = 0;
    virtual void AssignAllSubstitutions() = 0;
    virtual bool CanFreezeData() = 0;
    virtual void FreezeSongData() = 0;
    virtual bool CanOpenControlPanel() = 0;
    virtual void OpenControlPanel() = 0;
    // ExecuteAssignments of a song for one substitute; false when the workspace cannot.
    virtual bool ExecuteAssignments(CEditorSong* song, CSubstitute* substitute) = 0;
    // AssignSubstitute (old record, new record, sound index): 0 done; -1 when the workspace cannot.
    virtual int AssignSubstitute(CEditorSong* song, CSubstitute* oldRecord, CSubstitute* newRecord, int soundIndex) = 0;
    // AssignTrack: 0 done.
    virtual int AssignTrack(CEditorSong* song, const char* name, int instrumentId, int part, int track) = 0;

    // Dialogs.
    virtual bool HasDialog(ViewDialog dialog) = 0;
    virtual void ShowInstrumentSettings(int instrumentId) = 0;
    // The MIDI connection dialog; on OK the application changes the devices.
    virtual void EditMidiConnection(int instrumentId) = 0;
    virtual bool IsLookUpTableDialogOpen() = 0;
    virtual void ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart) = 0;
    // The dialog of the substitutes of the loaded song or style.
    virtual void ShowLookUpTablesDialog() {}
    // mode 0 sound, 1 instrument: IDOK with the result filled, else IDCANCEL.
    virtual int RunTrackEditor(CEditorSong* song, CSubstitute* record, int mode, TRACK_EDITOR_RESULT* result) = 0;
    virtual int RunTrackAdd(CEditorSong* song, const char* defaultName, TRACK_ADD_RESULT* result) = 0;
    // source 1 style, 0 song.
    virtual void ShowEventList(int source, CInstrument* instrument, int track, int subTrack) = 0;
    // IDOK with the edited text, IDCANCEL.
    virtual int EditName(CString* text) = 0;
};

void SetViewApplication(CViewApplication* application);
CViewApplication* GetViewApplication();
