// The test world of the song tests: the application as the songs see it (the instruments' fake
// with the song services, scripted choices and a record of what was asked), a UI thread that takes
// the playback thread's reports, a QL-4m on stand-in MIDI threads, and small builders of events
// and tracks.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/midi/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "platform/midi/MidiApi.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/UIThread.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/support/TestWorld.h"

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
    void StartRecordCapture(RECORD_TARGET* target) override;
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

    std::vector<std::string> BoxTexts() const;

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
    int m_CaptureStops = 0;
    int m_ChannelResets = 0;
    int m_WaitCursor = 0;
    int m_Redraws = 0;
    int m_EditorViews = 0;
    bool m_PanelOpen = false;
};

// The UI thread of the tests (the test's own thread): it records the playback thread's reports
// and hands them to the transport, as the program's handler does in the editor modes.
class TestUiThread : public CWinThread {
public:
    std::vector<std::pair<int, int>> m_Statuses;
    CEditorPlayer* m_Player = nullptr;
    // The reports of a kind, in order.
    std::vector<int> Values(int kind) const;

protected:
    void OnPlayStatus(WPARAM wParam, LPARAM lParam);

    DECLARE_THREAD_MESSAGE_MAP()
};

// An event; ticks, status and data bytes, and its sub-track number.
CEventMIDI MakeEvent(int ticks, int status, int data1 = 0, int data2 = 0, int subTrack = 0);
// A meta event with its payload.
CEventMIDI MakeMeta(int ticks, int type, std::vector<BYTE> payload);
// A SysEx event with its body (F0 not included, F7 at the end).
CEventMIDI MakeSysEx(int ticks, std::vector<BYTE> body);
void AddEvents(CTrackMIDI& track, std::initializer_list<CEventMIDI> events);
// "tick:status:data1:data2:sub" per event, for comparing whole tracks.
std::vector<std::string> Describe(const CTrackMIDI& track);

// The packed short messages of the MM_MIM_DATA posts a stand-in input thread got.
std::vector<DWORD> ShortData(const StandInLog& log);
// The packed short messages of TM_OUT_SHORT_MESSAGE.
std::vector<DWORD> OutShorts(const StandInLog& log);

class SongTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The QL-4m on stand-in threads: 24 parts, song parts 0 to 15 receiving on the channel of their
    // number; enabled; in the settings as instrument 1.
    void MakeArranger(CInstrumentQL& ql, int id = INSTRUMENT_QL_4M);
    // The playback thread started; mode "Editor Songs".
    void StartPlayer();
    // A song of the transport (made in the editor mode); the tracks bound to the arranger's song
    // part of their channel.
    CEditorSong* InstallSong();
    // Binds a track to part `part` of the arranger, taking the part's channel.
    void BindTrack(CEditorTrack& track, int part);
    // Pumps the UI thread until the condition holds (real time bound).
    bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000);
    // Waits (real time) until the playback thread is idle.
    bool WaitIdle(int milliseconds = 10000);

    TestWorld m_World;
    TestUiThread m_Ui;
    FakeSongApplication m_App;
    StandInPair m_Threads;
    CInstrumentQL m_Ql;
    CEditorPlayer m_Player;
};
