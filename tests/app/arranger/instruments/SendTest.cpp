// Message sending: the checksum and header check, the roads of SendMessage to the output and input
// threads, the output ring, predefined messages, events handed to the input thread, the loop probe.
#include <thread>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "platform/midi/MidiTypes.h"
#include "suite/CEventMIDI.h"
#include "tests/app/instruments/InstrumentTestSupport.h"

namespace {

// Builds a message whose Length is the number of bytes given. The list is taken by value because
// its data pointer is handed on as non-const.
MIDI_MESSAGE Message(std::vector<BYTE> bytes)
{
    MIDI_MESSAGE message;
    MidiMessageSet(&message, bytes.data(), static_cast<int>(bytes.size()));
    return message;
}

// Waits until everything posted to both stand-ins before has been handled: a marker through each.
void Sync(CInstrument& instrument, StandInPair& threads)
{
    // Both counts are taken before the markers are posted. Counted afterwards, a marker already
    // handled would be included and the wait would be for one that never comes. A failed ASSERT
    // leaves just this helper, not the test that called it.
    size_t out = threads.outLog->Posts(TM_OUT_PANE_ECHO_OFF).size();
    size_t in = threads.inLog->Posts(TM_IN_MONITOR_OFF).size();
    instrument.PostToOutput(TM_OUT_PANE_ECHO_OFF, 0, 0);
    instrument.PostToInput(TM_IN_MONITOR_OFF, 0, 0);
    ASSERT_TRUE(threads.outLog->WaitFor(out + 1, TM_OUT_PANE_ECHO_OFF));
    ASSERT_TRUE(threads.inLog->WaitFor(in + 1, TM_IN_MONITOR_OFF));
}

// Drops the posts of one message kind and keeps the others in order, so the markers that Sync adds
// don't count as traffic of the case.
std::vector<StandInPost> Without(std::vector<StandInPost> posts, UINT marker)
{
    std::vector<StandInPost> kept;
    for (StandInPost& post : posts)
        if (post.message != marker)
            kept.push_back(std::move(post));
    return kept;
}

std::vector<BYTE> Bytes(const MIDI_MESSAGE& message)
{
    return std::vector<BYTE>(message.Data, message.Data + message.Length);
}

} // namespace

TEST(Checksum, TheMakersChecksumOfTheAddressAndDataBytes)
{
    // From index 5 the bytes 6E and 01 add up to 6F, and 80 - 6F gives 11. The last byte before F7
    // is the place of the checksum and holds 00 here.
    MIDI_MESSAGE rq1 = Message({0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7});
    EXPECT_EQ(0x11, ComputeZorvanChecksum(&rq1, 5));
    // 40 + 40 is a whole multiple of 80, so the difference has to wrap to 0. A result of 80 would
    // not be a valid MIDI data byte.
    MIDI_MESSAGE whole = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x40, 0x00, 0xF7});  // sum 0x80
    EXPECT_EQ(0, ComputeZorvanChecksum(&whole, 5));
    // A start of 0, a negative one or one past the 13 bytes gives 0 instead of reading outside the
    // message.
    EXPECT_EQ(0, ComputeZorvanChecksum(&rq1, 0));
    EXPECT_EQ(0, ComputeZorvanChecksum(&rq1, -1));
    EXPECT_EQ(0, ComputeZorvanChecksum(&rq1, 14));  // shorter than the start

    struct Case {
        std::vector<BYTE> bytes;
        int expected;
    };
    // The start of the sum moves with the length of the model number: one byte puts the command at
    // index 4 and the sum at 5, two bytes at 5 and 6, three bytes at 6 and 7. In the second row 18
    // + 20 + 06 = 3E, and 80 - 3E = 42. The error rows show the order of the checks: F0 first,
    // then maker and device, then model and command. So F0 41 alone counts as another maker, while
    // F0 41 10 42, which lacks its command, is an unknown format.
    const Case cases[] = {
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7}, 0x11},  // model 42: from 5
        {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x06, 0x00, 0x00, 0x00, 0x00, 0xF7}, 0x42},
        {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x08, 0x11, 0x01, 0x02, 0x00, 0xF7}, 0x7D},  // any 00 00 xx: from 7
        {{0xF0, 0x41, 0x10, 0x00, 0x5C, 0x12, 0x10, 0x20, 0x00, 0xF7}, 0x50},        // 00 5C: from 6
        {{0xF0, 0x41, 0x10, 0x42, 0x13, 0x00, 0x00, 0xF7}, CHECKSUM_UNKNOWN_FORMAT},  // command 13
        {{0xF0, 0x41, 0x10, 0x00, 0x5C, 0x13, 0x00, 0xF7}, CHECKSUM_UNKNOWN_FORMAT},
        {{0xF0, 0x41, 0x10, 0x45, 0x12, 0x00, 0xF7}, CHECKSUM_UNKNOWN_FORMAT},        // unknown model
        {{0xF0, 0x41, 0x10, 0x00, 0x01, 0x12, 0xF7}, CHECKSUM_UNKNOWN_FORMAT},
        {{0x90, 0x41, 0x10, 0x42, 0x12, 0xF7}, CHECKSUM_NO_SYSEX},
        {{0xF0, 0x43, 0x10, 0x42, 0x12, 0xF7}, CHECKSUM_OTHER_MAKER},
        {{0xF0, 0x41, 0x11, 0x42, 0x12, 0xF7}, CHECKSUM_OTHER_MAKER},
        {{0xF0, 0x41}, CHECKSUM_OTHER_MAKER},
        {{0xF0, 0x41, 0x10, 0x42}, CHECKSUM_UNKNOWN_FORMAT},
        {{}, CHECKSUM_NO_SYSEX},
    };
    for (const Case& c : cases) {
        MIDI_MESSAGE message = Message(c.bytes);
        EXPECT_EQ(c.expected, ComputeZorvanMessageChecksum(&message)) << c.bytes.size() << " bytes";
    }
}

TEST_F(InstrumentTest, SendMessageTakesTheRoadOfLengthRoutingKindAndFraming)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // Both framing messages already hold a fitting checksum: 7F + 01 makes 80, so 00, and 7F + 00
    // leaves 01. They are therefore expected on the wire exactly as stored.
    ql.m_FramingMessages[0] = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x01, 0x00, 0xF7});
    ql.m_FramingMessages[1] = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7});
    const std::vector<BYTE> rq1 = {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x00, 0xF7};
    std::vector<BYTE> rq1Sent = rq1;
    // With start 5 the checksum goes into the byte before F7, index 11 of 13. The expected bytes
    // differ from rq1 there and nowhere else.
    rq1Sent[11] = 0x11;

    enum Road { Out, In };
    struct Expected {
        Road road;
        UINT message;
        // For a long message the ring number is merged in by MessageRingWParam at the comparison,
        // since it depends on how many messages earlier cases sent.
        WPARAM wParam;      // without the ring number
        // The lParam of a long message is the address of its ring slot, so the table can't state
        // it.
        LPARAM lParam;      // short messages only
        std::vector<BYTE> bytes;  // long messages only
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int start, part, sub, kind, thru;
        bool partEnabled;
        BYTE framing;
        std::vector<Expected> expected;
    };
    // This flag is part of each post expected at the output thread and of none expected at the
    // input thread.
    const WPARAM made = OUT_MESSAGE_PROGRAM_MADE;
    // To the output, wParam starts with the length, and a short lParam has the status lowest: C3
    // 05 becomes 05C3. To the input, wParam is kind, part << 4 and sub-part << 16, with -1 stored
    // as FFF; lParam is program << 4 | channel, or channel << 24 | controller << 12 | value. The
    // input road needs a kind other than 0, a THRU target, and a part that is enabled and in
    // range, or -1. The 13 of "long routed" is its kind, not its length. Start -100 leaves the
    // checksum alone and adds the no-echo flag.
    const std::vector<Case> cases = {
        {"one byte", {0xFA}, 0, -1, -1, 0, 1, true, 0, {{Out, TM_OUT_SHORT_MESSAGE, 1 | made, 0xFA, {}}}},
        {"program change routed", {0xC3, 0x05}, 0, 3, 2, 4, 1, true, 0,
         {{In, TM_IN_PART_MESSAGE, 4 | 3 << 4 | 2 << 16, 0x05 << 4 | 3, {}}}},
        {"program change without THRU target", {0xC3, 0x05}, 0, 3, 2, 4, 0, true, 0,
         {{Out, TM_OUT_SHORT_MESSAGE, 2 | made, 0x05C3, {}}}},
        {"program change of kind 0", {0xC3, 0x05}, 0, 3, 2, 0, 1, true, 0,
         {{Out, TM_OUT_SHORT_MESSAGE, 2 | made, 0x05C3, {}}}},
        {"program change for a disabled part", {0xC3, 0x05}, 0, 3, 2, 4, 1, false, 0,
         {{Out, TM_OUT_SHORT_MESSAGE, 2 | made, 0x05C3, {}}}},
        {"control change routed", {0xB3, 0x07, 0x64}, 0, 3, -1, 5, 1, true, 0,
         {{In, TM_IN_PART_MESSAGE, 5 | 3 << 4 | 0xFFF << 16, 3 << 24 | 7 << 12 | 100, {}}}},
        {"control change without part", {0xB3, 0x07, 0x64}, 0, -1, -1, 5, 2, true, 0,
         {{In, TM_IN_PART_MESSAGE, 5 | 0xFFF << 4 | 0xFFF << 16, 3 << 24 | 7 << 12 | 100, {}}}},
        {"control change beyond the parts", {0xB3, 0x07, 0x64}, 0, 24, -1, 5, 1, true, 0,
         {{Out, TM_OUT_SHORT_MESSAGE, 3 | made, 0x6407B3, {}}}},
        {"note on", {0x93, 0x40, 0x7F}, 0, 3, -1, 5, 1, true, 0, {{Out, TM_OUT_SHORT_MESSAGE, 3 | made, 0x7F4093, {}}}},
        {"long with checksum", rq1, 5, -1, -1, 0, 0, true, 0, {{Out, TM_OUT_LONG_MESSAGE, 13 | made, 0, rq1Sent}}},
        {"long request", rq1, -100, -1, -1, 0, 0, true, 0,
         {{Out, TM_OUT_LONG_MESSAGE, 13 | OUT_MESSAGE_NO_ECHO | made, 0, rq1}}},
        {"long routed", rq1, 5, 3, 1, 13, 1, true, 0, {{In, TM_IN_PART_MESSAGE, 13 | 3 << 4 | 1 << 16, 0, rq1Sent}}},
        {"long of kind 0 with THRU target", rq1, 5, 3, 1, 0, 1, true, 0,
         {{Out, TM_OUT_LONG_MESSAGE, 13 | made, 0, rq1Sent}}},
        {"long framed", rq1, 5, -1, -1, 0, 0, true, 1,
         {{Out, TM_OUT_LONG_MESSAGE, 11 | made, 0, Bytes(ql.m_FramingMessages[0])},
          {Out, TM_OUT_LONG_MESSAGE, 13 | made, 0, rq1Sent},
          {Out, TM_OUT_LONG_MESSAGE, 11 | made, 0, Bytes(ql.m_FramingMessages[1])}}},
        {"long framed and routed", rq1, 5, 3, 1, 14, 1, true, 1,
         {{In, TM_IN_PART_MESSAGE, 14 | 3 << 4 | 1 << 16, 0, rq1Sent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three conditions are set anew for each case, because the instrument is shared and a
        // value from the case before would change the road.
        Input(ql)->m_ThruPortCount.store(c.thru);
        ql.m_Parts[3]->SetEnabled(c.partEnabled);
        ql.m_Framing = c.framing;
        m_Threads.outLog->Clear();
        m_Threads.inLog->Clear();
        // The ring isn't reset between cases, so the expected numbers count on from the value read
        // before sending.
        DWORD before = OutputRings[1].written.load();
        MIDI_MESSAGE message = Message(c.bytes);
        ql.SendMessage(&message, c.start, c.part, c.sub, c.kind);
        // Without the markers, a post that comes late or one too many could be missed by the
        // checks below.
        Sync(ql, m_Threads);
        auto out = Without(m_Threads.outLog->Posts(), TM_OUT_PANE_ECHO_OFF);
        auto in = Without(m_Threads.inLog->Posts(), TM_IN_MONITOR_OFF);
        // The two threads log independently, so order is checked within each road and not between
        // them.
        size_t outIndex = 0, inIndex = 0;
        DWORD number = before;
        for (const Expected& e : c.expected) {
            auto& posts = e.road == Out ? out : in;
            size_t& index = e.road == Out ? outIndex : inIndex;
            ASSERT_LT(index, posts.size());
            const StandInPost& post = posts[index++];
            EXPECT_EQ(e.message, post.message);
            if (e.bytes.empty()) {
                EXPECT_EQ(e.wParam, post.wParam);
                EXPECT_EQ(e.lParam, post.lParam);
            } else {
                // A long message takes its number and slot from the output ring on either road,
                // even when it is posted to the input thread.
                ++number;
                EXPECT_EQ(MessageRingWParam(e.wParam, number), post.wParam);
                EXPECT_EQ(reinterpret_cast<LPARAM>(MessageRingSlot(&OutputRings[1], number)), post.lParam);
                EXPECT_TRUE(post.slotRead);
                EXPECT_EQ(e.bytes, post.bytes);
            }
        }
        // Each post must have been matched, which catches a message sent twice or down both roads.
        EXPECT_EQ(outIndex, out.size());
        EXPECT_EQ(inIndex, in.size());
    }
    ql.m_Framing = 0;
}

TEST_F(InstrumentTest, The65thLongMessageReusesTheFirstSlot)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    for (int i = 1; i <= 65; ++i) {
        // The counter sits in byte 7, so each message can be recognised later by its content. 65
        // is still below 80 and thus a valid data byte.
        MIDI_MESSAGE message = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, static_cast<BYTE>(i), 0x00, 0xF7});
        ql.SendMessage(&message, 5, -1, -1, 0);
    }
    // All 65 must be logged before the list is indexed, since posts[64] would otherwise be out of
    // range.
    ASSERT_TRUE(m_Threads.outLog->WaitFor(65, TM_OUT_LONG_MESSAGE));
    auto posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    // With 64 slots, message 65 lands on the slot of message 1, while message 64 still has one of
    // its own.
    EXPECT_EQ(posts[0].lParam, posts[64].lParam);
    EXPECT_NE(posts[0].lParam, posts[63].lParam);
    // The number carried in wParam runs on to 65 and doesn't wrap with the slots.
    EXPECT_EQ(65u, MessageRingNumberOf(posts[64].wParam));
    for (int i = 0; i < 65; ++i) {
        EXPECT_TRUE(posts[static_cast<size_t>(i)].slotRead) << i;
        EXPECT_EQ(i + 1, posts[static_cast<size_t>(i)].bytes[7]) << i;
    }
    EXPECT_EQ(0u, OutputRings[1].lost.load());
}

TEST_F(InstrumentTest, AFullOutputRingMakesTheSenderWaitInsteadOfOverwriting)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    m_Threads.outBehaviour->stall.store(true);
    auto send = [&ql](int i) {
        MIDI_MESSAGE message = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, static_cast<BYTE>(i), 0x00, 0xF7});
        ql.SendMessage(&message, 5, -1, -1, 0);
    };
    // These 64 fit into the ring, so they can be sent from the test's own thread without blocking
    // it.
    for (int i = 1; i <= 64; ++i)
        send(i);
    // The blocking send needs its own thread: the test thread is the one that must later release
    // the stalled output.
    std::thread sender([&] { send(65); });
    // The 65th waits for the slot of the first, which the stalled thread has not taken.
    bool waiting = false;
    // Polls for at most about 10 seconds, 1000 times 10 ms, so a sender that never waits fails the
    // test instead of hanging it.
    for (int i = 0; i < 1000 && !waiting; ++i) {
        waiting = OutputRings[1].waiters.load() == 1;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // EXPECT and not ASSERT: leaving the test here would destroy a joinable std::thread, which
    // terminates the program.
    EXPECT_TRUE(waiting);
    // Release has to come before join, because the sender is waiting for the slot that the stalled
    // thread holds.
    m_Threads.outBehaviour->Release();
    sender.join();
    ASSERT_TRUE(m_Threads.outLog->WaitFor(65, TM_OUT_LONG_MESSAGE));
    auto posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    for (int i = 0; i < 65; ++i) {
        // ASSERT, because the next line indexes bytes, which may not be filled if the slot was not
        // read.
        ASSERT_TRUE(posts[static_cast<size_t>(i)].slotRead) << i;
        EXPECT_EQ(i + 1, posts[static_cast<size_t>(i)].bytes[7]) << i;
    }
    EXPECT_EQ(0u, OutputRings[1].lost.load());
}

TEST_F(InstrumentTest, ASlotNotTakenWithinTheBoundIsCountedLostOnce)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // The bound is shared by all instruments, so the old value is kept and put back after the
    // sends. 30 ms keeps the test short.
    DWORD previous = CInstrument::SetSlotWaitBound(30);
    m_Threads.outBehaviour->stall.store(true);
    // Here the 65th send can run on the test thread: it gives up waiting after the bound and goes
    // on.
    for (int i = 1; i <= 65; ++i) {
        MIDI_MESSAGE message = Message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, static_cast<BYTE>(i), 0x00, 0xF7});
        ql.SendMessage(&message, 5, -1, -1, 0);
    }
    CInstrument::SetSlotWaitBound(previous);
    // The first 64 sends found free slots, so just one wait ran out and was logged.
    EXPECT_EQ(1u, m_Log.CountContaining("was not taken within 30 ms"));
    m_Threads.outBehaviour->Release();
    ASSERT_TRUE(m_Threads.outLog->WaitFor(65, TM_OUT_LONG_MESSAGE));
    auto posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    // The post of message 1 is still delivered, but its number no longer matches the slot, which
    // now holds message 65.
    EXPECT_FALSE(posts[0].slotRead);  // overwritten by the 65th after the bound
    EXPECT_TRUE(posts[64].slotRead);
    EXPECT_EQ(1u, OutputRings[1].lost.load());
}

TEST_F(InstrumentTest, AMessageLongerThan200BytesIsRefused)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // 201 is the first length over the limit, and -1 checks that a negative length is not taken
    // for a short one.
    for (int length : {201, 1000, -1}) {
        MIDI_MESSAGE message;
        message.Length = length;
        ql.SendMessage(&message, 5, -1, -1, 0);
    }
    // An empty message is dropped silently: nothing is posted, and the log count below stays at
    // the three refused lengths.
    MIDI_MESSAGE empty;
    ql.SendMessage(&empty, 5, -1, -1, 0);
    Sync(ql, m_Threads);
    EXPECT_TRUE(Without(m_Threads.outLog->Posts(), TM_OUT_PANE_ECHO_OFF).empty());
    EXPECT_EQ(3u, m_Log.CountContaining("is not sent (at most 200)"));
    // Refused messages take no ring number, so they leave no gap for the output thread.
    EXPECT_EQ(0u, OutputRings[1].written.load());
    // 200 is the largest length that is sent. Just the size is compared, as start 5 makes
    // SendMessage write a checksum into the byte before F7.
    std::vector<BYTE> longest(200, 0x10);
    longest.front() = 0xF0;
    longest.back() = 0xF7;
    MIDI_MESSAGE message = Message(longest);
    ql.SendMessage(&message, 5, -1, -1, 0);
    ASSERT_TRUE(m_Threads.outLog->WaitFor(1, TM_OUT_LONG_MESSAGE));
    EXPECT_EQ(200u, m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE)[0].bytes.size());
}

TEST_F(InstrumentTest, NothingIsSentWithoutAnOutputThread)
{
    // The rings are assigned but no threads started, so a send has nowhere to post and must return
    // without waiting for a slot.
    CInstrument gm;
    gm.InitGeneralMidi(INSTRUMENT_GM);
    gm.AssignRings();
    MIDI_MESSAGE message = Message({0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7});
    gm.SendMessage(&message, 0, -1, -1, 0);
    EXPECT_FALSE(gm.SendPredefinedMessage(UNIVERSAL_IDENTITY_REQUEST));
    EXPECT_EQ(0u, InputRings[7].written.load());
}

TEST_F(InstrumentTest, PredefinedMessagesGoOutWithTheirChecksumRecomputed)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    // The result tells whether a message was sent: the two ids without a predefined message,
    // 10000006 and 0, give false and add no post.
    EXPECT_TRUE(ql.SendPredefinedMessage(REQUEST_CONNECTION_STATUS));
    EXPECT_TRUE(ql.SendPredefinedMessage(REQUEST_PERFORMANCE_LIST_NAME));
    EXPECT_TRUE(ql.SendPredefinedMessage(UNIVERSAL_IDENTITY_REQUEST));
    EXPECT_TRUE(ql.SendPredefinedMessage(0x08000004));
    EXPECT_FALSE(ql.SendPredefinedMessage(0x10000006));
    EXPECT_FALSE(ql.SendPredefinedMessage(0));
    ASSERT_TRUE(m_Threads.outLog->WaitFor(4, TM_OUT_LONG_MESSAGE));
    auto posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    // The stored 00 at index 11 goes out as 11, from 6E + 01 = 6F.
    EXPECT_EQ((std::vector<BYTE>{0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}),
              posts[0].bytes);
    EXPECT_EQ(0x11, posts[1].bytes[11]);  // stored as 00
    // Universal messages have no such checksum, so their bytes go out unchanged. The next one is
    // even sent without a closing F7, just as it is stored.
    EXPECT_EQ((std::vector<BYTE>{0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}), posts[2].bytes);
    EXPECT_EQ((std::vector<BYTE>{0xF0, 0x7F, 0x7F, 0x04, 0x01}), posts[3].bytes);
    EXPECT_STREQ("RQ1: Scale Tune", FindPredefinedMessage(REQUEST_SCALE_TUNE)->Name);
    EXPECT_EQ(1, FindPredefinedMessage(UNIVERSAL_GM2_SYSTEM_ON)->SystemFlag);

    // Adds two messages to the four before, hence the wait for six. The list is fetched again
    // because the earlier one is a copy.
    ql.RequestVersionInfo(&m_App);
    ASSERT_TRUE(m_Threads.outLog->WaitFor(6, TM_OUT_LONG_MESSAGE));
    posts = m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE);
    EXPECT_EQ(0x05, posts[4].bytes[8]);
    EXPECT_EQ(0x06, posts[5].bytes[3]);
}

TEST_F(InstrumentTest, SongEventsReachTheInputThreadOnTheGivenChannel)
{
    CInstrumentQL ql;
    MakeArranger(ql);
    struct Case {
        BYTE status, data1, data2;
        int channel;
        bool mute;
        LPARAM expected;  // 0: nothing handed over
        int channelAfter;
    };
    // The expected lParam is packed as status, data1 << 8 and data2 << 16, under a top byte of 0F.
    // Status 93 on channel 5 gives 95, where ORing would give 97. Muting holds back note on but
    // lets note off through, so a note already sounding can end. F8 has no channel and stays as it
    // is.
    const Case cases[] = {
        {0x93, 0x40, 0x64, 5, false, 0x0F644095, 5},   // the channel replaces the event's, not ORed in
        {0x9C, 0x40, 0x64, 3, false, 0x0F644093, 3},
        {0x93, 0x40, 0x64, 120, false, 0x0F644093, 3},  // 120: the event's own channel
        {0x93, 0x40, 0x64, 5, true, 0, 5},              // notes muted
        {0x83, 0x40, 0x00, 5, true, 0x0F004085, 5},
        {0xCA, 0x07, 0x00, 1, false, 0x0F0007C1, 1},
        {0xF8, 0x00, 0x00, 1, false, 0x0F0000F8, 1},
        {0x93, 0x40, 0x64, 16, false, 0, 16},           // no such channel
    };
    for (const Case& c : cases) {
        m_Threads.inLog->Clear();
        CEventMIDI event;
        event.SetStatus(c.status);
        event.SetData1(c.data1);
        event.SetData2(c.data2);
        // The channel is passed by pointer and can be written back: with 120 it comes back as 3,
        // the event's own channel. The copy keeps the table unchanged.
        int channel = c.channel;
        ql.InjectInputMessage(c.mute, &event, &channel);
        // The marker follows the event through the same thread, so an empty list afterwards proves
        // that nothing was handed over.
        Sync(ql, m_Threads);
        auto posts = m_Threads.inLog->Posts(MM_MIM_DATA);
        if (c.expected) {
            ASSERT_EQ(1u, posts.size()) << std::hex << int(c.status);
            EXPECT_EQ(c.expected, posts[0].lParam) << std::hex << int(c.status);
            EXPECT_EQ(0u, posts[0].wParam);
        } else {
            EXPECT_TRUE(posts.empty());
        }
        EXPECT_EQ(c.channelAfter, channel);
    }
    // A SysEx event is not handed over as MM_MIM_DATA, even with channel 120, which lets a channel
    // event through.
    CEventMIDI sysex;
    BYTE body[] = {0xF0, 0x7E, 0xF7};
    short length = 3;
    sysex.SetFromBytes(body, &length);
    int channel = 120;
    m_Threads.inLog->Clear();
    ql.InjectInputMessage(false, &sysex, &channel);
    Sync(ql, m_Threads);
    EXPECT_TRUE(m_Threads.inLog->Posts(MM_MIM_DATA).empty());
}

TEST_F(InstrumentTest, TheLoopProbeGoesOutOnlyAfterTheInputThreadAcknowledged)
{
    CInstrumentQL ql;
    MakeArranger(ql, INSTRUMENT_QL_3);
    ql.SendLoopProbe(1, &m_App);
    ASSERT_TRUE(m_Threads.outLog->WaitFor(1, TM_OUT_LONG_MESSAGE));
    EXPECT_EQ((std::vector<BYTE>{0xF0, 0x5F, 0x01, 0x02, 0xF7}), m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE)[0].bytes);
    // The counters are reset before the probe leaves. Otherwise the reset could wipe out what the
    // returning probe had counted.
    auto resets = m_Threads.inLog->Posts(TM_IN_RESET_COUNTERS);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(1, resets[0].lParam);

    m_Threads.inBehaviour->answerAcknowledge.store(false);
    ql.SendLoopProbe(3, &m_App);  // no answer within 1000 ms: no probe
    Sync(ql, m_Threads);
    // The log was not cleared, so the one message left is the probe of the first call.
    EXPECT_EQ(1u, m_Threads.outLog->Posts(TM_OUT_LONG_MESSAGE).size());
}
