// One JACK server of the test program's own (JackServer.h), started before its first test and
// ended after its last; WithBackend, VEXA's MIDI API reaches it through the JACK back-end meanwhile.
// Without a server the JACK tests skip with the reason.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/midi/CJackMidiBackend.h"
#include "platform/midi/Midi.h"
#include "tests/support/JackServer.h"

class JackTestEnvironment : public ::testing::Environment {
public:
    enum Use { ServerOnly, WithBackend };
    explicit JackTestEnvironment(Use use = ServerOnly) : m_Use(use) {}

    void SetUp() override { SkipReason() = Start(m_Use); }
    void TearDown() override
    {
        if (m_Use == WithBackend)
            MidiSetBackend(nullptr);
        Server().Stop();
    }

    // Starts the server (again); the reason when it or the back-end cannot, else empty.
    static std::string Start(Use use)
    {
        std::string reason = Server().Start();
        if (!reason.empty() || use == ServerOnly)
            return reason;
        std::string why;
        if (auto backend = CreateJackMidiBackend(&why)) {
            MidiSetBackend(std::move(backend));
            return "";
        }
        Server().Stop();
        return "the JACK back-end cannot reach the server: " + why;
    }
    static JackDummyServer& Server()
    {
        static JackDummyServer server;
        return server;
    }
    // Empty while the server runs.
    static std::string& SkipReason()
    {
        static std::string reason;
        return reason;
    }

private:
    Use m_Use;
};

// In a test or a fixture's SetUp: ends it as skipped while no server runs.
#define SKIP_WITHOUT_JACK()                                                                                            \
    if (!JackTestEnvironment::SkipReason().empty())                                                                    \
    GTEST_SKIP() << "JACK tests skipped: " << JackTestEnvironment::SkipReason()
