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
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "platform/midi/MidiApi.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/UIThread.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/support/TestWorld.h"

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
    // An entry of the application's substitution table (initialised by the test): the source sound,
    // the target's sound position and whether it is only offered.
    void AddTableEntry(int source, MIDI_PATCH_TYPE patch, int target, int sound, int suggestion);
    // Pumps the UI thread until the condition holds (real time bound).
    bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000);
    // Waits (real time) until the playback thread is idle.
    bool WaitIdle(int milliseconds = 10000);
    // Pumps until the UI thread has taken `stops` reports of playing stopped, each followed by its
    // position report.
    bool WaitEnded(size_t stops);

    TestWorld m_World;
    TestUiThread m_Ui;
    FakeSongApplication m_App;
    StandInPair m_Threads;
    CInstrumentQL m_Ql;
    CEditorPlayer m_Player;
};
