// What the arranger sends, through the real MIDI threads and the virtual back-end, as the simulated
// QL arranger receives it: full configuration sends per model and in a style mode, the style and
// arranger messages, setup and mastering, the single sends of a mode change, the arranger's own
// parameter kinds, mode changes, and the timed connection check. No test leaves a checksum error.
#include <algorithm>

#include "app/shared/CWorkspaceSettings.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// An instrument data set (F0 41 10 00 00 54 12 ...) to the four address bytes, or a GS data set
// (F0 41 10 42 12 ...) to the three.
bool IsOwn(const Bytes& m, std::initializer_list<int> address)
{
    if (m.size() < 13 || m[0] != 0xF0 || m[3] != 0x00 || m[4] != 0x00 || m[5] != 0x54 || m[6] != 0x12)
        return false;
    size_t i = 7;
    for (int a : address)
        if (a >= 0 && m[i++] != a)
            return false;
    return true;
}

bool IsGs(const Bytes& m, std::initializer_list<int> address)
{
    if (m.size() < 11 || m[0] != 0xF0 || m[3] != 0x42 || m[4] != 0x12)
        return false;
    size_t i = 5;
    for (int a : address) {
        if (a >= 0 && m[i] != a)
            return false;
        ++i;
    }
    return true;
}

size_t Count(const std::vector<Bytes>& messages, const std::function<bool(const Bytes&)>& match)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), match));
}

} // namespace

class FullSendTest : public ArrangerWireTest, public ::testing::WithParamInterface<int> {};

TEST_P(FullSendTest, EveryGroupReachesTheArrangerOfTheModel)
{
    const int type = GetParam();
    Prepare(type);
    {
        auto data = m_QL.LockData();
        m_QL.m_MasteringEqualizer.SectionSwitch = 1;
        m_QL.m_MasteringCompressor.SectionSwitch = 1;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_ALL, -1, -1, 0, &m_App, 0, nullptr, false));
    EXPECT_TRUE(m_QL.IsBusy() || !m_Peer->Received().empty());
    EXPECT_EQ(1, m_App.GetTaskState());  // the send leaves the task state alone
    Flush();
    ExpectCleanWire();
    const std::vector<Bytes> received = Received();
    auto effect = [&](int block) { return Count(received, [&](const Bytes& m) { return IsOwn(m, {0x18, 0, block}); }); };
    auto effectSwitch = [&](int number) {
        return Count(received, [&](const Bytes& m) { return IsOwn(m, {0x01, 0, 0, number}); });
    };
    EXPECT_GT(effect(0x02), 0u);                                       // MFX 1
    EXPECT_EQ(type == INSTRUMENT_QL_6, effect(0x08) > 0);              // MFX 2 on the QL-6 only
    EXPECT_EQ(type == INSTRUMENT_QL_6, effectSwitch(52) > 0);
    EXPECT_GT(effect(0x72), 0u);                                       // MFX A
    EXPECT_GT(effect(0x74), 0u);                                       // MFX B
    EXPECT_EQ(type != INSTRUMENT_QL_3, effect(0x76) > 0);              // MFX C, not on the QL-3
    EXPECT_EQ(type != INSTRUMENT_QL_3, effectSwitch(62) > 0);
    EXPECT_GT(effect(0x04), 0u);                                       // tone chorus
    EXPECT_GT(effect(0x06), 0u);                                       // tone reverb
    EXPECT_EQ(1u, Count(received, [](const Bytes& m) { return IsGs(m, {0x40, 0x01, 0x30}); }));  // reverb macro
    EXPECT_EQ(1u, Count(received, [](const Bytes& m) { return IsGs(m, {0x40, 0x01, 0x38}); }));  // chorus macro
    // The parts: each part of the send order gets its Rx channel; HV and the channel slots none.
    for (int part : {16, 17, 20, 18, 21, 19, 23, 9, 1, 0, 2, 4, 6, 7, 8})
        EXPECT_NE(-1, m_Peer->PartByte(part < 16 ? 0x50 : 0x50, part, 0x02)) << part;
    EXPECT_EQ(-1, m_Peer->PartByte(0x50, 22, 0x02));
    EXPECT_EQ(-1, m_Peer->PartByte(0x40, 3, 0x02));
    // A part's own-address parameters (output port, equalizer) land in its performance part,
    // 18 00 2p xx, nowhere else.
    EXPECT_NE(-1, m_Peer->PerformancePartByte(9, 0x29));
    EXPECT_NE(-1, m_Peer->PerformancePartByte(9, 0x44));
    EXPECT_EQ(0u, Count(received, [](const Bytes& m) { return IsOwn(m, {0x00, -1, -1, -1}); }));
    // Style, arranger, mastering, setup and part switches.
    EXPECT_EQ(120, m_Peer->State().tempo);
    EXPECT_EQ(127, m_Peer->OwnByte(0x02, 0x00, 0x02, 0x0B));
    EXPECT_EQ(42, m_Peer->OwnByte(0x02, 0x00, 0x02, 0x0E));
    EXPECT_EQ(120, m_Peer->GsByte(0x40, 0x00, 0x04));  // the master volume: controller 7's default
    EXPECT_EQ(64, m_Peer->GsByte(0x40, 0x00, 0x05));
    EXPECT_GT(m_Peer->ArrangerMessages(2), 0u);
    // The transfer dialog followed the send.
    std::vector<std::string> events = m_App.TransferEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ("show 1", events.front());
    EXPECT_EQ("show 0", events.back());
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "Transfer Settings of UP1"));
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "Transfer Settings of MFX (Tone Parts)"));
    std::vector<std::string> markers = m_App.LogMarkers();
    EXPECT_EQ("Configuration sent via MIDI. Job done.", markers.back());
    EXPECT_FALSE(m_QL.IsBusy());
    EXPECT_GT(PauseCounter::Milliseconds(), 4000u);
}

INSTANTIATE_TEST_SUITE_P(Models, FullSendTest, ::testing::Values(INSTRUMENT_QL_4M, INSTRUMENT_QL_3, INSTRUMENT_QL_6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "QL4m" : info.param == 2 ? "QL3" : "QL6");
                         });

TEST_F(ArrangerWireTest, AStyleModeSendLeavesTheSongSideOut)
{
    Prepare();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    int mode = OPERATION_MODE_STYLES_THRU;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, true, false, m_App.m_Settings.GetInstrumentSettings(1), &m_App));
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_ALL, -1, -1, 1, &m_App, 0, nullptr, false));
    Flush();
    ExpectCleanWire();
    const std::vector<Bytes> received = Received();
    EXPECT_EQ(0u, Count(received, [](const Bytes& m) { return IsOwn(m, {0x18, 0, 0x72}); }));
    EXPECT_EQ(0u, Count(received, [](const Bytes& m) { return IsGs(m, {0x40, 0x01, 0x30}); }));
    EXPECT_GT(Count(received, [](const Bytes& m) { return IsOwn(m, {0x18, 0, 0x02}); }), 0u);
    EXPECT_NE(-1, m_Peer->PartByte(0x50, 16, 0x02));  // UP 1
    EXPECT_EQ(-1, m_Peer->PartByte(0x50, 20, 0x02));  // UP 3, LW 2 and FULL are left out
    EXPECT_EQ(-1, m_Peer->PartByte(0x50, 21, 0x02));
    EXPECT_EQ(-1, m_Peer->PartByte(0x50, 23, 0x02));
}

TEST_F(ArrangerWireTest, TempoAndStyleSelection)
{
    Prepare();
    {
        auto data = m_QL.LockData();
        m_QL.m_Control.m_Tempo = 200;
        m_QL.m_Control.m_SelectedKind = STYLE_KIND_EXTERNAL;
        m_QL.m_Control.m_Variation = 2;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_TEMPO, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    Bytes tempo = m_Peer->ArrangerData(3);
    ASSERT_GE(tempo.size(), 3u);
    EXPECT_EQ(13, tempo[0]);
    EXPECT_EQ(1, tempo[1]);
    EXPECT_EQ(72, tempo[2]);
    EXPECT_EQ(200, m_Peer->State().tempo);
    EXPECT_EQ(0u, m_Peer->ArrangerMessages(1));  // the tempo alone

    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_STYLE_SELECTION, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    Bytes external = m_Peer->ArrangerData(1);
    ASSERT_GE(external.size(), 4u);
    EXPECT_EQ((Bytes{0x00, 0x7A, 0x40, 0x00}), Bytes(external.begin(), external.begin() + 4));

    const STYLE_TYPE* style = m_QL.GetStyle(150, STYLE_KIND_INTERNAL);
    {
        auto data = m_QL.LockData();
        m_QL.m_Control.m_SelectedKind = STYLE_KIND_INTERNAL;
        m_QL.m_Control.m_SelectedIndex = 150;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_STYLE_SELECTION, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    Bytes internal = m_Peer->ArrangerData(1);
    ASSERT_GE(internal.size(), 4u);
    EXPECT_EQ((Bytes{BYTE(style->BankLSB), BYTE(style->BankMSB), BYTE(style->BankLSB), 2}),
              Bytes(internal.begin(), internal.begin() + 4));
    EXPECT_EQ(2, m_Peer->State().variation);
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, ArrangerSettingsGoOutAsCommands)
{
    Prepare();
    {
        auto data = m_QL.LockData();
        m_QL.m_Control.m_BassInversion = 0;
        m_QL.m_Control.m_ArrangerMode = 4;
        m_QL.m_Control.m_SyncStartStop = 1;
        m_QL.m_Control.m_Variation = 3;
        m_QL.m_Control.m_FillInAuto = 0;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(0x00FF0000, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    ExpectCleanWire();
    QLArrangerState state = m_Peer->State();
    EXPECT_FALSE(state.bassInversion);
    EXPECT_EQ(4, state.arrangerMode);
    EXPECT_EQ(2, state.sync);
    EXPECT_EQ(3, state.variation);
    EXPECT_FALSE(state.fillInAuto);
    // The status request (command 0) and the stored check message are answered with the status.
    EXPECT_GE(m_Peer->ArrangerMessages(3), 7u);
    ASSERT_TRUE(m_Peer->WaitForTrace(2, PeerDirection::Sent));
}

TEST_F(ArrangerWireTest, SetupWithAndWithoutTheToneControllers)
{
    Prepare();
    {
        auto data = m_QL.LockData();
        m_QL.m_ToneControlMode = 0;
        m_QL.m_WideRecords[1].DefinedValues[7] = 100;
        m_QL.m_Transpose = 62;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_SETUP, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    ExpectCleanWire();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(-1, m_Peer->OwnByte(0x18, 0x00, 0x00, static_cast<BYTE>(0x4A + i))) << i;
    const int system[4] = {1, 97, 2, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(system[i], m_Peer->OwnByte(0x02, 0x00, 0x00, static_cast<BYTE>(0x20 + i))) << i;
    EXPECT_EQ(0, m_Peer->OwnByte(0x02, 0x00, 0x00, 0x24));
    EXPECT_EQ(100, m_Peer->GsByte(0x40, 0x00, 0x04));
    EXPECT_EQ(100, m_Peer->OwnByte(0x02, 0x00, 0x00, 0x05));
    EXPECT_EQ(62, m_Peer->GsByte(0x40, 0x00, 0x05));

    {
        auto data = m_QL.LockData();
        m_QL.m_ToneControlMode = 1;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_SETUP, -1, -1, 0, &m_App, 0, nullptr, true));
    Flush();
    EXPECT_EQ(-1, m_Peer->OwnByte(0x18, 0x00, 0x00, 0x4A));  // no setup with the no-mastering flag
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_SETUP, -1, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(system[i], m_Peer->OwnByte(0x18, 0x00, 0x00, static_cast<BYTE>(0x4A + i))) << i;
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, MasteringDefaultsInAddressOrder)
{
    Prepare();
    MasteringEqualizerSend(&m_QL, &m_App);
    Flush();
    const std::vector<Bytes> received = Received();
    ASSERT_EQ(10u, received.size());
    const int addresses[10] = {0x02, 0x0A, 0x0B, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x07};
    const int values[10] = {1, 15, 127, 1, 15, 1, 15, 1, 15, 0};
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(IsOwn(received[i], {0x02, 0x00, 0x02, addresses[i]})) << i;
        EXPECT_EQ(values[i], received[i][11]) << i;
        EXPECT_EQ(14u, received[i].size());
    }
    m_Peer->ClearTrace();
    MasteringCompressorSend(&m_QL, &m_App);
    Flush();
    EXPECT_EQ(20u, Received().size());
    EXPECT_EQ(20, m_Peer->OwnByte(0x02, 0x00, 0x02, 0x17));
    EXPECT_EQ(1, m_Peer->OwnByte(0x02, 0x00, 0x02, 0x1C));
    ExpectCleanWire();

    MASTERING_EQUALIZER equalizer{};
    MasteringCompressorInit(&equalizer, nullptr);
    MasteringEqualizerPreset(&equalizer, 5);
    EXPECT_EQ(100, equalizer.ValueA);
    EXPECT_EQ(2, equalizer.ValueC);
    EXPECT_EQ(13, equalizer.BandSecond[1]);
    MasteringEqualizerPreset(&equalizer, 6);
    EXPECT_EQ(100, equalizer.ValueA);  // unchanged
}

TEST_F(ArrangerWireTest, PartStatusSoundModeAndLocalControl)
{
    Prepare();
    m_QL.SendPartStatus(8, 16, &m_App);
    Flush();
    std::vector<Bytes> received = Received();
    ASSERT_EQ(4u, received.size());
    // UP 1's controller block (its part block is 50 14), not its chorus and reverb sends.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsGs(received[i], {0x50, 0x24, 0x20 + i})) << i;
        EXPECT_EQ(0, received[i][8]);
    }
    m_Peer->ClearTrace();
    m_QL.SendPartStatus(1, 0, &m_App);  // ACC 1 as a style part
    Flush();
    received = Received();
    ASSERT_EQ(7u, received.size());
    EXPECT_TRUE(IsGs(received[4], {0x50, 0x21, 0x21}));
    EXPECT_EQ(127, received[4][8]);
    EXPECT_TRUE(IsGs(received[6], {0x50, 0x21, 0x2A}));

    m_Peer->ClearTrace();
    m_QL.SendSoundModeValues(-1, 0, -1, &m_App);
    Flush();
    received = Received();
    ASSERT_EQ(1u, received.size());
    EXPECT_TRUE(IsOwn(received[0], {0x01, 0x00, 0x00, 0x18}));
    EXPECT_EQ(0, received[0][11]);

    m_Peer->ClearTrace();
    m_QL.SendLocalControl(3, &m_App);  // every channel on
    Flush();
    received = Received();
    EXPECT_EQ(16u, Count(received, [](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 122 && m[2] == 127; }));
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, RxChannelsOfTheSongPartsAsAGroup)
{
    Prepare();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_THRU);
    int mode = OPERATION_MODE_SONGS_THRU;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, true, false, m_App.m_Settings.GetInstrumentSettings(1), &m_App));
    PauseCounter::Reset();
    PARAMETER_MESSAGE_TYPE group = ParameterMessageMake(422);
    m_QL.SendPartParameterFull(-1, -1, -1, -1, nullptr, &group, &m_App);
    Flush();
    const std::vector<Bytes> received = Received();
    ASSERT_EQ(18u, received.size());
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}), received[0]);
    for (int part = 0; part < 16; ++part) {
        const Bytes& m = received[1 + part];
        ASSERT_TRUE(IsGs(m, {0x40, -1, 0x02})) << part;
        EXPECT_EQ(PartToAddressByte(part, 0x40), m[6]) << part;
        EXPECT_EQ(part, m[8]) << part;
    }
    EXPECT_EQ(1u, m_Peer->ArrangerMessages(2));  // the part switches follow
    EXPECT_EQ(16u * 15u + 25u, PauseCounter::Milliseconds());
    std::vector<std::string> progress = m_App.ProgressEvents();
    ASSERT_EQ(18u, progress.size());
    EXPECT_EQ("progress on", progress.front());
    EXPECT_EQ("progress 16/16", progress[16]);
    EXPECT_EQ("progress off", progress.back());
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, MfxParametersGoOutAsNibbles)
{
    Prepare();
    m_QL.SelectEffectType(QL_CODE_MFX_1, -1, 1, false, true, false, nullptr, &m_App, 0);  // Stereo EQ
    int values[EFFECT_PARAMETERS] = {};
    values[3] = -5;
    PARAMETER_MESSAGE_TYPE parameters = ParameterMessageMake(374, 24, 0, 2, 17);
    m_QL.SendPartParameterFull(-1, -1, -1, 0, values, &parameters, &m_App);
    Flush();
    std::vector<Bytes> received = Received();
    ASSERT_EQ(1u, received.size());
    const Bytes& m = received[0];
    ASSERT_TRUE(IsOwn(m, {0x18, 0x00, 0x02, 0x11}));
    EXPECT_EQ((Bytes{0x07, 0x0F, 0x0F, 0x0B}), Bytes(m.begin() + 11, m.begin() + 15));
    const int count = m_QL.GetEffectTypeParameterCount(QL_CODE_MFX_1, 1);
    EXPECT_EQ(static_cast<size_t>(13 + 4 * (count - 3)), m.size());

    values[4] = 20001;  // out of range: the whole message is left out
    m_QL.SendPartParameterFull(-1, -1, -1, 0, values, &parameters, &m_App);
    PARAMETER_MESSAGE_TYPE one = ParameterMessageMake(375, 24, 0, 2, 0);
    m_QL.SendPartParameterFull(-1, -1, 5, -20001, nullptr, &one, &m_App);
    Flush();
    EXPECT_EQ(1u, Received().size());
    m_QL.SendPartParameterFull(-1, -1, 5, 100, nullptr, &one, &m_App);  // parameter 5 at 4 * 5 + 5
    Flush();
    received = Received();
    ASSERT_EQ(2u, received.size());
    EXPECT_TRUE(IsOwn(received[1], {0x18, 0x00, 0x02, 25}));
    EXPECT_EQ((Bytes{0x08, 0x00, 0x06, 0x04}), Bytes(received[1].begin() + 11, received[1].begin() + 15));
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, EffectTypeMessagesPerUnit)
{
    Prepare(INSTRUMENT_QL_6);
    // A tone reverb of type 5 (beyond the first four) names its type apart.
    m_QL.SelectEffectType(QL_CODE_TONE_REVERB, -1, 5, false, true, true, nullptr, &m_App, 0);
    Flush();
    std::vector<Bytes> received = Received();
    ASSERT_EQ(2u, received.size());
    ASSERT_TRUE(IsOwn(received[0], {0x18, 0x00, 0x06, 0x00}));
    EXPECT_EQ(20u, received[0].size());
    EXPECT_EQ(1, received[0][11]);
    EXPECT_EQ(1, received[0][17]);  // type - 4
    EXPECT_TRUE(IsOwn(received[1], {0x18, 0x00, 0x06, 0x07}));  // parameters from 3 + 4
    // The song and style chorus: its GS macro, then every used part's chorus send.
    m_Peer->ClearTrace();
    m_QL.SelectEffectType(QL_CODE_SONG_CHORUS, -1, 3, false, false, true, nullptr, &m_App, 0);
    Flush();
    received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x03, 0x04, 0xF7}), received[0]);
    EXPECT_GT(Count(received, [](const Bytes& m) { return IsGs(m, {-1, -1, 0x21}); }), 10u);
    // An MFX type with its control block: 30 bytes.
    m_Peer->ClearTrace();
    m_QL.SendMfx(QL_CODE_MFX_2, -1, false, true, true, &m_App, 0, nullptr);
    Flush();
    received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_TRUE(IsOwn(received[0], {0x18, 0x00, 0x08, 0x00}));
    EXPECT_EQ(30u, received[0].size());
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, PartSwitchesAndArrangerKinds)
{
    Prepare();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    int mode = OPERATION_MODE_STYLES_INSTRUMENT;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, true, false, m_App.m_Settings.GetInstrumentSettings(1), &m_App));
    {
        auto data = m_QL.LockData();
        m_QL.m_HarmonyStatus = 1;
    }
    PARAMETER_MESSAGE_TYPE switches = ParameterMessageMake(413);
    m_QL.SendPartParameterFull(-1, -1, -1, -1, nullptr, &switches, &m_App);
    PARAMETER_MESSAGE_TYPE command = ParameterMessageMake(410, 3, 0x51);
    m_QL.SendPartParameterFull(-1, -1, 9, 2, nullptr, &command, &m_App);
    Flush();
    Bytes data = m_Peer->ArrangerData(2);
    ASSERT_GE(data.size(), 8u);
    EXPECT_EQ((Bytes{1, 1, 0, 1, 0, 1, 0, 1}), Bytes(data.begin(), data.begin() + 8));
    PARAMETER_MESSAGE_TYPE off = ParameterMessageMake(414);
    m_QL.SendPartParameterFull(-1, -1, -1, -1, nullptr, &off, &m_App);
    Flush();
    data = m_Peer->ArrangerData(2);
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 1}), Bytes(data.begin(), data.begin() + 8));
    Bytes arranger = m_Peer->ArrangerData(3);
    ASSERT_GE(arranger.size(), 5u);
    EXPECT_EQ(9, arranger[3]);
    EXPECT_EQ(2, arranger[4]);
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, RxSwitchesByNrpnLeaveFullOut)
{
    Prepare();
    PARAMETER_MESSAGE_TYPE tones = ParameterMessageMake(417);
    tones.Value4 = 99;  // all tone parts
    m_QL.SendPartParameterFull(-1, -1, -1, -1, nullptr, &tones, &m_App);
    Flush();
    const std::vector<Bytes> received = Received();
    // Seven tone parts in five controller messages each on the performance channel (12), then the
    // part switches.
    const size_t nrpn = Count(received, [](const Bytes& m) { return m.size() == 3 && m[0] == 0xBC; });
    EXPECT_EQ(7u * 5u, nrpn);
    EXPECT_EQ(1u, m_World.Log().CountContaining("the Rx switch of FULL has no NRPN"));
    ExpectCleanWire();
}

TEST_F(ArrangerWireTest, ModeChangesFromZeroToTwoToFive)
{
    Prepare();
    INSTRUMENT_SETTINGS* settings = m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M);
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_STYLES_INSTRUMENT);
    int mode = OPERATION_MODE_STYLES_INSTRUMENT;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, false, false, settings, &m_App));
    m_Peer->ClearTrace();

    // 0 -> 2: the style editor; the user confirms the channel settings, the sends run as a job.
    mode = 2;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, false, true, settings, &m_App));
    EXPECT_EQ(OPERATION_MODE_STYLE_EDITOR, m_App.m_Settings.m_OperationMode.load());
    ASSERT_EQ(1u, m_App.m_ModeChangesOpened.size());
    Flush();
    ExpectCleanWire();
    std::vector<Bytes> received = Received();
    // Both blocks reset, sound mode as the settings' mode was (0): c 0, b 1, a 1.
    EXPECT_EQ(1u, Count(received, [](const Bytes& m) { return IsGs(m, {0x50, 0x00, 0x7F}); }));
    EXPECT_EQ(0, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x00));
    EXPECT_EQ(1, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x18));
    EXPECT_EQ(1, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x0C));
    // Local Control on every channel, twice (song, then style/tone column).
    EXPECT_EQ(32u, Count(received, [](const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 122; }));
    // The tone parts UP 3, LW 2, HV, FULL are switched off in the style editor (their Rx NRPN
    // switch, 0A, is set again with their channel, 16: off).
    for (int part = 20; part <= 23; ++part) {
        for (BYTE a = 3; a <= 17; ++a)
            EXPECT_EQ(a == 0x0A ? 1 : 0, m_Peer->PartByte(0x50, part, a)) << part << "/" << int(a);
        EXPECT_EQ(16, m_Peer->PartByte(0x50, part, 0x02)) << part;
    }
    // The style parts receive on their channels, the tone parts not at all.
    EXPECT_EQ(9, m_Peer->PartByte(0x50, 9, 0x02));
    EXPECT_EQ(16, m_Peer->PartByte(0x50, 16, 0x02));
    EXPECT_EQ(PART_KIND_STYLE, m_QL.m_Parts[0]->m_Kind);
    EXPECT_EQ(PART_KIND_OTHER, m_QL.m_Parts[16]->m_Kind);

    // 2 -> 5: the song editor.
    m_Peer->ClearTrace();
    mode = 5;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, true, true, settings, &m_App));
    Flush();
    ExpectCleanWire();
    EXPECT_EQ(OPERATION_MODE_SONG_EDITOR, m_App.m_Settings.m_OperationMode.load());
    EXPECT_EQ(2u, m_App.m_ModeChangesOpened.size());
    // Sound mode of mode 2: c 0, b 1, a 0.
    EXPECT_EQ(0, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x00));
    EXPECT_EQ(1, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x18));
    EXPECT_EQ(0, m_Peer->OwnByte(0x01, 0x00, 0x00, 0x0C));
    for (int part = 0; part < 16; ++part)
        EXPECT_EQ(part, m_Peer->PartByte(0x40, part, 0x02)) << part;  // every song part on its channel
    EXPECT_EQ(16, m_Peer->PartByte(0x50, 0, 0x02));  // the style side of ACC 1 off
    EXPECT_EQ(PART_KIND_SONG, m_QL.m_Parts[0]->m_Kind);
    EXPECT_EQ(PART_KIND_OTHER, m_QL.m_Parts[23]->m_Kind);
    std::vector<std::string> markers = m_App.LogMarkers();
    EXPECT_NE(markers.end(), std::find_if(markers.begin(), markers.end(), [](const std::string& m) {
        return m.find("mode;\"Editor Songs\"") != std::string::npos;
    }));
    EXPECT_FALSE(m_QL.IsBusy());
}

// The check message becomes a configuration-status request; its checksum follows the changed type
// byte (it used to keep the connection-status request's 11).
TEST_F(ArrangerWireTest, TimedConnectionChecksOnAManualClock)
{
    Prepare();
    ManualClock& clock = m_World.UseManualClock();
    clock.Advance(5000);
    const Bytes request{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7};
    auto checks = [&] { return Count(Received(), [&](const Bytes& m) { return m == request; }); };

    m_QL.SendConnectionCheck(true);
    Flush();
    EXPECT_EQ(1u, checks());
    clock.Advance(1000);
    m_QL.SendConnectionCheck(true);  // 1 s later, nothing else sent: not yet
    Flush();
    EXPECT_EQ(1u, checks());
    clock.Advance(1000);
    m_QL.SendConnectionCheck(true);  // 2 s after the first
    Flush();
    EXPECT_EQ(2u, checks());
    // Other traffic in between puts the next check off.
    clock.Advance(5000);
    m_QL.SendSoundModeValues(-1, 1, -1, &m_App);
    Flush();
    m_QL.SendConnectionCheck(true);
    Flush();
    EXPECT_EQ(2u, checks());
    m_QL.SendConnectionCheck(false);  // untimed: at once
    Flush();
    EXPECT_EQ(3u, checks());
    // The arranger answers each with its status.
    ASSERT_TRUE(m_Peer->WaitForTrace(3, PeerDirection::Sent));
    EXPECT_EQ(0u, m_Peer->WrongChecksums());
    ExpectCleanWire();
}

// A part parameter that only the instrument's own address holds goes to the part's performance
// part 18 00 2p (it used to go to 00 20 2p).
TEST_F(ArrangerWireTest, OwnAddressParametersOfAPartGoToItsPerformancePart)
{
    Prepare();
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONGS_THRU);
    int mode = OPERATION_MODE_SONGS_THRU;
    ASSERT_EQ(0, m_QL.ConfigureForOperationMode(&mode, true, false, m_App.m_Settings.GetInstrumentSettings(1), &m_App));
    PART_LUT* lut = m_QL.m_Parts[2]->GetPartLut();
    {
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[PART_PARAMETER_PITCH_FINE] = 90;
        lut->DefaultSubPart.DefinedFlags[PART_PARAMETER_PITCH_FINE] = 1;
    }
    ASSERT_TRUE(m_QL.SendConfiguration(QL_SEND_SONG_SETTINGS, 2, -1, 0, &m_App, 0, nullptr, false));
    Flush();
    EXPECT_EQ(90, m_Peer->PerformancePartByte(2, 0x0C));
    EXPECT_EQ(0u, Count(Received(), [](const Bytes& m) { return IsOwn(m, {0x00, -1, -1, -1}); }));
    ExpectCleanWire();
}
