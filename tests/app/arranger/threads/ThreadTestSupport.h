// The world of the MIDI thread tests: the fake application with the real input and output threads,
// instruments set up as start-up leaves them (threads bound and initialised, parts on their
// channels, ports open), simulated instruments on the virtual back-end, and processing-thread
// stand-ins that record what the MIDI threads hand them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CController.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/thread/Thread.h"
#include "tests/app/arranger/FakeArrangerApplication.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/peers/CInstrumentPeer.h"
#include "tests/support/TestWorld.h"

// How many descriptors of this process are open on the file.
int OpenDescriptors(const std::string& path);

using Bytes = std::vector<BYTE>;

// A processing thread as the MIDI threads see it: it records TM_PROC_MIDI_IN,
// TM_PROC_MIDI_OUT_ECHO, TM_PROC_PERFORMANCE_SELECT and TM_PROC_PERFORMANCE_LIST_ID, reading a long
// message from the sender's own ring; a performance selection is answered (the input thread's
// performance event set) while answerSelections is on.
class ProcessRecorder : public CWorkerThread {
public:
    ProcessRecorder(std::shared_ptr<StandInLog> log, FakeInstrumentApplication* app) : m_Log(std::move(log)), m_App(app) {}
    std::atomic<bool> answerSelections{true};

protected:
    void OnMidiIn(WPARAM wParam, LPARAM lParam);
    void OnEcho(WPARAM wParam, LPARAM lParam);
    void OnSelect(WPARAM wParam, LPARAM lParam);
    void OnListId(WPARAM wParam, LPARAM lParam);

private:
    void Record(UINT message, WPARAM wParam, LPARAM lParam, MESSAGE_RING* ring);
    std::shared_ptr<StandInLog> m_Log;
    FakeInstrumentApplication* m_App;
    DECLARE_THREAD_MESSAGE_MAP()
};

// The InputRings index of an instrument id (-1 none).
int InputRingIndex(int id);

class MidiThreadsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets an instrument up as start-up does: record enabled with the device names, threads started
    // (real ones), TM_IN_INIT and TM_OUT_INIT answered, threads bound, parts on their channels (song
    // parts 0 to 15 on the channel of their number, tone parts on 3, 5, 10 to 15), ports opened.
    // Parts 0 when the instrument has its parts already. device "" opens no port; outDevice, when
    // given, names the MIDI OUT device apart.
    void Prepare(CInstrument& instrument, int id, const char* model, int parts, const std::string& device,
                 const std::string& outDevice = "");
    // The arranger QL-4m (id 1) with 24 parts on the device "QL-4m" and its peer there.
    void PrepareArranger();
    // The sound module (id 0) with 16 parts on "Cantara" and its peer there.
    void PrepareModule();
    // Controller 1 (id -101) on the input "Keys", playing the instruments of target1 and target2.
    void PrepareController(int target1, int target2);
    // Switches internal THRU of an instrument on (its input thread answers).
    void ThruOn(CInstrument& instrument);
    void SetMode(int mode) { m_App.m_Settings.m_OperationMode.store(mode); }
    // A processing-thread stand-in for the instrument id (its posts go to m_ProcLog).
    ProcessRecorder* AddProcessThread(int id, std::shared_ptr<StandInLog> log = nullptr);

    // Posts to an instrument's input thread and waits until it handled everything posted before
    // (TM_IN_RESET_COUNTERS answered) and the lines it handed the traffic-log writer are written.
    void PostIn(CInstrument& instrument, UINT message, WPARAM wParam, LPARAM lParam);
    void SyncInput(CInstrument& instrument);
    // Sends bytes into the instrument's MIDI IN as its cable would, then waits for the input thread
    // to have taken them.
    void Play(CInstrument& instrument, const std::string& input, const Bytes& bytes);
    // Waits until the output thread handled what was posted to it before, and the traffic-log writer
    // wrote the lines handed to it.
    void SyncOutput(CInstrument& instrument);
    // Waits until every processing-thread stand-in handled what was posted to it before.
    void SyncRecorders();
    // The table of a part in the instrument's input thread.
    PART_LUT* Lut(CInstrument& instrument, int part);
    static void SetChannel(CInstrumentPart* part, PART_LUT* lut, int channel);

    // What a peer received, without the trace's sends.
    static std::vector<Bytes> Received(const std::shared_ptr<CInstrumentPeer>& peer) { return peer->Received(); }

    TestWorld m_World;
    FakeArrangerApplication m_App;
    CInstrumentQL m_QL;
    CInstrument m_Module;
    CController m_Controller;
    std::shared_ptr<CInstrumentPeer> m_QLPeer;
    std::shared_ptr<CInstrumentPeer> m_ModulePeer;
    std::shared_ptr<StandInLog> m_ProcLog = std::make_shared<StandInLog>();
    std::vector<CWorkerThread*> m_Recorders;
    std::vector<CInstrument*> m_Prepared;
    DWORD m_SavedPortBound = 0;
};
