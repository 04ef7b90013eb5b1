// What the simulated QL-4m receives from the started program (mode 1, with internal THRU) during
// start-up and a minute of idling: none of its own messages (replies among them) comes back to it,
// and while idle it gets only the connection check's request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QTimer>

#include "app/main/CVexaApp.h"
#include "tests/app/main/VexaTestSupport.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

std::string Hex(const Bytes& bytes)
{
    std::string text;
    char buffer[4];
    for (BYTE b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        text += buffer;
    }
    return text;
}

} // namespace

TEST(ArrangerTraffic, TheArrangersOwnMessagesNeverComeBackToIt)
{
    VexaWorld vexa;
    CQLArrangerPeer ql;
    ql.OpenVirtual("QL-4m");
    vexa.StoreSettings([](CWorkspaceSettings& settings, APP_STORED_VALUES&) {
        VexaWorld::Enable(settings, 1, "QL-4m");
        settings.m_OperationMode.store(OPERATION_MODE_STYLES_THRU);
    });
    CVexaApp& app = vexa.MakeApp();
    ASSERT_TRUE(app.InitInstance());
    auto run = [&app](int milliseconds) {
        QTimer::singleShot(milliseconds, [&app] { app.Quit(0); });
        app.Run();
    };
    // The start-up's sends end once nothing comes for two seconds (up to 30 s).
    size_t startUp = 0;
    for (int i = 0; i < 15; ++i) {
        run(2000);
        size_t now = ql.Trace().size();
        if (now == startUp)
            break;
        startUp = now;
    }
    // A minute of idling, with the user-interface thread running (the connection check).
    for (int i = 0; i < 60; ++i)
        run(1000);

    const std::vector<PeerTraceEntry> trace = ql.Trace();
    std::vector<Bytes> sent;
    for (const PeerTraceEntry& e : trace)
        if (e.direction == PeerDirection::Sent)
            sent.push_back(e.bytes);
    int own = 0;
    int idle = 0;
    int checks = 0;
    const Bytes check{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7};
    for (size_t i = 0; i < trace.size(); ++i) {
        const PeerTraceEntry& e = trace[i];
        if (e.direction != PeerDirection::Received)
            continue;
        if (std::find(sent.begin(), sent.end(), e.bytes) != sent.end()) {
            ++own;
            ADD_FAILURE() << "came back to the arranger: " << Hex(e.bytes);
        }
        if (i >= startUp) {
            ++idle;
            checks += e.bytes == check ? 1 : 0;
        }
    }
    EXPECT_EQ(own, 0);
    // The connection check asks every few seconds; nothing else reaches an idle arranger.
    EXPECT_GE(checks, 6);
    EXPECT_EQ(idle, checks);
    app.m_App.PrepareExit(true);
    vexa.Boxes().Clear();
    vexa.EndApp();
    ql.Close();
}
