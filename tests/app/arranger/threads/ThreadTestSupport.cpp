/*
 * Brings up real MIDI input and output threads for a test and catches what they post to a
 * processing thread. Prepare is the common path: it fills the instrument and its settings record,
 * starts and binds the threads, lays out the part tables and opens the ports. From then on, bytes
 * played in reach the input thread, whose posts land in a ProcessRecorder's log. The ring arrays
 * are shared by the process, so SetUp resets them before a test starts its threads. Since the work
 * happens on other threads, a test calls the Sync methods before it reads results.
 */
#include "tests/app/arranger/threads/ThreadTestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>

#include "app/shared/CWorkspaceSettings.h"
#include "platform/midi/VirtualMidi.h"
#include "tests/app/instruments/ThreadHandshake.h"

int OpenDescriptors(const std::string& path)
{
    char resolved[PATH_MAX];
    // The links under /proc/self/fd name resolved paths, so the argument must be resolved too or a
    // symbolic link in it would never match. A file that doesn't exist gives 0.
    if (!realpath(path.c_str(), resolved))
        return 0;
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char target[PATH_MAX] = {};
            // readlink writes no terminator, so the comparison below uses its returned length. For
            // "." and ".." it fails with -1, which skips them.
            ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
            if (n > 0 && std::string(target, static_cast<size_t>(n)) == resolved)
                ++count;
        }
        closedir(dir);
    }
    return count;
}

BEGIN_THREAD_MESSAGE_MAP(ProcessRecorder, CWorkerThread)
    ON_THREAD_MESSAGE(TM_PROC_MIDI_IN, OnMidiIn)
    ON_THREAD_MESSAGE(TM_PROC_MIDI_OUT_ECHO, OnEcho)
    ON_THREAD_MESSAGE(TM_PROC_PERFORMANCE_SELECT, OnSelect)
    ON_THREAD_MESSAGE(TM_PROC_PERFORMANCE_LIST_ID, OnListId)
END_THREAD_MESSAGE_MAP()

int InputRingIndex(int id)
{
    if (id >= 0 && id <= 3)
        return id;
    // Controllers follow the four instruments: -101 gives 101 - 101 + 4 = 4, and -103 gives 6.
    if (id <= -101 && id >= -103)
        return -id - 101 + 4;
    if (id == -1)
        return 7;
    return -1;
}

void ProcessRecorder::Record(UINT message, WPARAM wParam, LPARAM lParam, MESSAGE_RING* ring)
{
    StandInPost post{message, wParam, lParam, {}, false};
    if (!ProcMessageIsShort(wParam) && ring) {
        BYTE buffer[MESSAGE_RING_SLOT_SIZE];
        int length = 0;
        // When the slot can't be read, the post is still logged, with no bytes and slotRead false,
        // so a test can tell a lost message from one that was never sent.
        if (MessageRingRead(ring, MessageRingNumberOf(wParam), buffer, &length)) {
            post.bytes.assign(buffer, buffer + length);
            post.slotRead = true;
        }
    } else {
        int length = ProcMessageLength(wParam);
        // The bytes are packed lowest first: an lParam of 0x644090 with length 3 gives 90 40 64.
        for (int i = 0; i < length && i < 3; ++i)
            post.bytes.push_back(static_cast<BYTE>(lParam >> (8 * i)));
    }
    m_Log->Add(std::move(post));
}

void ProcessRecorder::OnMidiIn(WPARAM wParam, LPARAM lParam)
{
    int index = InputRingIndex(ProcMessageSenderId(wParam));
    Record(TM_PROC_MIDI_IN, wParam, lParam, index >= 0 ? &InputRings[index] : nullptr);
}

void ProcessRecorder::OnEcho(WPARAM wParam, LPARAM lParam)
{
    int id = ProcMessageSenderId(wParam);
    Record(TM_PROC_MIDI_OUT_ECHO, wParam, lParam, id >= 0 && id <= 3 ? &OutputRings[id] : nullptr);
}

void ProcessRecorder::OnSelect(WPARAM wParam, LPARAM lParam)
{
    // Logged before the event is set: the input thread goes on only after the answer, so a test
    // that has synchronised with that thread finds the selection in the log without SyncRecorders.
    m_Log->Add({TM_PROC_PERFORMANCE_SELECT, wParam, lParam, {}, false});
    if (!answerSelections.load())
        return;
    if (CInstrument* instrument = m_App->FindInstrument(static_cast<int>(wParam)))
        if (CInputMIDI* input = instrument->GetInputThread())
            input->GetPerformanceEvent()->SetEvent();
}

void ProcessRecorder::OnListId(WPARAM wParam, LPARAM lParam)
{
    m_Log->Add({TM_PROC_PERFORMANCE_LIST_ID, wParam, lParam, {}, false});
}

void MidiThreadsTest::SetUp()
{
    LongMessageRingsReset();
    m_App.Install();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_Devices.Enumerate(false);
}

void MidiThreadsTest::TearDown()
{
    // The MIDI threads end first, and with waiting, because they post to the recorders and use the
    // peers' ports, which are closed after them.
    for (CInstrument* instrument : m_Prepared)
        instrument->StopMidiThreads(true, &m_App);
    for (CWorkerThread*& recorder : m_Recorders)
        CWorkerThread::Stop(recorder);
    if (m_QLPeer)
        m_QLPeer->Close();
    if (m_ModulePeer)
        m_ModulePeer->Close();
}

ProcessRecorder* MidiThreadsTest::AddProcessThread(int id, std::shared_ptr<StandInLog> log)
{
    ProcessRecorder* recorder =
        CWorkerThread::Start<ProcessRecorder>(0, THREAD_PRIORITY_NORMAL, 7500, log ? log : m_ProcLog, &m_App);
    // ASSERT_NE returns without a value and so can't be used in a function that returns a pointer;
    // hence the check that follows.
    EXPECT_NE(nullptr, recorder);
    if (recorder) {
        m_Recorders.push_back(recorder);
        m_App.SetProcessThread(id, recorder->m_nThreadID);
    }
    return recorder;
}

void MidiThreadsTest::SetChannel(CInstrumentPart* part, PART_LUT* lut, int channel)
{
    CPartLutLock lock(lut);
    int entry = part->m_Kind == PART_KIND_SONG ? PART_PARAMETER_CHANNEL_SONG : PART_PARAMETER_CHANNEL_STYLE_TONE;
    lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(channel);
}

PART_LUT* MidiThreadsTest::Lut(CInstrument& instrument, int part)
{
    // The table goes with the input thread: without a thread the result is null, and a pointer
    // obtained earlier must not be used once the thread has stopped.
    CInputMIDI* input = instrument.GetInputThread();
    return input ? input->GetPartLut(part) : nullptr;
}

void MidiThreadsTest::Prepare(CInstrument& instrument, int id, const char* model, int parts, const std::string& device,
                              const std::string& outDevice)
{
    instrument.m_TypeId = static_cast<std::int16_t>(id);
    instrument.m_MakerName = IsControllerId(id) ? "MIDI" : "Zorvan";
    instrument.m_ModelName = model;
    instrument.m_MakerId = 0x41;
    instrument.m_DeviceId = 0x10;
    instrument.m_ModelByte = 0x54;
    if (parts > 0) {
        ASSERT_EQ(0, instrument.AllocateParts(parts, &m_App));
    }
    // A controller has the rings its CController::Init gave it, as in the program.
    if (!IsControllerId(id))
        instrument.AssignRings();
    m_App.m_Instruments[id] = &instrument;
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = device.c_str();
    record->m_MidiOutDeviceName = IsControllerId(id) ? "" : (outDevice.empty() ? device : outDevice).c_str();
    instrument.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, instrument.GetInputThread());
    // From here on TearDown stops the threads, even if a later assertion leaves this function
    // early. Such an assertion doesn't end the calling test by itself.
    m_Prepared.push_back(&instrument);
    ASSERT_TRUE(InitMidiThreads(instrument, id, !IsControllerId(id)));
    instrument.BindPortThreads(&m_App);
    // Indexed by part number minus 16, so part 18 gets channel 10. The eight entries limit an
    // instrument to 24 parts.
    static constexpr int kToneChannels[8] = {3, 5, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < instrument.m_PartCount; ++i) {
        CInstrumentPart* part = instrument.m_Parts[i];
        part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
        PART_LUT* lut = part->GetPartLut();
        ASSERT_NE(nullptr, lut);
        PartLutInitDefaults(lut, 0, 0, part, false, true, &m_App);
        {
            // The block releases the lock before SetChannel takes its own on the same table.
            CPartLutLock lock(lut);
            lut->DefaultSubPart.DefinedValues[PART_PARAMETER_CONTROLLER_MODE] = 0;
        }
        SetChannel(part, lut, i < 16 ? i : kToneChannels[i - 16]);
        part->SetEnabled(true);
    }
    for (int channel = 0; channel < 16; ++channel)
        instrument.m_ChannelInUse[channel] = 1;
    // Comes after the channels, the enabled parts and the channel marks are set, so that the map
    // is built from their final state.
    instrument.BuildChannelPartMap(-1);
    if (device.empty())
        return;
    // Marked by hand before the ports are opened, because a connect with the input device marked
    // unavailable fails with error 1.
    instrument.m_InDeviceAvailable.store(1);
    instrument.m_OutDeviceAvailable.store(1);
    instrument.m_ConnectionState.store(CONNECTION_CONNECTED);
    ASSERT_EQ(0, instrument.OpenPorts(true, !IsControllerId(id), &m_App, &m_App.m_Settings, false));
}

void MidiThreadsTest::PrepareArranger()
{
    m_QLPeer = std::make_shared<CInstrumentPeer>();
    m_QLPeer->OpenVirtual("QL-4m");
    // The enumeration in SetUp ran before the peer opened its virtual device, so the list is
    // refreshed before Prepare opens ports by that name.
    m_App.m_Devices.Enumerate(false);
    m_App.m_Arrangers[1] = &m_QL;
    m_App.m_ActiveArranger.store(&m_QL);
    Prepare(m_QL, 1, "QL-4m", 24, "QL-4m");
}

void MidiThreadsTest::PrepareModule()
{
    m_ModulePeer = std::make_shared<CInstrumentPeer>();
    m_ModulePeer->OpenVirtual("Cantara");
    m_App.m_Devices.Enumerate(false);
    Prepare(m_Module, 0, "Cantara-2", 16, "Cantara");
}

void MidiThreadsTest::PrepareController(int target1, int target2)
{
    VirtualMidi::AddInput("Keys");
    m_App.m_Devices.Enumerate(false);
    m_App.m_Controllers[-101] = &m_Controller;
    ASSERT_EQ(0, m_Controller.Init(-101, true));
    // The targets are written before Prepare starts the controller's threads.
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(-101);
    record->m_ControllerTarget1 = static_cast<std::int16_t>(target1);
    record->m_ControllerTarget2 = static_cast<std::int16_t>(target2);
    Prepare(m_Controller, -101, "Controller 1", 0, "Keys");
}

void MidiThreadsTest::ThruOn(CInstrument& instrument)
{
    ASSERT_EQ(0, instrument.SetMidiThru(&m_App.m_Settings, false));
}

void MidiThreadsTest::SyncInput(CInstrument& instrument)
{
    // Reset before posting, or a signal left from an earlier round would end the wait at once.
    m_App.m_InputAck.ResetEvent();
    ASSERT_TRUE(instrument.PostToInput(TM_IN_RESET_COUNTERS, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&m_App.m_InputAck, 10000));
    // What the thread handed the traffic-log writer is in its log.
    ASSERT_TRUE(TrafficLogWriterSync(10000));
}

void MidiThreadsTest::PostIn(CInstrument& instrument, UINT message, WPARAM wParam, LPARAM lParam)
{
    ASSERT_TRUE(instrument.PostToInput(message, wParam, lParam));
    SyncInput(instrument);
}

void MidiThreadsTest::Play(CInstrument& instrument, const std::string& input, const Bytes& bytes)
{
    ASSERT_TRUE(VirtualMidi::Inject(input.c_str(), bytes.data(), bytes.size()));
    SyncInput(instrument);
}

void MidiThreadsTest::SyncOutput(CInstrument& instrument)
{
    // A call runs in order with the messages posted before it.
    instrument.GetEvent(EVENT_SPARE)->ResetEvent();
    COutputMIDI* output = instrument.GetOutputThread();
    ASSERT_NE(nullptr, output);
    // The event belongs to the instrument, so a call that runs only after the wait has timed out
    // still finds it alive.
    CEvent* done = instrument.GetEvent(EVENT_SPARE);
    ASSERT_TRUE(PostThreadCall(output->m_nThreadID, [done] { done->SetEvent(); }));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 10000));
    ASSERT_TRUE(TrafficLogWriterSync(10000));
}

void MidiThreadsTest::SyncRecorders()
{
    for (CWorkerThread* recorder : m_Recorders) {
        CEvent done{true, false};
        ASSERT_TRUE(PostThreadCall(recorder->m_nThreadID, [&done] { done.SetEvent(); }));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
    }
}
