// A controller's SysEx through internal THRU to the simulated QL-4m in the started program, on the
// virtual back-end (its input parser is the one the ALSA back-end uses too): a bulk dump of several
// KB arrives whole and is listed once on the controller's monitor tab and once as sent on the
// QL-4m's; in a stream at ten times MIDI speed, malformed SysEx are not passed on and no well-formed
// message beside them is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/shared/CommandIds.h"
#include "app/shared/OperationMode.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/ControllerThru.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

// The controller's THRU target is the QL-4m; its monitor tab lists what it receives.
class ControllerThruSysEx : public ArrangerWithKeysTest<CCantaraPeer> {
protected:
    int StartMode() const override { return OPERATION_MODE_STYLES_THRU; }
    void SetUp() override
    {
        ArrangerWithKeysTest<CCantaraPeer>::SetUp();
        if (HasFatalFailure())
            return;
        // "Monitor MIDI OUT" on the QL-4m's tab, "Monitor MIDI IN" on the controller's.
        m_QLTab = ShowMonitorTab(Frame(), INSTRUMENT_QL_4M);
        ASSERT_NE(m_QLTab, nullptr);
        if (!m_QLTab->m_pMonitorState->monitorOut.load())
            Command(ID_MONITOR_MIDI_OUT);
        ASSERT_TRUE(m_QLTab->m_pMonitorState->monitorOut.load());
        m_Tab = ShowMonitorTab(Frame(), kKeysController);
        ASSERT_NE(m_Tab, nullptr);
        if (!m_Tab->m_pMonitorState->monitorIn.load())
            Command(ID_MONITOR_MIDI_IN);
        ASSERT_TRUE(m_Tab->m_pMonitorState->monitorIn.load());
        m_QL.ClearTrace();
    }
    // How often a tab lists the message in a direction (0 received, 1 sent).
    static size_t ListedTimes(COutputTab* tab, int direction, const ThruBytes& message)
    {
        const std::vector<ThruBytes> listed = Listed(tab, direction);
        return static_cast<size_t>(std::count(listed.begin(), listed.end(), message));
    }
    size_t ListedTimes(const ThruBytes& message) const { return ListedTimes(m_Tab, 0, message); }

    COutputTab* m_Tab = nullptr;
    COutputTab* m_QLTab = nullptr;
};

} // namespace

TEST_F(ControllerThruSysEx, ABulkDumpArrivesWholeAndIsListedOnce)
{
    for (size_t length : {size_t{257}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const ThruBytes dump = BulkDump(length, static_cast<int>(length));
        const size_t sentBefore = Listed(m_QLTab, 1).size();
        ASSERT_TRUE(m_Keys.Send(dump));
        EXPECT_TRUE(SettleUntil([&] { return ListedTimes(dump) == 1; }, 10000))
            << ListedTimes(dump) << " rows of it, " << Listed(m_Tab, 0).size() << " rows listed";
        ASSERT_TRUE(SettleUntil([&] { return !OfTheStream(m_QL.Received()).empty(); }, 10000));
        EXPECT_EQ(OfTheStream(m_QL.Received()), std::vector<ThruBytes>{dump});
        EXPECT_EQ(m_QL.Malformed(), 0u);
        // Sent to the QL-4m: one message on its tab, and none of its pieces (a piece begins with
        // its F0 or with a data byte).
        EXPECT_TRUE(SettleUntil([&] { return ListedTimes(m_QLTab, 1, dump) == 1; }, 10000));
        const std::vector<ThruBytes> since = ListedSince(m_QLTab, 1, sentBefore);
        EXPECT_EQ(PiecesListed(since, {dump}), 0u) << since.size() << " messages listed as sent";
        m_QL.ClearTrace();
    }
}

TEST_F(ControllerThruSysEx, MalformedSysExAreNotPassedOnAndNothingBesideThemIsLost)
{
    const ThruStream stream = MixedSysExStream(150);
    // A burst each 10 ms, by the clock.
    const auto start = std::chrono::steady_clock::now();
    for (size_t b = 0; b < stream.bursts.size(); ++b) {
        while (std::chrono::steady_clock::now() < start + std::chrono::milliseconds(10 * b))
            Settle();
        ASSERT_TRUE(m_Keys.Send(stream.bursts[b]));
    }
    EXPECT_TRUE(SettleUntil([&] { return OfTheStream(m_QL.Received()).size() >= stream.passed.size(); }, 30000))
        << OfTheStream(m_QL.Received()).size() << " of " << stream.passed.size();
    EXPECT_EQ(OfTheStream(m_QL.Received()), stream.passed);
    EXPECT_EQ(m_QL.Malformed(), 0u);
}
