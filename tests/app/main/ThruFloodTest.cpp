// A flood through internal THRU in the started program: the simulated sound module plays far faster
// than MIDI and gets back, through the program's input and output threads, what it played, in its
// order and each message once; what is lost under the load is counted and logged.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <QTimer>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/main/CVexaApp.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

// Message i of the flood: notes on and off over the channels, numbered by key, velocity and channel.
Bytes FloodMessage(int i)
{
    const int key = i % 128;
    const int velocity = i / 128 % 127 + 1;
    const int channel = i / (128 * 127) % 16;
    return Bytes{static_cast<BYTE>((i % 2 ? 0x90 : 0x80) | channel), static_cast<BYTE>(key),
                 static_cast<BYTE>(velocity)};
}

} // namespace

TEST(ThruFlood, WhatComesBackKeepsItsOrderAndComesOnce)
{
    VexaWorld vexa;
    CCantaraPeer module;
    module.OpenVirtual("Cantara-2");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 0, "Cantara-2");
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);  // a mode with internal THRU
    });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    CInstrument& instrument = app.m_App.m_SoundModule;
    // Once THRU is on and the start-up's own messages have passed, only the flood counts.
    for (int i = 0; i < 100 && instrument.GetInputThread()->GetThruPortCount() == 0; ++i) {
        QTimer::singleShot(100, [&app] { app.Quit(0); });
        app.Run();
    }
    ASSERT_EQ(instrument.GetInputThread()->GetThruPortCount(), 1);
    module.ClearTrace();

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
