// What the song workspace, the transport and the playback thread use of the program beyond the
// instruments' services: the task state, recording, file and choice dialogs, the document and view
// services of the main window, and the play-control panel. The application object implements it;
// tests give a fake.
//
// Calls run on the user-interface thread unless marked otherwise; the playback thread reaches the
// ones it needs for windows through posted calls (UIThreadPost), boxes through
// CInstrumentApplication::ShowMessageBox.
#pragma once

#include <cstdint>

#include "app/shared/FolderKinds.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEditorPlayer;
class CEditorSong;
class CEditorStyle;
class CInstrumentApplication;
class CPlayThread;
class CSongMIDI;
class CSoundBox;
class CSubstitute;
class CSubstitutionLists;
struct STYLE_FREEZE_SCOPE;
struct SUBSTITUTION_TABLE;

// The application's track-recording settings, filled by the record dialog and read by the playback
// thread for its metronome.
struct RECORDING_SETTINGS {
    BYTE MetronomeOn = 0;
    std::int32_t CountInBars = 0;
    std::int32_t ClickResolution = 4;  // note value of a click: 4, 8 or 16
    std::int16_t ClickInstrumentId = INSTRUMENT_NONE;
    BYTE ClickChannel = 9;
    BYTE ClickNote = 37;
};

// Where a recording goes and what it plays (the online monitor's record target).
struct RECORD_TARGET {
    CEditorSong* Workspace = nullptr;
    std::int32_t Track = -1;
    std::int32_t Flag = 0;
    CString DeviceName;                   // the recording device
    std::int16_t DeviceInstrumentId = INSTRUMENT_NONE;  // the instrument whose MIDI IN that device is
    std::int16_t PlayInstrumentId = INSTRUMENT_NONE;
    std::int32_t Part = -1;
};
// Workspace none, track -1, flag 0, no device, both instruments INSTRUMENT_NONE, part -1.
void ResetRecordTarget(RECORD_TARGET* target);

// The online monitor's capture kind while a track is recorded for the editors.
constexpr int CAPTURE_KIND_RECORD = 4;

class CSongApplication {
public:
    virtual ~CSongApplication() = default;

    // The services of the instruments (objects by id, settings, operation mode, boxes from any
    // thread, status lines).
    virtual CInstrumentApplication* Instruments() = 0;
    // The transport (the application's m_EditorPlayer).
    virtual CEditorPlayer* GetEditorPlayer() = 0;

    // Task state (any thread). ExchangeTaskState stores desired only while the state is expected
    // (one atomic step) and says whether it did.
    virtual void SetTaskState(int state) = 0;
    virtual bool ExchangeTaskState(int expected, int desired) = 0;

    // Recording: the settings the record dialog fills (read by the playback thread), the online
    // monitor's capture kind (any thread), the record dialog (false: cancelled; on OK it fills the
    // settings and the target's device, device instrument and play instrument), and the capture of
    // the target's device started and stopped (stopping hands the recording to the song).
    virtual RECORDING_SETTINGS* GetRecordingSettings() = 0;
    virtual int GetCaptureKind() = 0;
    virtual bool RunTrackRecordDialog(RECORD_TARGET* target) = 0;
    virtual bool StartRecordCapture(RECORD_TARGET* target) = 0;
    virtual void StopRecordCapture() = 0;

    // Choices. ChooseFile: an open (existing files only) or save (asking before overwriting) dialog
    // with the filter ("Name (*.ext)|*.ext|" pairs) and the proposed path; the dialog appends the
    // default extension to a name without one. False when cancelled. ChooseInstrument: the
    // instrument dialog over the enabled instruments; IDOK with the id, IDCANCEL. ChooseTimeSignature:
    // the single-choice measure dialog with the index (0 4/4 ... 6 5/4) in and out; IDOK or IDCANCEL.
    virtual bool ChooseFile(bool open, const char* filter, const char* defaultExtension, const char* proposed,
                            CString* path) = 0;
    virtual int ChooseInstrument(int* id) = 0;
    virtual int ChooseTimeSignature(int* index) = 0;

    // Documents: whether unsaved work may be discarded (false: the user keeps it); the operation
    // mode change (0 done or unchanged, else refused or failed); the folder of a chosen file kept for
    // its kind (FOLDER_KIND_*); the recent-file list; the wait cursor and the progress dialog.
    virtual bool QueryDiscardChanges() = 0;
    virtual int SelectOperationMode(int mode, bool ask) = 0;
    virtual void RememberFolder(const char* path, int kind) = 0;
    virtual void AddToRecentFileList(const char* path) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowProgressDialog(bool show) = 0;

    // Transport services: the input channel states of every enabled instrument reset before
    // playing; the one-shot repeat timer that calls CEditorPlayer::OnPlayCommand(99, word, 0x60000).
    virtual void ResetInputChannelStates() = 0;
    virtual void StartPlayerRepeatTimer(int milliseconds) = 0;

    // Views: the track pane (kind 21 style, 5 song, -1 none), the panes shown or hidden, toolbars,
    // all views redrawn, the editor page of the mode's instrument opened.
    virtual void UpdateTrackPane(CEditorSong* song, CEditorSong* element, CEditorStyle* style, int kind) = 0;
    virtual void ShowTrackPane(bool show) = 0;
    virtual void ShowPartPane(bool show) = 0;
    virtual void UpdateToolbars() = 0;
    virtual void RedrawViews() = 0;
    virtual void OpenEditorView() = 0;

    // The play-control panel; every call does nothing while it has no window.
    virtual bool IsPlayPanelOpen() = 0;
    virtual void CreatePlayPanel() = 0;
    virtual void DestroyPlayPanel() = 0;
    virtual void PlayPanelSetSong(CEditorSong* song) = 0;
    virtual void PlayPanelSetThread(CPlayThread* thread) = 0;
    virtual void PlayPanelSetTitle(const char* style, const char* song) = 0;
    virtual void PlayPanelShowTempo(int tempo) = 0;
    virtual void PlayPanelUpdatePosition(int position) = 0;

    // What the sound assignment and the style workspace use.
    //
    // The global sound substitution table (the application's m_SubstitutionTable).
    virtual SUBSTITUTION_TABLE* GetSubstitutionTable() = 0;
    // The user-defined instruments: the record of an id (null when none), and the records by
    // position (null past the end; records with id INSTRUMENT_NONE are empty).
    virtual CSoundBox* FindUserInstrument(int id) = 0;
    virtual CSoundBox* GetUserInstrument(int index) = 0;
    // A new empty record at the end of the user-defined instruments; null when there is no room.
    virtual CSoundBox* AddUserInstrument() { return nullptr; }
    // The original-instrument dialog ("Original Instrument") for one song or two (second may be
    // null), opened with *id; IDOK with the chosen id in *id, or IDCANCEL.
    virtual int ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id) = 0;
    // The style freeze dialog ("Confirm the modifications") for the current element; IDOK with the
    // chosen parts and range in *scope, or IDCANCEL.
    virtual int ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope) = 0;
    // The dialog that assigns the marked ranges of a song to the tracks of the style's elements
    // (their style-assignment words); IDOK or IDCANCEL.
    virtual int RunStyleImportDialog(CEditorStyle* style, CSongMIDI* song, const char* fileName) = 0;
    // An arranger made ready for style editing (its mode-changes dialog for "Editor Styles" until it
    // ends with OK): false without its settings; *changed when its mode was another one.
    virtual bool EnsureStyleEditorMode(int arrangerId, bool* changed) = 0;
    // The sound substitution dialog ("Sound Substitution") for the sound of the substitute, over the
    // proposals (it empties them): IDOK with *soundId the chosen combined sound id, else IDCANCEL
    // (*soundId -1). showContinue shows its check box "Continue with all other sounds not yet
    // substituted", whose state comes back in *continueAll. Without windows: IDCANCEL.
    virtual int RunSoundSubstitution(CSubstitute* /*substitute*/, CSubstitutionLists* /*lists*/, bool /*showContinue*/,
                                     int* soundId, bool* continueAll)
    {
        if (soundId)
            *soundId = -1;
        if (continueAll)
            *continueAll = false;
        return 2;  // IDCANCEL
    }
};
