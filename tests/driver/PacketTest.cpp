// USB-MIDI packets: the encoder's byte-stream cases, decoding, round trips, ring room and readers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "driver/control/ControlDevice.h"
#include "driver/midi/CPacketEncoder.h"
#include "driver/usb/CBulkEngine.h"
#include "platform/kernel/Pool.h"

using namespace tqmx;

namespace {

// Collects packets in order and never reports a lack of room, so the encoder is tested apart from
// the ring and its limits.
class VectorSink final : public CPacketSink {
public:
    void PutPacket(ULONG packet) override { packets.push_back(packet); }
    bool HasRoom() override { return true; }
    bool HasRoomFor(ULONG) override { return true; }
    std::vector<ULONG> packets;
};

// Puts the header in the lowest byte, so that on a little-endian machine the packet lies in memory
// in wire order: P(0x09, 0x90, 0x3C, 0x40) is 0x403C9009, stored as 09 90 3C 40.
ULONG P(UCHAR header, UCHAR b1, UCHAR b2, UCHAR b3)
{
    return static_cast<ULONG>(header) | static_cast<ULONG>(b1) << 8 | static_cast<ULONG>(b2) << 16 |
           static_cast<ULONG>(b3) << 24;
}

// Encodes one whole stream from an empty state. The state it ends in is dropped, so a message left
// incomplete shows up as a missing packet.
std::vector<ULONG> Encode(const std::vector<UCHAR>& bytes, UCHAR cable = 0)
{
    VectorSink sink;
    CPacketEncoder encoder(&sink, cable);
    const UCHAR* cursor = bytes.data();
    ULONG remaining = static_cast<ULONG>(bytes.size());
    encoder.PutBytes(0, &cursor, &remaining);
    return sink.packets;
}

// Joins the bytes of all packets. A packet the decoder rejects gives a length of 0 and adds
// nothing.
std::vector<UCHAR> Decode(const std::vector<ULONG>& packets)
{
    std::vector<UCHAR> bytes;
    for (ULONG p : packets) {
        UCHAR out[3];
        ULONG n = DecodePacket(p, out);
        bytes.insert(bytes.end(), out, out + n);
    }
    return bytes;
}

// An OUT engine without a device: its ring and lock serve the encoder's sink.
std::unique_ptr<CBulkOut> RingWithFree(ULONG free)
{
    auto engine = std::make_unique<CBulkOut>();
    // Each Put takes one place, so the loop stops exactly at the wanted room. The filler is one
    // fixed value, so a later read can tell it from what a test wrote.
    while (engine->Ring.Free() > free)
        engine->Ring.Put(0x0F00F80F);
    return engine;
}

} // namespace

// The last SysEx packet has code 5, 6 or 7 for one, two or three bytes left, as in F0 41 10 F7,
// which gives a full packet and then F7 alone. A status byte inside a SysEx gets an F7 put in
// before it. A real-time byte goes out ahead of the message it interrupts, and data without a
// valid status disappears.
TEST(PacketEncoder, ByteStreamCases)
{
    const struct {
        std::vector<UCHAR> bytes;
        std::vector<ULONG> packets;
    } cases[] = {
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {P(0x04, 0xF0, 0x7E, 0x7F), P(0x07, 0x09, 0x01, 0xF7)}},
        {{0xF0, 0xF7}, {P(0x06, 0xF0, 0xF7, 0)}},
        {{0xF0, 0x41, 0xF7}, {P(0x07, 0xF0, 0x41, 0xF7)}},
        {{0xF0, 0x41, 0x10, 0xF7}, {P(0x04, 0xF0, 0x41, 0x10), P(0x05, 0xF7, 0, 0)}},
        {{0xF0, 0x41, 0x10, 0x90, 0x3C, 0x40}, {P(0x04, 0xF0, 0x41, 0x10), P(0x05, 0xF7, 0, 0), P(0x09, 0x90, 0x3C, 0x40)}},
        {{0x90, 0x3C, 0x40, 0x3E, 0x40}, {P(0x09, 0x90, 0x3C, 0x40), P(0x09, 0x90, 0x3E, 0x40)}},
        {{0xC0, 0x05, 0x06}, {P(0x0C, 0xC0, 0x05, 0), P(0x0C, 0xC0, 0x06, 0)}},
        {{0x90, 0x3C, 0xF8, 0x40}, {P(0x0F, 0xF8, 0, 0), P(0x09, 0x90, 0x3C, 0x40)}},
        {{0xF4, 0x3C, 0x40}, {}},
        {{0x3C, 0x40}, {}},
        {{0xF2, 0x10, 0x20, 0x30}, {P(0x03, 0xF2, 0x10, 0x20)}},
        {{0xF1, 0x10, 0x11}, {P(0x02, 0xF1, 0x10, 0)}},
        {{0xF6}, {P(0x05, 0xF6, 0, 0)}},
        {{0xF7, 0xB0, 0x07, 0x64}, {P(0x0B, 0xB0, 0x07, 0x64)}},
        {{0xE3, 0x00, 0x40, 0xD1, 0x7F}, {P(0x0E, 0xE3, 0x00, 0x40), P(0x0D, 0xD1, 0x7F, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(Encode(c.bytes), c.packets);
    }
}

// Feeds one state through seven calls of which four produce a packet. The message has its first
// byte lowest, so 0x403C90 is 90 3C 40, and cable 1 shows as the upper half of each header.
TEST(PacketEncoder, ShortMessagesAndRunningStatus)
{
    VectorSink sink;
    CPacketEncoder encoder(&sink, 1);
    ENCODER_STATE state = encoder.PutShortMessage(0, 0x403C90);
    state = encoder.PutShortMessage(state, 0x403E);   // running status
    state = encoder.PutShortMessage(state, 0x80BC90); // data byte with bit 7: nothing, status cleared
    EXPECT_EQ(EncoderStatus(state), 0);
    // Had the bad data byte before not cleared the status, this would come out as another note.
    state = encoder.PutShortMessage(state, 0x4040);   // no status: nothing
    state = encoder.PutShortMessage(state, 0xF8);
    state = encoder.PutShortMessage(state, 0xF0);     // SysEx opened
    // A lone F0 is only remembered; no packet goes out until there are three bytes or the SysEx
    // ends.
    EXPECT_EQ(EncoderStatus(state), 0xF0);
    state = encoder.PutShortMessage(state, 0x0141);   // running status inside SysEx: closed, opened anew
    EXPECT_EQ(EncoderStatus(state), 0xF0);
    // The last packet is the first SysEx being closed: F0 and the added F7, two bytes, so code 6.
    // The SysEx opened after it is still pending and does not appear.
    EXPECT_EQ(sink.packets, (std::vector<ULONG>{P(0x19, 0x90, 0x3C, 0x40), P(0x19, 0x90, 0x3E, 0x40),
                                                P(0x1F, 0xF8, 0, 0), P(0x16, 0xF0, 0xF7, 0)}));
}

// A reset sends two controllers on each of the 16 channels, 32 packets in all, and forgets
// whatever was being encoded.
TEST(PacketEncoder, ResetPortOnCable2SendsSustainOffAndAllNotesOff)
{
    VectorSink sink;
    CPacketEncoder encoder(&sink, 2);
    // Starts from a state that is not empty, so the zeros checked at the end prove that the reset
    // cleared it.
    ENCODER_STATE state = encoder.ResetPort(0x903C0190ull);
    ASSERT_EQ(sink.packets.size(), 32u);
    for (ULONG i = 0; i < 32; ++i) {
        EXPECT_EQ(sink.packets[i] & 0xFF, 0x2Bu);
        // Packets come in pairs per channel, sustain off before all notes off. Packet 5 is
        // therefore channel 2 with controller 123.
        EXPECT_EQ((sink.packets[i] >> 8) & 0xFF, 0xB0u | (i / 2));
        EXPECT_EQ((sink.packets[i] >> 16) & 0xFF, i % 2 ? 123u : 64u);
    }
    EXPECT_EQ(EncoderStatus(state), 0);
    EXPECT_EQ(EncoderPendingCount(state), 0);
    EXPECT_EQ(EncoderBlocked(state), 0u);
}

// The code index in the low half of the header fixes which status bytes and how many data bytes
// are allowed; a mismatch gives no bytes at all, not a part of them. Code 4 passes its three bytes
// unchecked. The cable in the high half plays no part, so 0x3B decodes like 0x0B.
TEST(PacketDecoder, AcceptsOnlyWhatFitsTheCodeIndex)
{
    const struct {
        ULONG packet;
        std::vector<UCHAR> bytes;
    } cases[] = {
        {P(0x09, 0x80, 0x3C, 0x40), {}},
        {P(0x0F, 0x3C, 0, 0), {}},
        {P(0x05, 0xF6, 0, 0), {0xF6}},
        {P(0x0F, 0xF6, 0, 0), {0xF6}},
        {P(0x00, 0x90, 0x3C, 0x40), {}},
        {P(0x01, 0x90, 0x3C, 0x40), {}},
        {P(0x02, 0xF1, 0x20, 0), {0xF1, 0x20}},
        {P(0x02, 0xF2, 0x20, 0), {}},
        {P(0x03, 0xF2, 0x20, 0x80), {}},
        {P(0x04, 0x80, 0x81, 0x82), {0x80, 0x81, 0x82}},
        {P(0x0C, 0xC5, 0x80, 0), {}},
        {P(0x3B, 0xB0, 0x07, 0x64), {0xB0, 0x07, 0x64}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode({c.packet}), c.bytes) << std::hex << c.packet;
}

// The streams spell out every status byte, since running status would not come back the same: C0
// 05 06 returns as C0 05 C0 06. They end SysEx messages with one, two and three bytes in the last
// packet.
TEST(PacketDecoder, EncodeThenDecodeGivesTheStreamBack)
{
    const std::vector<std::vector<UCHAR>> streams = {
        {0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00, 0xB3, 0x07, 0x7F, 0xC9, 0x10, 0xE0, 0x00, 0x40},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xF8, 0xFA, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6},
        {0xF0, 0xF7, 0xF0, 0x01, 0xF7, 0xF0, 0x01, 0x02, 0xF7, 0xD0, 0x33, 0xA1, 0x3C, 0x22},
    };
    for (const auto& s : streams)
        EXPECT_EQ(Decode(Encode(s)), s);
    // Every channel message with every status nibble and channel.
    std::vector<UCHAR> all;
    for (UCHAR status = 0x80; status < 0xF0; ++status) {
        all.push_back(status);
        all.push_back(0x12);
        // Statuses C0 to DF, program change and channel pressure, take one data byte; the others
        // in this range take two.
        if ((status & 0xE0) != 0xC0)
            all.push_back(0x34);
    }
    EXPECT_EQ(Decode(Encode(all)), all);
}

// Four places of the ring stay free: a packet is accepted with five free and refused with four.
// The test also tells a call that was cut short after some bytes from one that took nothing.
TEST(PacketRing, RoomAtFiveAndFourFreePackets)
{
    auto five = RingWithFree(5);
    CRingSink sink5(five.get());
    CPacketEncoder encoder5(&sink5, 0);
    // A note on waiting for its last data byte.
    ENCODER_STATE pending = 0x90 | 0x3C << 8 | 1u << 24;
    std::vector<UCHAR> last = {0x40, 0x41};
    const UCHAR* cursor = last.data();
    ULONG remaining = 2;
    // The 0x40 completes the note and uses the fifth place. The 0x41 would start a new note by
    // running status, but it finds only four places free.
    ENCODER_STATE state = encoder5.PutBytes(pending, &cursor, &remaining);
    EXPECT_EQ(remaining, 1u);  // the completing byte went, the next waits
    EXPECT_EQ(five->Ring.Free(), 4u);
    EXPECT_EQ(EncoderBlocked(state), ENCODER_CUT_SHORT);

    auto four = RingWithFree(4);
    CRingSink sink4(four.get());
    CPacketEncoder encoder4(&sink4, 0);
    std::vector<UCHAR> note = {0x90, 0x3C, 0x40};
    cursor = note.data();
    remaining = 3;
    state = encoder4.PutBytes(0, &cursor, &remaining);
    EXPECT_EQ(remaining, 3u);
    // A refused call must not move the cursor, so the caller can repeat it with the same
    // arguments.
    EXPECT_EQ(cursor, note.data());
    EXPECT_EQ(EncoderBlocked(state), ENCODER_REFUSED);
    // A resumed call without room keeps its state as it was; a short message is refused.
    EXPECT_EQ(encoder4.PutBytes(0x2ull << 32, &cursor, &remaining), 0x2ull << 32);
    // The state comes back as given, status 0x90, with the refusal marked in bit 32. Running
    // status therefore survives until the message is tried again.
    EXPECT_EQ(encoder4.PutShortMessage(0x90, 0x403C90), 0x90 | 1ull << 32);
}

// Closing the SysEx takes one packet and the new message another, so six free places are needed to
// leave four. With five, neither may go out: a SysEx closed alone would lose the place of the
// message that closed it.
TEST(PacketRing, AMessageThatClosesASysExNeedsRoomForBothPackets)
{
    // An open SysEx with F0 and 41 pending, not yet sent because a packet needs three bytes.
    const ENCODER_STATE insideSysEx = 0xF0 | 0x41 << 8 | 1u << 24;
    for (ULONG free : {5u, 6u}) {
        SCOPED_TRACE(free);
        auto engine = RingWithFree(free);
        CRingSink sink(engine.get());
        CPacketEncoder encoder(&sink, 0);
        ENCODER_STATE state = encoder.PutShortMessage(insideSysEx, 0x403C90);
        std::vector<UCHAR> bytes = {0xF6};
        const UCHAR* cursor = bytes.data();
        ULONG remaining = 1;
        // A second ring with the same room, so that the short message written to the first does
        // not affect the byte-wise case.
        auto other = RingWithFree(free);
        CRingSink otherSink(other.get());
        CPacketEncoder byByte(&otherSink, 0);
        ENCODER_STATE byteState = byByte.PutBytes(insideSysEx, &cursor, &remaining);
        if (free == 5) {
            EXPECT_EQ(EncoderBlocked(state), ENCODER_REFUSED);
            EXPECT_EQ(engine->Ring.Free(), 5u);
            EXPECT_EQ(remaining, 1u);
            EXPECT_EQ(other->Ring.Free(), 5u);
            // The SysEx is still open, so the F6 can be offered again later with the same result
            // as a first try.
            EXPECT_EQ(EncoderStatus(byteState), 0xF0);
        } else {
            EXPECT_EQ(EncoderBlocked(state), 0u);
            EXPECT_EQ(engine->Ring.Free(), 4u);
            EXPECT_EQ(remaining, 0u);
            EXPECT_EQ(other->Ring.Free(), 4u);
        }
    }
}

// A reset is all or nothing: 36 free places hold the 32 packets and leave four, while 35 would
// leave three. Half a reset would leave some channels with notes sounding.
TEST(PacketRing, AResetWithoutRoomForAll32PacketsSendsNothing)
{
    for (ULONG free : {35u, 36u}) {
        auto engine = RingWithFree(free);
        ULONG before = engine->Ring.Count();
        CRingSink sink(engine.get());
        CPacketEncoder encoder(&sink, 0);
        ENCODER_STATE state = encoder.ResetPort(0);
        if (free == 35) {
            EXPECT_EQ(EncoderBlocked(state), ENCODER_REFUSED);
            EXPECT_EQ(engine->Ring.Count(), before);
        } else {
            EXPECT_EQ(EncoderBlocked(state), 0u);
            EXPECT_EQ(engine->Ring.Count(), before + 32);
            EXPECT_EQ(engine->Ring.Free(), 4u);
        }
        // What was queued first is still there, in order.
        ULONG first = 0;
        // The ring is first in, first out, so the oldest packet is the filler in both cases.
        ASSERT_EQ(engine->Ring.Read(&first, 1), 1u);
        EXPECT_EQ(first, 0x0F00F80Fu);
    }
}

// An engine that was never started counts as stopped. The write reports success with a count of 0,
// so the caller has nothing to send again, and the two notes are not kept for a later start.
TEST(PacketRing, WritingWhileStoppedConsumesAndDiscards)
{
    auto engine = std::make_unique<CBulkOut>();
    ENCODER_STATE state = 0;
    std::vector<UCHAR> bytes = {0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00};
    const UCHAR* cursor = bytes.data();
    ULONG count = 6;
    EXPECT_TRUE(WritePortBytes(engine.get(), 0, &cursor, &count, &state));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(engine->Ring.IsEmpty());
}

// Readers of the IN port.
class ReaderTest : public ::testing::Test {
protected:
    // The fixture owns the rings and the list only links them, so rings a test has removed and
    // rings still listed are each freed once here. The pool must then be back at its starting
    // count.
    void TearDown() override
    {
        for (CByteRing* r : m_Rings)
            CByteRing::Free(r);
        EXPECT_EQ(KmPoolBlocks(), m_Blocks);
    }
    // Makes a reader and links it at the end of the list under the port's lock. Enabled is set
    // before the ring becomes visible there.
    CByteRing* NewReader(bool enabled = true)
    {
        CByteRing* ring = CByteRing::Allocate();
        ring->Enabled = enabled ? 1 : 0;
        m_Rings.push_back(ring);
        CSpinLockGuard guard(&m_In.Lock);
        m_In.List.Append(ring);
        return ring;
    }
    // Empties the ring, so a second call returns only what came in between.
    static std::vector<UCHAR> Take(CByteRing* ring)
    {
        std::vector<UCHAR> bytes;
        UCHAR b;
        while (ring->Get(&b))
            bytes.push_back(b);
        return bytes;
    }
    // Hands over a whole buffer as a finished transfer would, holding the lock while the list of
    // readers is walked.
    void Dispatch(const std::vector<UCHAR>& buffer)
    {
        CSpinLockGuard guard(&m_In.Lock);
        m_In.DispatchPackets(buffer.data(), static_cast<ULONG>(buffer.size()));
    }
    // Declared ahead of the engine and so initialised first: the count is taken before any other
    // member of the fixture can allocate.
    ULONG m_Blocks = KmPoolBlocks();
    CBulkIn m_In;
    std::vector<CByteRing*> m_Rings;
};

// One buffer of 19 bytes mixes four whole packets with a three-byte tail. Only the packet for
// cable 0 with a usable code reaches the readers, and each enabled reader gets its own copy.
TEST_F(ReaderTest, PacketsByCableAndCodeIndex)
{
    CByteRing* a = NewReader();
    CByteRing* b = NewReader();
    CByteRing* off = NewReader(false);
    Dispatch({0x39, 0x90, 0x3C, 0x40,   // cable 3: dropped
              0x00, 0x90, 0x3C, 0x40,   // CIN 0: skipped
              0x11, 0x90, 0x3C, 0x40,   // CIN 1 on cable 1: skipped before the cable
              0x09, 0x90, 0x3C, 0x40,   // delivered
              0x0B, 0xB0, 0x07});       // a piece of a packet: ignored
    EXPECT_EQ(Take(a), (std::vector<UCHAR>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(Take(b), (std::vector<UCHAR>{0x90, 0x3C, 0x40}));
    // Being in the list is not enough; a reader that is not enabled receives nothing.
    EXPECT_TRUE(Take(off).empty());
}

// A message goes into a reader's ring whole or not at all, and one full reader does not hold back
// the others.
TEST_F(ReaderTest, ANearlyFullReaderMissesWhatItCannotHoldWholeAndIsNeverCorrupted)
{
    CByteRing* full = NewReader();
    CByteRing* roomy = NewReader();
    // Fill all but two places with a known pattern.
    std::vector<UCHAR> pattern;
    while (full->Free() > 2) {
        // The values repeat from 0 to 0x7F, so an overwritten or shifted byte would show in the
        // comparison below.
        UCHAR b = static_cast<UCHAR>(pattern.size() % 0x80);
        ASSERT_TRUE(full->Put(b));
        pattern.push_back(b);
    }
    Dispatch({0x09, 0x90, 0x3C, 0x40});  // 3 bytes: missed by the nearly full ring
    EXPECT_EQ(full->Free(), 2u);
    Dispatch({0x0C, 0xC0, 0x05, 0x00});  // 2 bytes: fit exactly
    EXPECT_EQ(full->Free(), 0u);
    Dispatch({0x0F, 0xF8, 0x00, 0x00});  // full: missed
    std::vector<UCHAR> expected = pattern;
    // Of the three messages only the two-byte one fitted. The note needed three places, and the F8
    // found none.
    expected.insert(expected.end(), {0xC0, 0x05});
    EXPECT_EQ(Take(full), expected);
    // The other ring had room throughout and got all three messages in order.
    EXPECT_EQ(Take(roomy), (std::vector<UCHAR>{0x90, 0x3C, 0x40, 0xC0, 0x05, 0xF8}));
    // Emptied, it takes whole packets again across the wrap.
    Dispatch({0x09, 0x90, 0x3C, 0x40});
    EXPECT_EQ(Take(full), (std::vector<UCHAR>{0x90, 0x3C, 0x40}));
}

// A reader is found by its full 64-bit id together with its owner; neither alone is enough.
TEST_F(ReaderTest, RemovingReadersAndFindingThem)
{
    CByteRing* a = NewReader();
    CByteRing* b = NewReader();
    int owner = 0, other = 0;
    a->ClientId = 0x100000007ull;  // differs from b's only above the low 32 bits
    a->Owner = &owner;
    b->ClientId = 7;
    b->Owner = &owner;
    // Held to the end of the test. A spin lock cannot be taken twice by the same thread, so the
    // calls below must not take it themselves.
    CSpinLockGuard guard(&m_In.Lock);
    EXPECT_TRUE(m_In.List.FindReader(b));
    // Starts at 7, so the 0 checked after the call must have been written by it.
    ULONG result = 7;
    EXPECT_EQ(QueryReader(&m_In.List, 0x100000007ull, &owner, &result), STATUS_SUCCESS);
    EXPECT_EQ(result, 0u);
    // Reader a comes first in the list and has the same low 32 bits, so a comparison cut to 32
    // bits would return it instead of b.
    EXPECT_EQ(m_In.List.FindClient(7, &owner), b);
    // Another client's identity, or none, finds nothing.
    EXPECT_EQ(QueryReader(&m_In.List, 7, &other, &result), STATUS_INVALID_HANDLE);
    EXPECT_EQ(m_In.List.FindClient(0, &owner), nullptr);
    EXPECT_EQ(m_In.List.Remove(a), a);
    // Removing a ring that is no longer linked returns null and leaves the list as it is. Removing
    // does not free the ring, which the teardown still does.
    EXPECT_EQ(m_In.List.Remove(a), nullptr);
    EXPECT_EQ(QueryReader(&m_In.List, 0x100000007ull, &owner, &result), STATUS_INVALID_HANDLE);
    // Reader a was the head, so its removal must move the head on to b.
    EXPECT_EQ(m_In.List.Head, b);
}
