#include "tests/app/arranger/ArrangerTestSupport.h"

#include "app/midi/MessageRing.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/thread/Thread.h"
#include "platform/thread/ThreadPayload.h"
#include "tests/app/instruments/ThreadHandshake.h"

// ---- Model ----------------------------------------------------------------------------------------

void ArrangerModelTest::SetUp()
{
    LongMessageRingsReset();
    m_App.Install();
    m_Threads.inBehaviour->inputAck = &m_App.m_InputAck;
    // The arranger's threads are made through these functions, so they must be set before
    // MakeModel starts the threads.
    m_App.m_MakeOutput = [this] { return m_Threads.MakeOutput(); };
    m_App.m_MakeInput = [this] { return m_Threads.MakeInput(); };
}

void ArrangerModelTest::TearDown()
{
    PauseCounter::Reset();
}

void ArrangerModelTest::MakeModel(CInstrumentQL& ql, int type)
{
    ql.m_TypeId = static_cast<std::int16_t>(type);
    m_App.m_Arrangers[type] = &ql;
    m_App.m_Instruments[type] = &ql;
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(type);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    ql.StartMidiThreads(&m_App);
    ql.BindPortThreads(&m_App);
    ASSERT_EQ(0, ql.InitModel(type, &m_App));
    // The parts are enabled after InitModel, since the loop uses the part count and part table of
    // the initialised model.
    for (int i = 0; i < ql.m_PartCount; ++i)
        ql.m_Parts[i]->SetEnabled(true);
}

std::vector<Bytes> ArrangerModelTest::Sent() const
{
    return m_Threads.outLog->Messages();
}

// ---- Wire -----------------------------------------------------------------------------------------

void ArrangerWireTest::SetUp()
{
    LongMessageRingsReset();
    m_App.Install();
    m_App.m_MakeInput = [] { return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL); };
    m_App.m_MakeOutput = [] { return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL); };
}

void ArrangerWireTest::TearDown()
{
    // Running jobs may still use the MIDI threads, so they are waited for before the threads stop.
    // The peer closes last.
    m_QL.WaitForJobs(60000);
    if (m_Prepared)
        m_QL.StopMidiThreads(true, &m_App);
    if (m_Peer)
        m_Peer->Close();
}

void ArrangerWireTest::Prepare(int type)
{
    QLPeerSettings settings;
    settings.model = static_cast<QLModel>(type);
    m_Peer = std::make_shared<CQLArrangerPeer>(settings);
    // The peer's device must exist before PrepareOn enumerates the devices. The trace is cleared
    // afterwards, so that a test sees only its own traffic.
    m_Peer->OpenVirtual(ModelName(type));
    PrepareOn(type, ModelName(type), ModelName(type));
    m_Peer->ClearTrace();
}

void ArrangerWireTest::PrepareOn(int type, const std::string& inDevice, const std::string& outDevice)
{
    m_Type = type;
    m_App.m_Devices.Enumerate(false);

    m_QL.m_TypeId = static_cast<std::int16_t>(type);
    m_App.m_Arrangers[type] = &m_QL;
    m_App.m_Instruments[type] = &m_QL;
    m_App.m_ActiveArranger.store(&m_QL);
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(type);
    ASSERT_NE(nullptr, record);
    record->m_Enabled = 1;
    record->m_MidiInDeviceName = inDevice.c_str();
    record->m_MidiOutDeviceName = outDevice.c_str();

    // As start-up: the threads, then the model, then the ports.
    m_QL.StartMidiThreads(&m_App);
    ASSERT_NE(nullptr, m_QL.GetInputThread());
    ASSERT_NE(nullptr, m_QL.GetOutputThread());
    m_Prepared = true;
    ASSERT_TRUE(InitMidiThreads(m_QL, type, true));
    m_QL.BindPortThreads(&m_App);
    ASSERT_EQ(0, m_QL.InitModel(type, &m_App));
    for (int i = 0; i < m_QL.m_PartCount; ++i)
        m_QL.m_Parts[i]->SetEnabled(true);
    // Availability and connection are set by hand here, before the ports are opened.
    m_QL.m_InDeviceAvailable.store(1);
    m_QL.m_OutDeviceAvailable.store(1);
    m_QL.m_ConnectionState.store(CONNECTION_CONNECTED);
    ASSERT_EQ(0, m_QL.OpenPorts(true, true, &m_App, &m_App.m_Settings, false));
}

void ArrangerWireTest::Flush()
{
    ASSERT_TRUE(m_QL.WaitForJobs(60000));
    COutputMIDI* output = m_QL.GetOutputThread();
    ASSERT_NE(nullptr, output);
    CEvent done{true, false};
    // The call is queued behind the messages already posted to the output thread, so the event is
    // set only after those were handled. The jobs are waited for first because they may post more.
    ASSERT_TRUE(PostThreadCall(output->m_nThreadID, [&done] { done.SetEvent(); }));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&done, 10000));
}

std::vector<Bytes> ArrangerWireTest::ReceivedWith(const Bytes& prefix) const
{
    std::vector<Bytes> found;
    for (const Bytes& message : Received()) {
        // Three bytes come before the compared part: F0, the maker and the device id. With F0 41
        // 10 42 12 40 and the prefix 42 12 40, bytes 3 to 5 are compared; anything shorter than 6
        // bytes is passed over.
        if (message.size() < prefix.size() + 3 || message[0] != 0xF0)
            continue;
        bool match = true;
        for (size_t i = 0; i < prefix.size() && match; ++i)
            match = message[3 + i] == prefix[i];
        if (match)
            found.push_back(message);
    }
    return found;
}

void ArrangerWireTest::ExpectCleanWire() const
{
    // There is no peer here when a test called PrepareOn directly; then only the ring's loss
    // counter is checked.
    if (m_Peer) {
        EXPECT_EQ(0u, m_Peer->WrongChecksums());
        EXPECT_EQ(0u, m_Peer->Malformed());
        EXPECT_EQ(0u, m_Peer->Refused());
    }
    EXPECT_EQ(0u, OutputRings[m_Type].lost.load());
}
