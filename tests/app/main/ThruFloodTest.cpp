// Internal THRU in the started program: what the simulated sound module plays comes back to it
// through the program's input and output threads, in its order and each message once: in a flood
// far faster than MIDI (what is lost under the load is counted and logged), and at a player's
// 6,000 messages a second beside the program's own sends (nothing lost). A message passed on while
// the output thread idles goes out from the input thread: one hand-off on the road.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QTimer>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/main/CVexaApp.h"
#include "tests/app/main/VexaTestSupport.h"
#include "platform/thread/ThreadMessages.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

// The sound module, noting on which of the program's threads each channel message reached it.
class CSenderNotingModule : public CCantaraPeer {
public:
    ~CSenderNotingModule() override { Close(); }
    std::vector<std::pair<Bytes, DWORD>> Arrivals() const
    {
        std::lock_guard<std::mutex> lock(PeerLock());
        return m_Arrivals;
    }

protected:
    void OnOtherMessage(const BYTE* data, size_t length) override
    {
        if (length > 0 && data[0] < 0xF0)
            m_Arrivals.emplace_back(Bytes(data, data + length), GetCurrentThreadId());
        CCantaraPeer::OnOtherMessage(data, length);
    }

private:
    std::vector<std::pair<Bytes, DWORD>> m_Arrivals;
};

void RunUi(CVexaApp& app, int milliseconds)
{
    QTimer::singleShot(milliseconds, [&app] { app.Quit(0); });
    app.Run();
}

// Starts the program with the sound module on "Cantara-2" in a mode with internal THRU, until
// THRU is on and the start-up's own messages have passed; the module's trace is cleared then.
CVexaApp* StartWithThru(VexaWorld& vexa, CCantaraPeer& module)
{
    module.OpenVirtual("Cantara-2");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);  // a mode with internal THRU
    });
    CVexaApp& app = vexa.MakeApp();
    if (!app.InitInstance())
        return nullptr;
    CInstrument& instrument = app.m_App.m_SoundModule;
    for (int i = 0; i < 100 && instrument.GetInputThread()->GetThruPortCount() == 0; ++i)
        RunUi(app, 100);
    if (instrument.GetInputThread()->GetThruPortCount() != 1)
        return nullptr;
    module.ClearTrace();
    return &app;
}

// Waits (up to 5 s) until the thread has taken everything posted to it and waits for more.
bool WaitUntilIdle(DWORD thread)
{
    for (int i = 0; i < 5000; ++i) {
        if (RunInPlaceOfIdleThread(thread, [](CWinThread*) { return true; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Message i of the flood: notes on and off over the channels, numbered by key, velocity and channel.
Bytes FloodMessage(int i)
{
    const int key = i % 128;
    const int velocity = i / 128 % 127 + 1;
    const int channel = i / (128 * 127) % 16;
    return Bytes{static_cast<BYTE>((i % 2 ? 0x90 : 0x80) | channel), static_cast<BYTE>(key),
                 static_cast<BYTE>(velocity)};
}

// The program's own message k, sent while the module plays: a controller on channel 16, every
// tenth a SysEx of the non-commercial maker id.
Bytes OwnMessage(int k)
{
    if (k % 10 == 9)
        return Bytes{0xF0, 0x7D, static_cast<BYTE>(k >> 7 & 0x7F), static_cast<BYTE>(k & 0x7F), 0xF7};
    return Bytes{0xBF, 0x10, static_cast<BYTE>(k & 0x7F)};
}

} // namespace

TEST(ThruFlood, WhatComesBackKeepsItsOrderAndComesOnce)
{
    VexaWorld vexa;
    CCantaraPeer module;
    // Once THRU is on and the start-up's own messages have passed, only the flood counts.
    CVexaApp* started = StartWithThru(vexa, module);
    ASSERT_NE(started, nullptr);
    CVexaApp& app = *started;

    constexpr int kCount = 40000;
    std::thread player([&module] {
        for (int i = 0; i < kCount; ++i)
            module.Send(FloodMessage(i));
    });
    // The user-interface thread runs meanwhile, as it would.
    size_t before = 0;
    for (int round = 0; round < 600; ++round) {
        QTimer::singleShot(100, [&app] { app.Quit(0); });
        app.Run();
        size_t now = module.Received().size();
        if (round > 10 && now == before && now >= kCount / 2)
            break;
        before = now;
    }
    player.join();
    QTimer::singleShot(500, [&app] { app.Quit(0); });
    app.Run();

    std::vector<Bytes> received = module.Received();
    // Each received message is the next sent one or one after it.
    int next = 0;
    int outOfOrder = 0;
    for (const Bytes& message : received) {
        int at = next;
        while (at < kCount && FloodMessage(at) != message)
            ++at;
        if (at == kCount) {
            ++outOfOrder;
            continue;
        }
        next = at + 1;
    }
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(module.TraceDropped(), 0u);
    const size_t lost = kCount - received.size() + static_cast<size_t>(outOfOrder);
    EXPECT_LE(received.size(), static_cast<size_t>(kCount));
    if (lost > 0)
        EXPECT_GE(vexa.World().Log().CountContaining("lost"), 1u) << lost << " messages lost without a log line";
    vexa.EndApp();
    module.Close();
}

// The program started with the sound module and internal THRU on.
class ThruRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = StartWithThru(vexa, module);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        vexa.EndApp();
        module.Close();
    }
    CInstrument& Instrument() { return app->m_App.m_SoundModule; }

    VexaWorld vexa;
    CSenderNotingModule module;
    CVexaApp* app = nullptr;
};

TEST_F(ThruRoadTest, ANotePassedOnWhileTheOutputIdlesGoesOutFromTheInputThread)
{
    CInstrument& instrument = Instrument();
    const DWORD input = instrument.GetInputThread()->m_nThreadID;
    const DWORD output = instrument.GetOutputThread()->m_nThreadID;
    constexpr int kNotes = 20;
    std::vector<std::pair<Bytes, DWORD>> expected;
    for (int i = 0; i < kNotes; ++i) {
        ASSERT_TRUE(WaitUntilIdle(output));
        const Bytes note{0x90, static_cast<BYTE>(60 + i), 100};
        ASSERT_TRUE(module.Send(note));
        ASSERT_TRUE(module.WaitForTrace(static_cast<size_t>(i + 1)));
        expected.emplace_back(note, input);
    }
    EXPECT_EQ(module.Arrivals(), expected);
}

TEST_F(ThruRoadTest, AtAPlayersSixThousandMessagesASecondBesideTheProgramsOwnNothingIsLostOrReordered)
{
    CInstrument& instrument = Instrument();

    constexpr int kPlayed = 12000;  // six a millisecond
    constexpr int kOwn = 1000;      // one every two milliseconds, on the output thread's own road
    std::thread player([this] {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < kPlayed; ++i) {
            if (i % 6 == 0) {
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
            module.Send(FloodMessage(i));
        }
    });
    std::thread sender([&instrument] {
        auto next = std::chrono::steady_clock::now();
        for (int k = 0; k < kOwn; ++k) {
            next += std::chrono::milliseconds(2);
            std::this_thread::sleep_until(next);
            const Bytes bytes = OwnMessage(k);
            MIDI_MESSAGE message;
            MidiMessageSet(&message, bytes.data(), static_cast<int>(bytes.size()));
            instrument.SendMessage(&message, 0, -1, -1, 0);
        }
    });
    // The user-interface thread runs meanwhile, as it would.
    size_t before = 0;
    for (int round = 0; round < 300; ++round) {
        RunUi(*app, 100);
        size_t now = module.Received().size();
        if (now == kPlayed + kOwn || (round > 50 && now == before))
            break;
        before = now;
    }
    player.join();
    sender.join();

    std::vector<Bytes> played;
    std::vector<Bytes> own;
    for (const Bytes& message : module.Received())
        ((message[0] & 0xE0) == 0x80 ? played : own).push_back(message);
    std::vector<Bytes> expectedPlayed;
    for (int i = 0; i < kPlayed; ++i)
        expectedPlayed.push_back(FloodMessage(i));
    std::vector<Bytes> expectedOwn;
    for (int k = 0; k < kOwn; ++k)
        expectedOwn.push_back(OwnMessage(k));
    EXPECT_EQ(played.size(), expectedPlayed.size());
    EXPECT_TRUE(played == expectedPlayed) << "what was played came back out of order, doubled or not at all";
    EXPECT_EQ(own.size(), expectedOwn.size());
    EXPECT_TRUE(own == expectedOwn) << "the program's own messages went out out of order, doubled or not at all";
    EXPECT_EQ(module.TraceDropped(), 0u);
}
