// The simulated QL arranger: its memory and state under every message kind VEXA sends, the bytes
// of each reply, the performance list on the clock, the faults and the panel's reports. The
// program's own classifier, address map and name unpacking read what the peer sends.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/instruments/SysExAddressMaps.h"
#include "app/instruments/SysExClassifier.h"
#include "suite/NamePacking.h"
#include "tests/peers/CQLArrangerPeer.h"

namespace {

using Bytes = std::vector<BYTE>;
using std::chrono::milliseconds;

// What the peer sends, in order, from any thread.
class Wire {
public:
    // The returned function keeps a pointer to this Wire, so the Wire has to outlive the peer that
    // calls it. In the fixture it does: the peers are locals of the test body, while the Wire is a
    // member.
    std::function<bool(const BYTE*, size_t)> Sender()
    {
        return [this](const BYTE* data, size_t length) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Got.emplace_back(data, data + length);
            return true;
        };
    }
    std::vector<Bytes> Take()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Handing over the messages and emptying the list happen under one lock. A message that
        // arrives from the peer's own thread therefore lands either in this batch or in the next,
        // and a second Take() shows just what came after the first.
        return std::exchange(m_Got, {});
    }

private:
    std::mutex m_Lock;
    std::vector<Bytes> m_Got;
};

// VEXA's messages, built here from their documented layouts.
Bytes Arranger(BYTE type, std::vector<BYTE> d, BYTE command = kMakerDT1)
{
    // The data is brought to exactly twelve bytes: missing ones become zero and surplus ones are
    // cut. With the two zeros and 0x51 added below, fifteen bytes follow the type, and 0x51 lands
    // at index 23 of the whole message.
    d.resize(12, 0);
    Bytes body{0x00, 0x00, 0x6E, type};
    body.insert(body.end(), d.begin(), d.end());
    body.insert(body.end(), {0x00, 0x00, 0x51});
    return MakeMakerSysEx({0x10, 0x42}, command, body);
}
Bytes Request(BYTE type)
{
    // A request carries the type where the data set does, followed by two zeros. The reply may
    // have a different type: request 1 brings 0x13, request 5 brings 8 and request 7 brings 0x15.
    return MakeMakerSysEx({0x10, 0x42}, kMakerRQ1, {0x00, 0x00, 0x6E, type, 0x00, 0x00});
}
Bytes Gs(std::initializer_list<BYTE> addressAndData)
{
    // The first three bytes are the address, the rest are data for that address and the ones after
    // it.
    return MakeMakerSysEx({0x10, 0x42}, kMakerDT1, addressAndData);
}
Bytes Own(std::initializer_list<BYTE> addressAndData)
{
    // Messages under this model number have a four-byte address, one byte more than the GS ones.
    return MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, addressAndData);
}
// The tone change of a tone part (kind 271): 30 bytes.
Bytes ToneChange(BYTE code, BYTE msb, BYTE lsb, BYTE program)
{
    Bytes body{0x00, 0x00, 0x6E, 0x00, code, msb, lsb, program};
    // Eight bytes, ten zeros, 0x51 and four zeros make a body of 23. Five bytes in front and the
    // checksum and 0xF7 behind bring it to 30, with 0x51 at index 23 as in Arranger().
    body.resize(body.size() + 10, 0);
    body.push_back(0x51);
    body.resize(body.size() + 4, 0);
    return MakeMakerSysEx({0x10, 0x42}, kMakerDT1, body);
}

int Code(const Bytes& m)
{
    int code = -1;
    int part = -1;
    // The classifier is given the message without its leading 0xF0. For that reason the tests that
    // read places as the program does also step one byte past the start.
    SysExIdentify(m.data() + 1, static_cast<int>(m.size()) - 1, false, &code, &part);
    return code;
}

// The name as the program unpacks it: from m[23], n - 25 bytes.
std::string Unpacked(const Bytes& m)
{
    CString text;
    // Counted with the 0xF0, the packed name starts at index 24 and ends before the checksum and
    // 0xF7. The message must have at least 26 bytes, or the range would run backwards.
    Bytes packed(m.begin() + 24, m.end() - 2);
    DecryptName(&text, packed.data(), static_cast<int>(packed.size()), nullptr, 0);
    return std::string(static_cast<const char*>(text));
}

// The number is split into two seven-bit bytes: 998 travels as 7 and 102, since 7 * 128 + 102 =
// 998. Indexes here count the leading 0xF0.
int NameNumber(const Bytes& m) { return m[12] * 128 + m[13]; }

class QLPeerTest : public ::testing::Test {
protected:
    // The manual clock is in place before a test body makes its peer, so the gaps between names
    // pass when the test calls Advance() and not with real time.
    void SetUp() override { m_Clock.Install(); }

    std::unique_ptr<CQLArrangerPeer> MakePeer(QLPeerSettings settings = {})
    {
        auto peer = std::make_unique<CQLArrangerPeer>(settings);
        peer->SetSender(m_Wire.Sender());
        return peer;
    }
    static void Feed(CQLArrangerPeer& peer, const Bytes& bytes) { peer.Receive(bytes.data(), bytes.size()); }

    ManualClock m_Clock;
    Wire m_Wire;
};

} // namespace

TEST_F(QLPeerTest, EveryMessageKindWritesMemoryOrState)
{
    // One row is a list of messages fed in order and a check on the memory or state they leave. A
    // reading of -1 means that nothing was written there.
    struct Case {
        const char* what;
        std::vector<Bytes> sent;
        std::function<void(const CQLArrangerPeer&)> check;
    };
    // In block 0x40 the second address byte does not count parts in a straight line: 0x10 is part
    // 9, 0x11 is part 0 and 0x1A is part 10. In block 0x50 the parts start higher, so 0x14 is part
    // 16 there.
    const Case cases[] = {
        {"GS song part level", {Gs({0x40, 0x1A, 0x19, 0x64})},
         [](const CQLArrangerPeer& p) { EXPECT_EQ(0x64, p.PartByte(0x40, 10, 0x19)); }},
        {"GS drum part pan", {Gs({0x40, 0x10, 0x1C, 0x30})},
         [](const CQLArrangerPeer& p) { EXPECT_EQ(0x30, p.PartByte(0x40, 9, 0x1C)); }},
        {"GS tone part Rx channel", {Gs({0x50, 0x14, 0x02, 0x03})},
         [](const CQLArrangerPeer& p) {
             EXPECT_EQ(3, p.PartByte(0x50, 16, 0x02));
             // Byte 0x14 means part 3 in block 0x40. The blocks are kept apart, so writing the
             // tone part must leave that song part unwritten.
             EXPECT_EQ(-1, p.PartByte(0x40, 3, 0x02));
         }},
        {"GS master tune, four bytes", {Gs({0x40, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00})},
         [](const CQLArrangerPeer& p) {
             // Data bytes go to consecutive addresses. The four bytes 00 04 00 00 fill 0x00 to
             // 0x03, and 0x04 stays unwritten.
             EXPECT_EQ(0x04, p.GsByte(0x40, 0x00, 0x01));
             EXPECT_EQ(0x00, p.GsByte(0x40, 0x00, 0x03));
             EXPECT_EQ(-1, p.GsByte(0x40, 0x00, 0x04));
         }},
        {"sound data set of song part 3, style part 9 and tone part 16",
         {Gs({0x03, 0x00, 0x08, 0x19}), Gs({0x09, 0x00, 0x78, 0x00}), Gs({0x10, 0x04, 0x00, 0x05})},
         [](const CQLArrangerPeer& p) {
             // In these messages the first byte is the part, followed by LSB, MSB and program: 03
             // 00 08 19 gives part 3 the bank 8/0 and program 25.
             const QLToneSound part3 = p.PartSound(3);
             EXPECT_EQ((std::array<int, 3>{part3.msb, part3.lsb, part3.program}), (std::array<int, 3>{8, 0, 25}));
             EXPECT_EQ(p.PartSound(9).msb, 0x78);
             EXPECT_EQ(p.PartSound(16).lsb, 4);
             EXPECT_EQ(p.PartSound(16).program, 5);
             EXPECT_EQ(p.PartSound(4).program, -1);
             // A sound data set is kept as the part's sound and does not also appear as GS memory
             // at the same address.
             EXPECT_EQ(-1, p.GsByte(0x03, 0x00, 0x08));
         }},
        {"part status sound", {Own({0x18, 0x00, 0x2A, 0x06, 0x05, 0x06, 0x07})},
         [](const CQLArrangerPeer& p) {
             EXPECT_EQ(5, p.PerformancePartByte(10, 0x06));
             EXPECT_EQ(7, p.PerformancePartByte(10, 0x08));
         }},
        {"effect switch", {Own({0x01, 0x00, 0x00, 0x36, 0x01})},
         [](const CQLArrangerPeer& p) { EXPECT_EQ(1, p.OwnByte(0x01, 0x00, 0x00, 0x36)); }},
        {"MFX parameter nibbles carried over the address", {Own({0x18, 0x00, 0x72, 0x7E, 0x07, 0x0F, 0x0F, 0x0B})},
         [](const CQLArrangerPeer& p) {
             EXPECT_EQ(0x07, p.OwnByte(0x18, 0x00, 0x72, 0x7E));
             EXPECT_EQ(0x0F, p.OwnByte(0x18, 0x00, 0x72, 0x7F));
             // Address bytes have seven bits, so the one after 0x72 0x7F is 0x73 0x00. Without the
             // carry, the last two nibbles would be lost to the program's view of the parameter.
             EXPECT_EQ(0x0F, p.OwnByte(0x18, 0x00, 0x73, 0x00));
             EXPECT_EQ(0x0B, p.OwnByte(0x18, 0x00, 0x73, 0x01));
         }},
        {"tempo 200", {Arranger(3, {13, 1, 72})},
         [](const CQLArrangerPeer& p) {
             // The two bytes after command 13 are the high and low seven bits of the tempo: 1 *
             // 128 + 72 = 200.
             EXPECT_EQ(200, p.State().tempo);
             Bytes data = p.ArrangerData(3);
             ASSERT_EQ(15u, data.size());
             EXPECT_EQ((Bytes{13, 1, 72}), Bytes(data.begin(), data.begin() + 3));
             EXPECT_EQ(0x51, data[14]);
         }},
        {"variation 3 without fill-in auto", {Arranger(3, {3, 0})},
         [](const CQLArrangerPeer& p) {
             // The command byte itself picks the variation, counted from 1, while the state counts
             // from 0: command 3 is stored as 2. The byte after it is the fill-in switch.
             EXPECT_EQ(2, p.State().variation);
             EXPECT_FALSE(p.State().fillInAuto);
         }},
        {"bass inversion off, arranger mode 4, start/stop sync",
         {Arranger(3, {8, 0}), Arranger(3, {9, 4}), Arranger(3, {12, 2})},
         [](const CQLArrangerPeer& p) {
             EXPECT_FALSE(p.State().bassInversion);
             EXPECT_EQ(4, p.State().arrangerMode);
             EXPECT_EQ(2, p.State().sync);
             EXPECT_EQ(3u, p.ArrangerMessages(3));
         }},
        {"internal style", {Arranger(1, {0x05, 0x2A, 0x05, 0x02})},
         [](const CQLArrangerPeer& p) {
             QLArrangerState s = p.State();
             EXPECT_EQ(QLSelection::Style, s.selection);
             EXPECT_EQ((std::array<BYTE, 3>{0x05, 0x2A, 0x05}), s.styleBytes);
             // A style message carries the variation already counted from 0, so 2 is stored as 2,
             // unlike command 3 of a type 3 message, which also ends up as 2.
             EXPECT_EQ(2, s.variation);
         }},
        {"external style", {Arranger(1, {0x00, 0x7A, 0x40})},
         [](const CQLArrangerPeer& p) { EXPECT_EQ((std::array<BYTE, 3>{0x00, 0x7A, 0x40}), p.State().styleBytes); }},
        {"part switches", {Arranger(2, {1, 0, 0, 1, 0, 1, 0, 1})},
         [](const CQLArrangerPeer& p) {
             // Eight switches are sent and twelve are compared: Arranger() fills the last four
             // with zeros.
             EXPECT_EQ((std::array<BYTE, 12>{1, 0, 0, 1, 0, 1, 0, 1}), p.State().partSwitches);
         }},
        {"tone change of LWR", {ToneChange(3, 0x57, 0x40, 0x05)},
         [](const CQLArrangerPeer& p) {
             // Tone sounds are indexed by part number less 16, so LWR, part 18, is at index 2. Its
             // code in the message is 3. Index 0 is checked to show that the neighbours keep -1.
             QLToneSound lwr = p.State().toneSounds[18 - 16];
             EXPECT_EQ(0x57, lwr.msb);
             EXPECT_EQ(0x40, lwr.lsb);
             EXPECT_EQ(0x05, lwr.program);
             EXPECT_EQ(-1, p.State().toneSounds[0].msb);
         }},
        {"performance by arranger message", {Arranger(20, {0, 0, 0, 2, 44})},
         [](const CQLArrangerPeer& p) {
             // Bytes four and five of the data hold the number: 2 * 128 + 44 = 300.
             EXPECT_EQ(300, p.State().performance);
             EXPECT_EQ(QLSelection::Performance, p.State().selection);
         }},
        {"framing message", {Own({0x0F, 0x00, 0x7F, 0x00, 0x01})},
         [](const CQLArrangerPeer& p) { EXPECT_EQ(1, p.OwnByte(0x0F, 0x00, 0x7F, 0x00)); }},
        {"control changes: the last value per channel", {{0xB2, 65, 127}, {0xB2, 65, 0}, {0xB4, 65, 127}},
         [](const CQLArrangerPeer& p) {
             // A controller whose last value is 0 is different from one that was not received: the
             // first reads 0 and the second -1, and just the first gets a memory line. The lines
             // are in hexadecimal, so controller 65 shows as 41.
             EXPECT_EQ(0, p.Controller(2, 65));
             EXPECT_EQ(127, p.Controller(4, 65));
             EXPECT_EQ(-1, p.Controller(3, 65));
             EXPECT_EQ(-1, p.Controller(2, 64));
             EXPECT_EQ((std::vector<std::string>{"cc 02 41 00", "cc 04 41 7F"}), p.MemoryLines());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new peer for each row keeps the memory of one row out of the next, which the checks
        // for -1 and for whole memory lists rely on.
        auto peer = MakePeer();
        for (const Bytes& b : c.sent)
            Feed(*peer, b);
        c.check(*peer);
        EXPECT_EQ(0u, peer->WrongChecksums());
        // None of these messages may provoke an answer. Writing into the arranger is silent;
        // replies belong to requests.
        EXPECT_TRUE(m_Wire.Take().empty());
    }
}

// Channel messages on channel 3 (0-based 2): what the channel keeps, and what each message wrote.
TEST_F(QLPeerTest, EachChannelKeepsItsControllersProgramBendAndDataEntries)
{
    struct Case {
        const char* what;
        std::vector<Bytes> sent;
        std::vector<std::string> written;
        std::function<void(const PeerChannels&)> check;
    };
    // The third column is the exact list of writes in the order they happened, so it also proves
    // which messages wrote nothing. Bend values join two seven-bit halves, low one first in the
    // message: 0x10 and 0x50 give 0x50 * 128 + 0x10 = 0x2810.
    const Case cases[] = {
        {"a controller", {{0xB2, 7, 100}, {0xB2, 7, 90}}, {"cc 02 07"},
         [](const PeerChannels& c) {
             EXPECT_EQ(90, c.Controller(2, 7));
             EXPECT_EQ(-1, c.Controller(3, 7));
         }},
        {"bank select waits for the program, which keeps the bank it came with",
         {{0xB2, 0, 16}, {0xB2, 32, 5}, {0xC2, 56}, {0xB2, 0, 8}}, {"program 02"},
         [](const PeerChannels& c) {
             // The bank is taken over at the program change. The later bank select 8 waits for a
             // program that does not come, so the channel keeps 16/5/56, and the list of writes
             // has no entry for a bank select.
             EXPECT_EQ((std::vector<int>{16, 5, 56}),
                       (std::vector<int>{c.Program(2).msb, c.Program(2).lsb, c.Program(2).program}));
             EXPECT_EQ(-1, c.Controller(2, 0));
         }},
        {"pitch bend", {{0xE2, 0x10, 0x50}}, {"bend 02"}, [](const PeerChannels& c) { EXPECT_EQ(0x2810, c.Bend(2)); }},
        {"RPN 0/0 then NRPN 1/8, each with its data entry; the selection controllers are no values",
         {{0xB2, 101, 0}, {0xB2, 100, 0}, {0xB2, 6, 12}, {0xB2, 38, 3}, {0xB2, 99, 1}, {0xB2, 98, 8}, {0xB2, 6, 90}},
         {"rpn 02 00 00", "rpn-lsb 02 00 00", "nrpn 02 01 08"},
         [](const PeerChannels& c) {
             // Controllers 101/100 select an RPN and 99/98 an NRPN, and data entry goes to
             // whichever was selected last. So 12 belongs to RPN 0/0 and 90 to NRPN 1/8. The fine
             // value 3 from controller 38 is traced as a write of its own and leaves the 12 alone.
             EXPECT_EQ(12, c.Rpn(2, 0, 0));
             EXPECT_EQ(90, c.Nrpn(2, 1, 8));
             EXPECT_EQ(-1, c.Rpn(2, 1, 8));
             EXPECT_EQ(-1, c.Controller(2, 6));
             EXPECT_EQ(-1, c.Controller(2, 101));
         }},
        {"data entry after the null RPN, or without a selection, goes nowhere",
         {{0xB2, 6, 40}, {0xB2, 101, 0}, {0xB2, 100, 0}, {0xB2, 101, 127}, {0xB2, 100, 127}, {0xB2, 6, 50}}, {},
         [](const PeerChannels& c) { EXPECT_EQ(-1, c.Rpn(2, 0, 0)); }},
        {"Reset All Controllers: bend, modulation, expression and pedals back, the selection closed",
         {{0xB2, 1, 30}, {0xB2, 11, 20}, {0xB2, 64, 127}, {0xB2, 7, 60}, {0xE2, 0, 0}, {0xB2, 101, 0}, {0xB2, 100, 0},
          {0xB2, 121, 0}, {0xB2, 6, 9}},
         {"cc 02 01", "cc 02 0B", "cc 02 40", "cc 02 07", "bend 02", "controllers 02"},
         [](const PeerChannels& c) {
             // The targets differ: modulation and pedal go to 0, expression to 127 and bend to its
             // centre, 8192, while volume (controller 7) keeps its 60. The data entry of 9 after
             // the reset finds no selection, so RPN 0/0 stays unwritten.
             EXPECT_EQ(0, c.Controller(2, 1));
             EXPECT_EQ(127, c.Controller(2, 11));
             EXPECT_EQ(0, c.Controller(2, 64));
             EXPECT_EQ(60, c.Controller(2, 7));
             EXPECT_EQ(8192, c.Bend(2));
             EXPECT_EQ(-1, c.Rpn(2, 0, 0));
         }},
        {"a GS reset forgets the channels", {{0xB2, 7, 100}, {0xC2, 3}, Gs({0x40, 0x00, 0x7F, 0x00})},
         {"cc 02 07", "program 02", "gs reset"},
         [](const PeerChannels& c) {
             EXPECT_EQ(-1, c.Controller(2, 7));
             EXPECT_EQ(-1, c.Program(2).program);
             EXPECT_TRUE(c.Lines().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = MakePeer();
        for (const Bytes& b : c.sent)
            Feed(*peer, b);
        c.check(peer->Channels());
        // The order counts here as well as the content. In the reset rows the reset's own entry
        // stands after the writes it undoes.
        EXPECT_EQ(c.written, peer->Written());
        peer->ClearTrace();
        EXPECT_TRUE(peer->Written().empty());
    }
    // The memory lines name what the channels keep.
    auto peer = MakePeer();
    for (const Bytes& b : std::vector<Bytes>{{0xB2, 7, 100}, {0xB2, 101, 0}, {0xB2, 100, 0}, {0xB2, 6, 12}})
        Feed(*peer, b);
    // Selecting the RPN gives no line of its own; its value 12 appears as 0C behind the two
    // selection bytes.
    EXPECT_EQ((std::vector<std::string>{"cc 02 07 64", "rpn 02 00 00 0C"}), peer->MemoryLines());
}

TEST_F(QLPeerTest, WrongChecksumsOtherDevicesAndForeignModelsLeaveMemoryAlone)
{
    auto peer = MakePeer();
    Bytes wrong = Gs({0x40, 0x11, 0x19, 0x64});
    // The checksum is the last byte before 0xF7. Flipping one bit makes it wrong and leaves the
    // address and data intact.
    wrong[wrong.size() - 2] ^= 1;
    Feed(*peer, wrong);
    // This message and the next have correct checksums and are turned away for their device number
    // and their model. Every message in the test carries a different value, so a value found in
    // memory would tell which one got through.
    Feed(*peer, MakeMakerSysEx({0x11, 0x42}, kMakerDT1, {0x40, 0x11, 0x19, 0x65}));
    Feed(*peer, MakeMakerSysEx({0x10, 0x00, 0x5C}, kMakerDT1, {0x40, 0x11, 0x19, 0x66}));
    EXPECT_EQ(-1, peer->PartByte(0x40, 0, 0x19));
    // One, not three: messages for another device or model do not count as checksum errors.
    EXPECT_EQ(1u, peer->WrongChecksums());
    // Device number 0x7F addresses all devices, so the peer has to accept it as well as its own
    // 0x10.
    Feed(*peer, MakeMakerSysEx({0x7F, 0x42}, kMakerDT1, {0x40, 0x11, 0x19, 0x67}));  // all devices
    EXPECT_EQ(0x67, peer->PartByte(0x40, 0, 0x19));
    EXPECT_TRUE(peer->MemoryLines() == std::vector<std::string>{"gs 40 11 19 67"});
}

TEST_F(QLPeerTest, AGsResetEmptiesTheSongPartsOnly)
{
    auto peer = MakePeer();
    Feed(*peer, Gs({0x40, 0x11, 0x02, 0x00}));
    Feed(*peer, Gs({0x40, 0x00, 0x04, 0x7F}));
    Feed(*peer, Gs({0x50, 0x14, 0x02, 0x03}));
    Feed(*peer, Gs({0x02, 0x00, 0x00, 0x30}));
    Feed(*peer, Gs({0x11, 0x00, 0x00, 0x30}));
    // Written before the reset are a song part parameter, a common GS parameter, a tone part
    // parameter in block 0x50, and the sounds of parts 2 and 17. The reset clears block 0x40 and
    // the sound of part 2, and leaves block 0x50 and part 17.
    Feed(*peer, Gs({0x40, 0x00, 0x7F, 0x00}));
    EXPECT_EQ(1u, peer->GsResets());
    EXPECT_EQ(-1, peer->PartSound(2).program);
    EXPECT_EQ(0x30, peer->PartSound(17).program);
    EXPECT_EQ(-1, peer->PartByte(0x40, 0, 0x02));
    EXPECT_EQ(-1, peer->GsByte(0x40, 0x00, 0x04));
    EXPECT_EQ(3, peer->PartByte(0x50, 16, 0x02));
    // Writing again after the reset shows that the memory was emptied and not closed.
    Feed(*peer, Gs({0x40, 0x11, 0x02, 0x01}));
    EXPECT_EQ(1, peer->PartByte(0x40, 0, 0x02));
}

TEST_F(QLPeerTest, EachModelRefusesTheEffectUnitsItLacks)
{
    const struct {
        QLModel model;
        Bytes message;
        bool refused;
    } cases[] = {
        {QLModel::QL4m, Own({0x18, 0x00, 0x08, 0x00, 0x05}), true},   // MFX 2
        {QLModel::QL4m, Own({0x01, 0x00, 0x00, 0x34, 0x01}), true},   // its switch
        {QLModel::QL4m, Own({0x18, 0x00, 0x76, 0x00, 0x05}), false},  // MFX C
        {QLModel::QL3, Own({0x18, 0x00, 0x76, 0x00, 0x05}), true},
        {QLModel::QL3, Own({0x01, 0x00, 0x00, 0x3E, 0x01}), true},
        {QLModel::QL3, Own({0x18, 0x00, 0x08, 0x00, 0x05}), true},
        {QLModel::QL3, Own({0x18, 0x00, 0x74, 0x00, 0x05}), false},  // MFX B
        {QLModel::QL6, Own({0x18, 0x00, 0x08, 0x00, 0x05}), false},
        {QLModel::QL6, Own({0x18, 0x00, 0x76, 0x00, 0x05}), false},
        {QLModel::QL6, Own({0x18, 0x00, 0x02, 0x00, 0x05}), false},  // MFX 1
    };
    for (const auto& c : cases) {
        // Index 9 is the third address byte, which follows seven header bytes and two address
        // bytes. It tells the effect units apart in the trace, though both switch rows show 0
        // there.
        SCOPED_TRACE(std::string(QLModelName(c.model)) + " " + std::to_string(c.message[9]));
        QLPeerSettings settings;
        settings.model = c.model;
        auto peer = MakePeer(settings);
        Feed(*peer, c.message);
        EXPECT_EQ(c.refused ? 1u : 0u, peer->Refused());
        // A refused message must leave no memory behind, and an accepted one must leave some.
        // Checking the counter alone would miss a message that is counted and still written.
        EXPECT_EQ(c.refused, peer->MemoryLines().empty());
    }
}

TEST_F(QLPeerTest, RepliesHaveTheirBytesAndTheProgramClassifiesThem)
{
    // The bytes follow from the state set in the loop below. Variation 2 sets the flag at index
    // 12, arranger mode 4 is at 18, tempo 200 is split into 1 at 22 and 0x48 at 24 around the
    // marker 0x50, and style indicator 3 is at 25. The bytes from index 5 to 25 add up to 278,
    // which is 22 above a multiple of 128, so the checksum is 128 - 22 = 0x6A.
    const Bytes status{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x01, 0x00, 0x00, 0x01, 0x00,
                       0x00, 0x01, 0x00, 0x01, 0x04, 0x00, 0x00, 0x01, 0x01, 0x50, 0x48, 0x03, 0x6A, 0xF7};
    const struct {
        const char* what;
        Bytes request;
        Bytes reply;
        int code;
    } cases[] = {
        {"list name on request 1",
         Request(1),
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x13, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x30, 0x58, 0x4C, 0x30, 0x00, 0x2A, 0xF7},
         0x20007},
        {"status on request 3", Request(3), status, 0x20005},
        {"status on the configuration-status data set",
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7},
         status,
         0x20005},
        {"status on the connection check",
         {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x0F, 0xF7},
         status,
         0x20005},
        {"status on arranger command 0", Arranger(3, {0}), status, 0x20005},
        {"version on request 5",
         Request(5),
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31, 0x2E, 0x30, 0x37, 0x73, 0xF7},
         0x2000A},
        {"own memory on its request",
         MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerRQ1, {0x18, 0x00, 0x20, 0x05, 0x00, 0x00, 0x00, 0x03}),
         {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x05, 0x00, 0x05, 0x06, 0x38, 0xF7},
         0x10000A},
        {"GS memory on its request",
         MakeMakerSysEx({0x10, 0x42}, kMakerRQ1, {0x40, 0x11, 0x19, 0x00, 0x00, 0x02}),
         {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x00, 0x32, 0xF7},
         0x10005},
        {"nothing on request 2", Request(2), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = MakePeer();
        peer->SetPerformanceList("abc", {});
        QLArrangerState state;
        state.variation = 2;
        state.ending = true;
        state.arrangerMode = 4;
        state.sync = 1;
        state.tempo = 200;
        state.styleIndicator = 3;
        peer->SetState(state);
        // The memory requests start or end outside what is written here. The own request reads
        // three bytes from 0x05, and the unwritten 0x05 comes back as 00 before 05 06. The GS
        // request reads two bytes from 0x19 and gets 64 00.
        Feed(*peer, Own({0x18, 0x00, 0x20, 0x06, 0x05, 0x06}));
        Feed(*peer, Gs({0x40, 0x11, 0x19, 0x64}));
        m_Wire.Take();
        Feed(*peer, c.request);
        std::vector<Bytes> got = m_Wire.Take();
        // A row without a reply ends here, because the checks below read the first message.
        if (c.reply.empty()) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.reply, got[0]);
        EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(got[0].data(), got[0].size()));
        EXPECT_EQ(c.code, Code(got[0]));
        EXPECT_EQ(0u, peer->WrongChecksums());
    }
}

// The places the program reads, read from the peer's replies as the program reads them.
TEST_F(QLPeerTest, TheProgramFindsEachValueWhereItLooks)
{
    QLPeerSettings settings;
    settings.model = QLModel::QL6;
    settings.osVersion = "1.10";
    auto peer = MakePeer(settings);
    // Character 0xC4 has its top bit set. Without it the value is 0x44, the letter D that the
    // unpacked name ends with.
    peer->SetPerformanceList("Live Set \xC4", {});
    Feed(*peer, Arranger(3, {13, 1, 72}));
    Feed(*peer, Arranger(3, {4, 1}));
    Feed(*peer, Request(3));
    Feed(*peer, Request(5));
    Feed(*peer, Request(1));
    std::vector<Bytes> got = m_Wire.Take();
    ASSERT_EQ(3u, got.size());
    // From here the indexes are the program's, which count from the byte after 0xF0. They are one
    // lower than in the literal replies of the test above.
    const BYTE* m = got[0].data() + 1;
    EXPECT_EQ(0x50, m[22]);
    // The marker 0x50 at 22 sits between the two tempo bytes, so the high one is at 21 and the low
    // one at 23: 1 * 128 + 72.
    EXPECT_EQ(200, m[21] * 128 + m[23]);
    EXPECT_EQ(1, m[8]);   // fill-in auto
    EXPECT_EQ(1, m[12]);  // variation 4
    m = got[1].data() + 1;
    EXPECT_EQ("1.10", std::string(m + 28, m + 32));
    EXPECT_EQ("Live Set D", Unpacked(got[2]));  // characters come back with seven bits
}

TEST_F(QLPeerTest, NamesArePackedAsTheProgramUnpacksThem)
{
    // Each character gives eight bits, top bit first, and a zero character closes the name. The
    // bits are then cut into groups of seven: 01100001 01100010 starts with 0110000 and 1011000,
    // which are 0x30 and 0x58. Four characters make 32 bits, so the fifth byte is filled up with
    // zeros.
    EXPECT_EQ((Bytes{0x30, 0x58, 0x4C, 0x30, 0x00}), CQLArrangerPeer::PackName("abc"));
    EXPECT_EQ((Bytes{0x00, 0x00}), CQLArrangerPeer::PackName(""));
    for (const std::string& name : {std::string("A"), std::string("Rock 1"), std::string("1234567"),
                                    std::string(120, 'x'), std::string(121, 'y')}) {
        Bytes packed = CQLArrangerPeer::PackName(name);
        CString text;
        DecryptName(&text, packed.data(), static_cast<int>(packed.size()), nullptr, 0);
        EXPECT_EQ(name.substr(0, 120), std::string(static_cast<const char*>(text)));
        // The size is the bit count divided by seven, rounded up, with the closing zero included.
        // "Rock 1" has 7 * 8 = 56 bits and fits 8 bytes exactly, while "1234567" has 64 bits and
        // needs 10. Names are cut at 120 characters, so the one with 121 has the same size as the
        // one with 120.
        EXPECT_EQ((8 * (std::min<size_t>(name.size(), 120) + 1) + 6) / 7, packed.size());
    }
}

TEST_F(QLPeerTest, ThePerformanceListComesWithItsGapsOnTheClock)
{
    auto peer = MakePeer();
    peer->SetPerformanceList("Gig", {"Ballad", "Rock 1", "Swing", "Polka", "Waltz"});
    // Ten milliseconds between bursts of two names. Five names and the list name make three
    // bursts, at 0, 10 and 20 ms.
    peer->SetNameGap(10, 2);
    peer->SetFirstNameNumber(998);
    Feed(*peer, Request(7));
    Feed(*peer, Request(1));  // the list name follows the names

    std::vector<Bytes> got = m_Wire.Take();
    ASSERT_EQ(2u, got.size());  // the first burst at once
    for (size_t step = 1; step <= 2; ++step) {
        // The sending thread has to be waiting on the clock before time is moved. If Advance()
        // came first, the thread would start its wait from the later time and the burst would come
        // too late.
        ASSERT_TRUE(m_Clock.WaitForWaiters(1));
        m_Clock.Advance(9);
        ASSERT_TRUE(m_Clock.WaitForWaiters(1));
        // Nine of the ten milliseconds have passed, so nothing may have gone out yet. The next
        // single millisecond completes the gap.
        EXPECT_TRUE(m_Wire.Take().empty());
        m_Clock.Advance(1);
        // The burst is sent on another thread, so the test waits for the trace to reach the total
        // sent so far: 4 messages after the first step and 6 after the second.
        ASSERT_TRUE(peer->WaitForTrace(2 + 2 * step, PeerDirection::Sent));
        std::vector<Bytes> burst = m_Wire.Take();
        EXPECT_EQ(2u, burst.size());  // the last one with the list name
        got.insert(got.end(), burst.begin(), burst.end());
    }
    ASSERT_EQ(6u, got.size());

    const char* names[] = {"Ballad", "Rock 1", "Swing", "Polka", "Waltz"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0x20006, Code(got[i]));
        EXPECT_EQ(998 + i, NameNumber(got[i]));
        EXPECT_EQ(names[i], Unpacked(got[i]));
        EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(got[i].data(), got[i].size()));
    }
    EXPECT_EQ(0x20007, Code(got[5]));
    EXPECT_EQ("Gig", Unpacked(got[5]));

    std::vector<milliseconds> times;
    for (const PeerTraceEntry& e : peer->Trace())
        if (e.direction == PeerDirection::Sent)
            times.push_back(std::chrono::duration_cast<milliseconds>(e.time));
    EXPECT_EQ((std::vector<milliseconds>{milliseconds(0), milliseconds(0), milliseconds(10), milliseconds(10),
                                         milliseconds(20), milliseconds(20)}),
              times);
}

TEST_F(QLPeerTest, NameNumbersGoUpToFourteenBitsAndAnEmptyListSendsNoName)
{
    auto peer = MakePeer();
    // Without a gap the names do not wait for the clock, so they can be taken right after the
    // request.
    peer->SetNameGap(0);
    peer->SetPerformanceList("", {"X", "Y"});
    // 16383 is the highest number two seven-bit bytes can hold, 127 and 127. The second name would
    // be 16384 and comes out as 0.
    peer->SetFirstNameNumber(16383);
    Feed(*peer, Request(7));
    std::vector<Bytes> got = m_Wire.Take();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(16383, NameNumber(got[0]));
    EXPECT_EQ(0, NameNumber(got[1]));  // fourteen bits wrap

    peer->SetPerformanceList("", {});
    Feed(*peer, Request(7));
    EXPECT_TRUE(m_Wire.Take().empty());
    Feed(*peer, Request(1));
    got = m_Wire.Take();
    ASSERT_EQ(1u, got.size());
    // With 24 bytes in front and the checksum and 0xF7 behind, the two packed bytes make 28.
    EXPECT_EQ(28u, got[0].size());  // an empty name: two packed bytes
    EXPECT_EQ("", Unpacked(got[0]));
}

TEST_F(QLPeerTest, FaultsChangeTheRepliesOfTheirType)
{
    // The fault names the type of the reply, not of the request: request 5 is answered with type 8
    // and request 7 with type 21. A type of -1 matches any reply and a length of 0 cuts nothing.
    // The two flags change the marker and the checksum.
    const struct {
        const char* what;
        QLReplyFault fault;
        BYTE request;
        std::function<void(const Bytes&)> check;
    } cases[] = {
        {"status cut to 24 bytes", {3, 24, false, false}, 3,
         [](const Bytes& m) {
             // The length counts the whole message. Of 24 bytes, 22 are kept from the start, then
             // a checksum made for the shortened message and 0xF7 follow, so the message is short
             // but still well formed.
             ASSERT_EQ(24u, m.size());
             EXPECT_EQ(0xF7, m.back());
             EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(m.data(), m.size()));
             EXPECT_EQ((Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x03, 0x01, 0x01}),
                       Bytes(m.begin(), m.begin() + 11));
         }},
        {"version cut short", {8, 30, false, false}, 5,
         [](const Bytes& m) {
             EXPECT_EQ(30u, m.size());
             EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(m.data(), m.size()));
         }},
        {"marker 52", {3, 0, true, false}, 3,
         [](const Bytes& m) {
             EXPECT_EQ(0x52, m[23]);
             // The checksum is right for the changed marker. A receiver that checks the sum alone
             // would accept this message.
             EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(m.data(), m.size()));
         }},
        {"checksum one off", {-1, 0, false, true}, 5,
         [](const Bytes& m) { EXPECT_EQ(MakerCheck::Wrong, CheckMakerSysEx(m.data(), m.size())); }},
        {"a fault of another type", {21, 10, true, true}, 3,
         [](const Bytes& m) {
             EXPECT_EQ(28u, m.size());
             EXPECT_EQ(0x50, m[23]);
             EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(m.data(), m.size()));
         }},
        {"name cut below its number", {21, 12, false, false}, 7,
         [](const Bytes& m) {
             // Ten bytes, the checksum and 0xF7 are left. The name number would start at index 12,
             // so a reader that looks for it would run past the end.
             EXPECT_EQ(12u, m.size());
             EXPECT_EQ(0x15, m[8]);
             EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(m.data(), m.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = MakePeer();
        // One name in the list makes request 7 produce a single message, as the count check below
        // expects from every row.
        peer->SetPerformanceList("L", {"One"});
        QLArrangerState state;
        // The tempo is 133, sent as 1 and 5, so both tempo bytes of the status are in use.
        state.tempo = 0x80 | 5;
        peer->SetState(state);
        peer->SetReplyFault(c.fault);
        Feed(*peer, Request(c.request));
        std::vector<Bytes> got = m_Wire.Take();
        ASSERT_EQ(1u, got.size());
        c.check(got[0]);
    }

    // Silence: requests go unanswered, memory still follows.
    auto peer = MakePeer();
    peer->SetMode(PeerMode::Silent);
    peer->SetPerformanceList("L", {"One", "Two"});
    for (BYTE t : {1, 3, 5, 7})
        Feed(*peer, Request(t));
    Feed(*peer, Arranger(3, {13, 0, 90}));
    EXPECT_TRUE(m_Wire.Take().empty());
    // No thread is waiting on the clock, so the unanswered request for names has not left a burst
    // that would go out later.
    EXPECT_EQ(0u, m_Clock.Waiters());
    EXPECT_EQ(90, peer->State().tempo);
    EXPECT_EQ(0u, peer->WrongChecksums());
}

TEST_F(QLPeerTest, PerformanceSelectionAndStyleControlChangeTheState)
{
    auto peer = MakePeer();
    // Performance 300 on the performance channel (13); another bank or channel selects nothing.
    Feed(*peer, {0xBC, 0x20, 0x02});
    // The order of the two bank controllers does not matter; the program change completes the
    // selection. Bank LSB 2 and program 0x2C give 2 * 128 + 44 = 300, and the bank MSB has to be
    // 0x7A.
    Feed(*peer, {0xBC, 0x00, 0x7A});
    Feed(*peer, {0xCC, 0x2C});
    EXPECT_EQ(300, peer->State().performance);
    EXPECT_EQ(QLSelection::Performance, peer->State().selection);
    // Bank 0x79 on the right channel and then bank 0x7A on channel 12 each miss one condition, so
    // both program changes leave 300 in place.
    Feed(*peer, {0xBC, 0x00, 0x79});
    Feed(*peer, {0xCC, 0x01});
    Feed(*peer, {0xBB, 0x00, 0x7A});
    Feed(*peer, {0xCB, 0x01});
    EXPECT_EQ(300, peer->State().performance);
    Feed(*peer, Arranger(20, {0, 0, 0, 7, 127}));
    EXPECT_EQ(1023, peer->State().performance);

    // Programs 0, 1, 8 and 9 pick variations 0 to 3. The rows with 64 and 66 start an intro and
    // those with 73 and 75 an ending; each of the two switches the other off but leaves its
    // variation number as it was. Program 10 changes nothing.
    const struct {
        BYTE program;
        int variation;
        bool intro;
        int introVariation;
        bool ending;
        int endingVariation;
    } steps[] = {
        {9, 3, false, 0, false, 0},  {1, 1, false, 0, false, 0},  {64, 1, true, 2, false, 0},
        {75, 1, false, 2, true, 1},  {66, 1, true, 0, false, 1},  {8, 2, true, 0, false, 1},
        {10, 2, true, 0, false, 1},  {73, 2, false, 0, true, 3},  {0, 0, false, 0, true, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.program));
        // One peer runs through all rows, so a row shows the state left by the rows before it as
        // well as its own change. Their order cannot be changed without new expected values.
        Feed(*peer, {0xC9, s.program});
        QLArrangerState state = peer->State();
        EXPECT_EQ(s.variation, state.variation);
        EXPECT_EQ(s.intro, state.intro);
        EXPECT_EQ(s.introVariation, state.introVariation);
        EXPECT_EQ(s.ending, state.ending);
        EXPECT_EQ(s.endingVariation, state.endingVariation);
    }
    // The last rows left the intro off, so the same program on the channel before shows that the
    // channel decides, and not the program alone.
    Feed(*peer, {0xC8, 0x41});  // not the style-control channel
    EXPECT_FALSE(peer->State().intro);
    Feed(*peer, {0xC9, 0x41});
    EXPECT_TRUE(peer->State().intro);
    Feed(*peer, Arranger(3, {5}));  // intro off
    EXPECT_FALSE(peer->State().intro);
    Feed(*peer, {0xC9, 0x48});
    Feed(*peer, Arranger(3, {6}));  // ending off
    EXPECT_FALSE(peer->State().ending);
    EXPECT_TRUE(m_Wire.Take().empty());
}

TEST_F(QLPeerTest, ThePanelReportsSelectionsListsAndDataSets)
{
    auto peer = MakePeer();
    ASSERT_TRUE(peer->PanelSelectPerformance(300, QLReport::DataSet5));
    ASSERT_TRUE(peer->PanelSelectPerformance(300, QLReport::Channel));
    ASSERT_TRUE(peer->PanelSelectStyle(261, 0x2A, 0x05, QLReport::DataSet7));
    // The style report on the channel sends the current variation as its program, so this has to
    // come before it: variation 3 is kept as 2, and the report ends with C9 02.
    Feed(*peer, Arranger(3, {3, 1}));  // variation 3
    ASSERT_TRUE(peer->PanelSelectStyle(261, 0x2A, 0x05, QLReport::Channel));
    ASSERT_TRUE(peer->PanelLoadList(5, "Gig", {"A"}));
    std::vector<Bytes> got = m_Wire.Take();
    // Performance 300 is reported as bank LSB 2 and program 0x2C. Style number 261 appears in the
    // type 7 message as 2 and 5, because 2 * 128 + 5 = 261, whereas its channel report uses 0x2A
    // and 0x05 as the bank. Performance and style reports go out on channel 10, the list report on
    // channel 13.
    const std::vector<Bytes> expected{
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x05, 0x00, 0x00, 0x03, 0x7F,
         0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x3B, 0xF7},
        {0xB9, 0x00, 0x7A},
        {0xB9, 0x20, 0x02},
        {0xC9, 0x2C},
        {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x07, 0x00, 0x00, 0x00, 0x02,
         0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x33, 0xF7},
        {0xB9, 0x00, 0x2A},
        {0xB9, 0x20, 0x05},
        {0xC9, 0x02},
        {0xBC, 0x00, 0x7A},
        {0xBC, 0x20, 0x00},
        {0xCC, 0x05},
    };
    EXPECT_EQ(expected, got);
    EXPECT_EQ(0x20009, Code(got[0]));
    EXPECT_EQ(0x20009, Code(got[4]));
    EXPECT_EQ(5, peer->State().listNumber);

    // Status, part switches and tone sounds as the panel sends them.
    Feed(*peer, Arranger(2, {1, 1, 0, 0, 0, 1, 0, 1}));
    ASSERT_TRUE(peer->PanelSendStatus());
    ASSERT_TRUE(peer->PanelSendPartSwitches());
    ASSERT_TRUE(peer->PanelSendToneSounds({1, 2, 3, 4, 5, 6, 300, 8}));
    got = m_Wire.Take();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(0x20005, Code(got[0]));
    EXPECT_EQ(0x20004, Code(got[1]));
    EXPECT_EQ(26u, got[1].size());
    const BYTE* m = got[1].data() + 1;
    // The switches fed above come back in their order from m[8] on; the places read here are those
    // of switches 0, 1, 3, 5 and 7.
    EXPECT_EQ((Bytes{1, 1, 0, 1, 1}), (Bytes{m[8], m[9], m[11], m[13], m[15]}));
    EXPECT_EQ(0x50, m[22]);
    EXPECT_EQ(0x20008, Code(got[2]));
    m = got[2].data() + 1;
    // The places follow the order of the sounds in the call, not the order in the message. Each
    // sound takes two bytes, and the seventh is at 23 because the marker occupies 22. Its value
    // 300 is the one that needs the high byte: 2 and 44.
    const int places[] = {8, 10, 14, 18, 12, 16, 23, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i == 6 ? 300 : i + 1, m[places[i]] * 128 + m[places[i] + 1]) << i;
    EXPECT_EQ(0x50, m[22]);
    for (const Bytes& b : got)
        EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(b.data(), b.size()));

    // Effects, part status, part parameters: into memory and out.
    ASSERT_TRUE(peer->PanelSendDataSet({0x01, 0x00, 0x00, 0x3C}, {0x01}));
    ASSERT_TRUE(peer->PanelSendDataSet({0x18, 0x00, 0x24, 0x2A}, {0x03}));
    ASSERT_TRUE(peer->PanelSendGsDataSet({0x50, 0x1A, 0x19}, {0x50}));
    // A data set the model lacks is refused on the way out too: the call returns false and no
    // fourth message is sent.
    EXPECT_FALSE(peer->PanelSendDataSet({0x18, 0x00, 0x08, 0x00}, {0x01}));  // no MFX 2 on the QL-4m
    got = m_Wire.Take();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(0x100001, Code(got[0]));
    EXPECT_EQ(0x10000A, Code(got[1]));
    EXPECT_EQ(0x10021, Code(got[2]));
    EXPECT_EQ(1, peer->OwnByte(0x01, 0x00, 0x00, 0x3C));
    EXPECT_EQ(3, peer->PerformancePartByte(4, 0x2A));
    // In block 0x50 the address byte 0x1A stands for part 18, while in block 0x40 it is part 10.
    EXPECT_EQ(0x50, peer->PartByte(0x50, 18, 0x19));
}

TEST_F(QLPeerTest, ThePanelSendsNothingOnAChannelThatIsOff)
{
    QLPeerSettings settings;
    // Both values lie outside the channels 0 to 15, one below and one above, and both must count
    // as off.
    settings.secondStyleChannel = -1;
    settings.listChannel = 16;
    auto peer = MakePeer(settings);
    EXPECT_FALSE(peer->PanelSelectPerformance(3, QLReport::Channel));
    EXPECT_FALSE(peer->PanelLoadList(2, "L", {}));
    EXPECT_TRUE(m_Wire.Take().empty());
    // The selection itself still takes effect. False from the panel call means that nothing was
    // reported, not that the state is unchanged.
    EXPECT_EQ(3, peer->State().performance);
    EXPECT_EQ(2, peer->State().listNumber);
}

TEST_F(QLPeerTest, ThePanelsFaultsApplyToItsMessagesToo)
{
    auto peer = MakePeer();
    peer->SetReplyFault({5, 0, false, true});
    ASSERT_TRUE(peer->PanelSelectPerformance(3, QLReport::DataSet5));
    ASSERT_TRUE(peer->PanelSelectPerformance(3, QLReport::DataSet7));
    std::vector<Bytes> got = m_Wire.Take();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(MakerCheck::Wrong, CheckMakerSysEx(got[0].data(), got[0].size()));
    // The fault is set for type 5, so the type 7 report of the same selection keeps its right
    // checksum.
    EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(got[1].data(), got[1].size()));
}

// The peer's own address map agrees with the program's, and with its classifier.
TEST(QLPeerAddresses, ThePartMapAgreesWithTheProgramsMap)
{
    for (int block : {0x40, 0x50, 0x18, 0x00}) {
        // The range runs past the valid parts at both ends, so the two maps must also agree on
        // which parts have no address in a block. Those are compared and then skipped.
        for (int part = -1; part <= 24; ++part) {
            SCOPED_TRACE(std::to_string(block) + " " + std::to_string(part));
            int byte = CQLArrangerPeer::PartAddressByte(part, block);
            EXPECT_EQ(PartToAddressByte(part, block), byte);
            if (byte < 0)
                continue;
            // For a part that has an address, the way back must give the same part, both in the
            // peer's own map and in the program's classifier.
            EXPECT_EQ(part, CQLArrangerPeer::PartOfAddressByte(static_cast<BYTE>(byte), block));
            unsigned char a[2] = {static_cast<unsigned char>(block), static_cast<unsigned char>(byte)};
            int code = -1;
            int classified = -1;
            EXPECT_TRUE(ClassifyPartAddress(a, &code, &classified));
            EXPECT_EQ(part, classified);
        }
    }
    EXPECT_EQ(-1, CQLArrangerPeer::PartOfAddressByte(0x20, 0x40));
}

TEST(QLPeerModels, NamesAndDefaults)
{
    QLModel model;
    for (QLModel m : {QLModel::QL4m, QLModel::QL3, QLModel::QL6}) {
        ASSERT_TRUE(ParseQLModel(QLModelName(m), &model));
        EXPECT_EQ(m, model);
    }
    EXPECT_FALSE(ParseQLModel("QL-5", &model));
    const std::pair<QLModel, std::string> versions[] = {
        {QLModel::QL4m, "1.07"}, {QLModel::QL3, "1.00"}, {QLModel::QL6, "1.00"}};
    for (const auto& [m, version] : versions) {
        QLPeerSettings settings;
        settings.model = m;
        CQLArrangerPeer peer(settings);
        std::vector<Bytes> got;
        peer.SetSender([&](const BYTE* d, size_t n) {
            got.emplace_back(d, d + n);
            return true;
        });
        Bytes request = Request(5);
        peer.Receive(request.data(), request.size());
        // With no names queued, the reply is there when Receive() returns, so the list can be read
        // without a wait.
        ASSERT_EQ(1u, got.size());
        // The version starts at index 29 when the 0xF0 is counted, the same place as m + 28 in the
        // fixture's test.
        EXPECT_EQ(version, std::string(got[0].begin() + 29, got[0].begin() + 33));
        EXPECT_EQ(m, peer.Model());
    }
}

// VEXA's threads send to the peer while a reader looks at it and the peer sends its names on its
// own thread, on the real clock.
TEST(QLPeerThreads, MessagesRepliesAndReadersAtOnce)
{
    CQLArrangerPeer peer;
    // The sender runs on the threads that call the peer and on the peer's own, so the counters are
    // atomic.
    std::atomic<int> names{0};
    std::atomic<int> statuses{0};
    peer.SetSender([&](const BYTE* d, size_t n) {
        // Byte 8 is the message type behind the header. The length is checked first because the
        // sender may also be given short messages.
        if (n > 8 && d[8] == 21)
            ++names;
        if (n > 8 && d[8] == 3)
            ++statuses;
        return true;
    });
    std::vector<std::string> list(40, "Perf");
    peer.SetPerformanceList("Threads", list);
    peer.SetNameGap(1, 3);
    constexpr int kThreads = 3;
    constexpr int kRounds = 40;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&peer, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each thread has its own job: thread 0 sets the tempo, thread 1 a part level and
                // thread 2 asks for the status. One writer for each value makes the last round the
                // final value, whatever the threads do among themselves.
                Bytes m = t == 0 ? Arranger(3, {13, 1, BYTE(i)}) : t == 1 ? Gs({0x40, 0x11, 0x19, BYTE(i)}) : Request(3);
                peer.Receive(m.data(), m.size());
                BYTE pc[2] = {0xC9, BYTE(i % 2 ? 8 : 64)};
                peer.Receive(pc, 2);
            }
        });
    }
    Bytes request = Request(7);
    peer.Receive(request.data(), request.size());
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            peer.State();
            peer.MemoryLines();
            // These status messages are counted along with the replies, so the number of statuses
            // at the end is a lower bound and not an exact one.
            peer.PanelSendStatus();
            std::this_thread::yield();
        }
    });
    for (auto& s : senders)
        s.join();
    // The reader is stopped after the senders have finished, so it keeps reading during all of
    // their messages.
    done = true;
    reader.join();
    // The names and the replies to the status requests go out on the peer's own thread: both are
    // waited for.
    for (int i = 0; i < 1000 && (names.load() < 40 || statuses.load() < kRounds); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(40, names.load());
    EXPECT_GE(statuses.load(), kRounds);
    // The last round of thread 0 sends 1 and 39, which is 128 + 39 = 167.
    EXPECT_EQ(128 + kRounds - 1, peer.State().tempo);
    EXPECT_EQ(kRounds - 1, peer.PartByte(0x40, 0, 0x19));
    EXPECT_EQ(0u, peer.WrongChecksums());
    // The sender refers to the two counters, which are declared after the peer and so destroyed
    // before it. The peer is closed while they still exist.
    peer.Close();
}
