// The worlds of the arranger tests.
//
// ArrangerModelTest: the fake application with stand-in MIDI threads; an arranger set up per model
// as start-up leaves it (threads first, then the model), its part tables in the input stand-in.
//
// ArrangerWireTest: the real MIDI threads on the virtual back-end with the simulated QL arranger on
// the device of the model's name, the ports open; what the arranger sends is read from the peer's
// trace and memory.
//
// Both shorten the sends' pauses: they are counted (PausedMilliseconds), not waited for.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/Instruments.h"
#include "app/midi/AppMidi.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/app/arranger/FakeArrangerApplication.h"
#include "tests/app/instruments/StandInThreads.h"
#include "tests/peers/CQLArrangerPeer.h"
#include "tests/support/TestWorld.h"

using Bytes = std::vector<BYTE>;

// The pauses the sends asked for since the last reset, in ms; they pass at once.
class PauseCounter {
public:
    PauseCounter() { m_Previous = SetInstrumentPause(&Count); Reset(); }
    ~PauseCounter() { SetInstrumentPause(m_Previous); }
    static void Reset() { Total().store(0); Calls().store(0); }
    static unsigned long long Milliseconds() { return Total().load(); }
    static unsigned long long Count() { return Calls().load(); }

private:
    static void Count(DWORD milliseconds)
    {
        Total().fetch_add(milliseconds);
        Calls().fetch_add(1);
    }
    static std::atomic<unsigned long long>& Total()
    {
        static std::atomic<unsigned long long> total{0};
        return total;
    }
    static std::atomic<unsigned long long>& Calls()
    {
        static std::atomic<unsigned long long> calls{0};
        return calls;
    }
    InstrumentPauseFunction m_Previous;
};

// The model name of an arranger id.
inline const char* ModelName(int type)
{
    return type == INSTRUMENT_QL_3 ? "QL-3" : type == INSTRUMENT_QL_6 ? "QL-6" : "QL-4m";
}

class ArrangerModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The arranger as start-up leaves it: stand-in threads started, then InitModel.
    void MakeModel(CInstrumentQL& ql, int type = INSTRUMENT_QL_4M);
    // The long and short messages the output stand-in got, in order.
    std::vector<Bytes> Sent() const;

    FakeArrangerApplication m_App;
    StandInPair m_Threads;
    ScriptedMessageBoxes m_Boxes;
    LogCapture m_Log;
    PauseCounter m_Pauses;
};

class ArrangerWireTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The arranger of a model with its peer on the device of the model's name, ports open.
    void Prepare(int type = INSTRUMENT_QL_4M);
    // The arranger of a model on these devices (its peer is the test's), ports open.
    void PrepareOn(int type, const std::string& inDevice, const std::string& outDevice);
    // Waits for the arranger's jobs and until the output thread has sent what it was handed.
    void Flush();
    // What the peer received since the last ClearTrace.
    std::vector<Bytes> Received() const { return m_Peer->Received(); }
    // The received SysEx messages whose bytes after F0 begin with these bytes (after the device id:
    // e.g. {0x42, 0x12, 0x40} for GS data sets to block 40).
    std::vector<Bytes> ReceivedWith(const Bytes& prefix) const;
    // Nothing wrong on the wire and in the ring: no checksum error, nothing refused, nothing lost.
    void ExpectCleanWire() const;

    TestWorld m_World;
    FakeArrangerApplication m_App;
    CInstrumentQL m_QL;
    std::shared_ptr<CQLArrangerPeer> m_Peer;
    PauseCounter m_Pauses;
    int m_Type = INSTRUMENT_QL_4M;
    bool m_Prepared = false;
    DWORD m_SavedPortBound = 0;
};
