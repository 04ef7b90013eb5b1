// The application as the songs see it, for tests and benchmarks: the instruments' fake with the
// song services, scripted choices and a record of what was asked.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CSongApplication.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"

class FakeSongApplication : public FakeInstrumentApplication, public CSongApplication {
public:
    struct FileRequest {
        bool open;
        std::string filter;
        std::string extension;
        std::string proposed;
    };

    CInstrumentApplication* Instruments() override { return this; }
    CEditorPlayer* GetEditorPlayer() override { return m_Player; }
    int GetTaskState() override { return m_Task.load(); }
    void SetTaskState(int state) override;
    bool ExchangeTaskState(int expected, int desired) override;
    RECORDING_SETTINGS* GetRecordingSettings() override { return &m_Recording; }
    int GetCaptureKind() override { return m_CaptureKind.load(); }
    bool RunTrackRecordDialog(RECORD_TARGET* target) override;
    bool StartRecordCapture(RECORD_TARGET* target) override;
    void StopRecordCapture() override;
    bool ChooseFile(bool open, const char* filter, const char* extension, const char* proposed, CString* path) override;
    int ChooseInstrument(int* id) override;
    int ChooseTimeSignature(int* index) override;
    bool QueryDiscardChanges() override { return m_Discard; }
    int SelectOperationMode(int mode, bool ask) override;
    void RememberFolder(const char* path, int kind) override;
    void AddToRecentFileList(const char* path) override { m_Recent.push_back(path); }
    void SetWaitCursor(bool on) override { m_WaitCursor += on ? 1 : -1; }
    void ShowProgressDialog(bool) override {}
    void ResetInputChannelStates() override { ++m_ChannelResets; }
    void StartPlayerRepeatTimer(int milliseconds) override { m_RepeatTimers.push_back(milliseconds); }
    void UpdateTrackPane(CEditorSong*, CEditorSong*, CEditorStyle*, int kind) override;
    void ShowTrackPane(bool) override {}
    void ShowPartPane(bool) override {}
    void UpdateToolbars() override {}
    void RedrawViews() override { ++m_Redraws; }
    void OpenEditorView() override { ++m_EditorViews; }
    bool IsPlayPanelOpen() override { return m_PanelOpen; }
    void CreatePlayPanel() override { m_PanelOpen = true; }
    void DestroyPlayPanel() override { m_PanelOpen = false; }
    void PlayPanelSetSong(CEditorSong* song) override { m_PanelSong = song; }
    void PlayPanelSetThread(CPlayThread*) override {}
    void PlayPanelSetTitle(const char*, const char* song) override { m_PanelTitle = song ? song : ""; }
    void PlayPanelShowTempo(int tempo) override { m_PanelTempos.push_back(tempo); }
    void PlayPanelUpdatePosition(int position) override { m_PanelPositions.push_back(position); }

    SUBSTITUTION_TABLE* GetSubstitutionTable() override { return &m_SubstitutionTable; }
    CSoundBox* FindUserInstrument(int id) override;
    CSoundBox* GetUserInstrument(int index) override;
    CSoundBox* AddUserInstrument() override;
    int ChooseOriginalInstrument(CEditorSong* song, CEditorSong* second, int* id) override;
    int ChooseStyleFreezeScope(int chordType, int variation, int division, STYLE_FREEZE_SCOPE* scope) override;
    int RunStyleImportDialog(CEditorStyle* style, CSongMIDI* song, const char* fileName) override;
    bool EnsureStyleEditorMode(int arrangerId, bool* changed) override;
    // The sound substitution dialog: m_SubstitutionDialog answers (null: cancelled); the proposals
    // it was given are kept in m_SubstitutionLists.
    int RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue, int* soundId,
                             bool* continueAll) override;

    std::vector<std::string> BoxTexts() const;
    FakeSongApplication();
    ~FakeSongApplication() override;

    CEditorPlayer* m_Player = nullptr;
    std::atomic<int> m_Task{1};
    std::atomic<int> m_CaptureKind{0};
    // Runs before every change of the task state (a test ends playing there, as the thread may).
    std::function<void()> m_BeforeTaskChange;
    RECORDING_SETTINGS m_Recording;
    // Scripted answers: file dialogs in order (an empty path cancels; past the script: cancel), the
    // instrument dialog (-1000: cancel), the measure dialog (-1: cancel), the record dialog.
    std::deque<std::string> m_Files;
    int m_InstrumentChoice = -1000;
    int m_MeasureChoice = 0;
    bool m_RecordDialogAnswer = true;
    bool m_Discard = true;
    bool m_RefuseMode = false;

    std::vector<FileRequest> m_FileRequests;
    std::vector<std::pair<std::string, int>> m_Folders;
    std::vector<std::string> m_Recent;
    std::vector<int> m_RepeatTimers;
    std::vector<int> m_PanelTempos;
    std::vector<int> m_PanelPositions;
    std::vector<int> m_TrackPaneKinds;
    std::string m_PanelTitle;
    CEditorSong* m_PanelSong = nullptr;
    int m_InstrumentDialogs = 0;
    int m_MeasureDialogs = 0;
    int m_RecordDialogs = 0;
    int m_CaptureStarts = 0;
    bool m_CaptureFails = false;  // the capture does not start
    int m_CaptureStops = 0;
    int m_ChannelResets = 0;
    int m_WaitCursor = 0;
    int m_Redraws = 0;
    int m_EditorViews = 0;
    bool m_PanelOpen = false;

    // What the sound assignment and the style workspace ask for.
    SUBSTITUTION_TABLE m_SubstitutionTable;
    std::vector<CSoundBox*> m_UserInstruments;  // not owned, but for the added ones
    std::vector<std::unique_ptr<CSoundBox>> m_AddedUserInstruments;
    // The original-instrument dialog: kKeep answers OK with the id it was opened with, kCancel
    // cancels, any other value is chosen. The ids it was opened with.
    static constexpr int kKeep = -999;
    static constexpr int kCancel = -1000;
    int m_OriginalChoice = kKeep;
    std::vector<int> m_OriginalOpened;
    // The style freeze dialog: answered with the scope (false: cancelled); what it was opened with
    // (chord type, variation, division).
    bool m_FreezeAnswer = true;
    STYLE_FREEZE_SCOPE m_FreezeScope;
    std::vector<std::vector<int>> m_FreezeOpened;
    // The style-import dialog (null: cancelled).
    std::function<int(CEditorStyle*, CSongMIDI*)> m_ImportDialog;
    // The arrangers' style editor mode: the answer, and whether the mode changes.
    bool m_StyleModeAnswer = true;
    bool m_StyleModeChanges = false;
    std::vector<int> m_StyleModeAsked;
    // The sound substitution dialog: given the lists, it returns the chosen combined id (-1:
    // cancelled); its check box "continue" comes back as m_SubstitutionContinue.
    std::function<int(const CSubstitute*, CSubstitutionLists*)> m_SubstitutionDialog;
    bool m_SubstitutionContinue = false;
    std::vector<bool> m_SubstitutionShowContinue;
    std::vector<std::vector<int>> m_SubstitutionLists;  // per showing: lists 1 to 4, one after another, -2 between
};

