// The simulated Cantara-2 sound module: its memory under every message kind VEXA sends, the bytes
// of each reply, the expansion load request, and its address map against the program's.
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
#include "suite/PartParameters.h"
#include "tests/peers/CCantaraPeer.h"

namespace {

using Bytes = std::vector<BYTE>;

// What the peer sends, in order, from any thread.
class Wire {
public:
    // The returned function keeps a pointer to this Wire, so the Wire must outlive the peer that
    // sends through it. The bytes are copied under the lock, since replies may come from another
    // thread than the one that reads them.
    std::function<bool(const BYTE*, size_t)> Sender()
    {
        return [this](const BYTE* data, size_t length) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Got.emplace_back(data, data + length);
            return true;
        };
    }
    // Hands over what was sent since the last call and leaves the list empty, so a test can call
    // it once to drop earlier traffic and again to see just the answer to its next message.
    std::vector<Bytes> Take()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return std::exchange(m_Got, {});
    }

private:
    std::mutex m_Lock;
    std::vector<Bytes> m_Got;
};

// VEXA's messages, built here from their documented layouts.
Bytes Own(std::initializer_list<BYTE> addressAndData, BYTE command = kMakerDT1, BYTE device = 0x10)
{
    // The header is the device and the model bytes 00 00 64; the four address bytes come first in
    // the list. With kMakerRQ1 the bytes after the address are the size instead of data. The
    // device can be changed to test messages meant for another one, or for all with 7F.
    return MakeMakerSysEx({device, 0x00, 0x00, 0x64}, command, addressAndData);
}
Bytes Gs(std::initializer_list<BYTE> addressAndData, BYTE command = kMakerDT1)
{
    // GS messages carry 42 in place of the three model bytes, and their address has three bytes,
    // not four.
    return MakeMakerSysEx({0x10, 0x42}, command, addressAndData);
}
// The expansion load request: boards of slots A to D where a request's size would be.
Bytes Load(BYTE a, BYTE b, BYTE c, BYTE d)
{
    return Own({0x0F, 0x00, 0x30, 0x00, a, b, c, d}, kMakerRQ1);
}
// The checksum is the byte before F7. The mask keeps the changed value a data byte: 7F becomes 00,
// not 80, which would be a status byte and end the message early.
Bytes WithWrongChecksum(Bytes m)
{
    m[m.size() - 2] = (m[m.size() - 2] + 1) & 0x7F;
    return m;
}

// The reply names the module's own device, 10, also when the request was addressed to 7F.
const Bytes kIdentityReply{0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x64, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xF7};

class CantaraPeerTest : public ::testing::Test {
protected:
    // The sender is set before any message is fed, so no reply is missed. m_Wire belongs to the
    // fixture and so outlives the peers, which are local to the test bodies.
    std::unique_ptr<CCantaraPeer> MakePeer()
    {
        auto peer = std::make_unique<CCantaraPeer>();
        peer->SetSender(m_Wire.Sender());
        return peer;
    }
    static void Feed(CCantaraPeer& peer, const Bytes& bytes) { peer.Receive(bytes.data(), bytes.size()); }

    Wire m_Wire;
};

// The slots line is there even for a fresh module. Part defaults are not listed, so this value
// also means that nothing was written.
const std::vector<std::string> kEmptyMemory{"slots 00 00 00 00"};

} // namespace

// Each case feeds its messages to a fresh peer and looks at the result through several views of
// the same memory: part values, GS and own addresses, controllers and the memory listing.
TEST_F(CantaraPeerTest, EveryMessageKindWritesTheModulesMemory)
{
    // The messages of a case go to one peer in the order given; the check runs once, after the
    // last of them.
    struct Case {
        const char* what;
        std::vector<Bytes> sent;
        std::function<void(const CCantaraPeer&)> check;
    };
    const Case cases[] = {
        {"own data set: part volume", {Own({0x18, 0x00, 0x23, 0x09, 0x64})},
         [](const CCantaraPeer& p) {
             // Address 18 00 23 09 is part 3 (23 - 20), offset 09.
             EXPECT_EQ(0x64, p.PartValue(3, 0x09));
             EXPECT_EQ(0x64, p.GsByte(0x40, 0x14, 0x19));  // the same value in the GS part block
             // The neighbouring part still has the default volume, so the write reached one part
             // only.
             EXPECT_EQ(120, p.PartValue(2, 0x09));
         }},
        {"own data set: a sound (16 bytes)", {Own({0x18, 0x00, 0x25, 0x06, 0x57, 0x02, 0x10})},
         [](const CCantaraPeer& p) {
             EXPECT_EQ(0x57, p.PartValue(5, 0x06));
             EXPECT_EQ(0x02, p.PartValue(5, 0x07));
             EXPECT_EQ(0x10, p.PartValue(5, 0x08));
         }},
        {"own data set: two bytes carried over the address", {Own({0x18, 0x00, 0x2F, 0x7F, 0x03, 0x0E})},
         [](const CCantaraPeer& p) {
             // Address bytes have seven bits: the byte after 18 00 2F 7F goes to 18 00 30 00. That
             // is past part 15, the last one, so it is read as a plain own address.
             EXPECT_EQ(0x03, p.PartValue(15, 0x7F));
             EXPECT_EQ(0x0E, p.OwnByte(0x18, 0x00, 0x30, 0x00));
         }},
        {"own data set outside the parts", {Own({0x01, 0x00, 0x00, 0x36, 0x01})},
         [](const CCantaraPeer& p) { EXPECT_EQ(1, p.OwnByte(0x01, 0x00, 0x00, 0x36)); }},
        {"GS part level of part 11", {Gs({0x40, 0x1A, 0x19, 0x64})},
         [](const CCantaraPeer& p) {
             // In block 40 the address byte 1A is part 10, and GS offset 19 is own offset 09. The
             // value must show at both addresses, as they name the same volume.
             EXPECT_EQ(0x64, p.PartValue(10, 0x09));
             EXPECT_EQ(0x64, p.OwnByte(0x18, 0x00, 0x2A, 0x09));
         }},
        {"GS pan of the drum part", {Gs({0x40, 0x10, 0x1C, 0x30})},
         [](const CCantaraPeer& p) { EXPECT_EQ(0x30, p.PartValue(9, 0x10)); }},
        {"GS bank and program", {Gs({0x40, 0x11, 0x00, 0x08, 0x51})},
         [](const CCantaraPeer& p) {
             // Two consecutive GS addresses land on own offsets that are not consecutive: 40 11 00
             // gives offset 06 and 40 11 01 gives offset 08, skipping 07.
             EXPECT_EQ(0x08, p.PartValue(0, 0x06));
             EXPECT_EQ(0x51, p.PartValue(0, 0x08));
         }},
        {"GS part parameter the part map lacks", {Gs({0x40, 0x11, 0x02, 0x03})},
         [](const CCantaraPeer& p) {
             // Without a counterpart in the part map the byte is kept at its GS address alone, and
             // the own offset of the same number stays unset.
             EXPECT_EQ(3, p.GsByte(0x40, 0x11, 0x02));
             EXPECT_EQ(-1, p.PartValue(0, 0x02));
         }},
        {"GS common reverb", {Gs({0x40, 0x01, 0x30, 0x04})},
         [](const CCantaraPeer& p) { EXPECT_EQ(4, p.GsByte(0x40, 0x01, 0x30)); }},
        {"volume controller", {{0xB5, 0x07, 0x50}},
         [](const CCantaraPeer& p) {
             EXPECT_EQ(0x50, p.PartValue(5, 0x09));
             EXPECT_EQ(0x50, p.Controller(5, 7));
             EXPECT_EQ(120, p.PartValue(4, 0x09));
             // It shows as the part's volume, not as a controller of the channel.
             EXPECT_EQ((std::vector<std::string>{"own 18 00 25 09"}), p.Written());
         }},
        {"reverb, chorus and cutoff in running status", {{0xB2, 91, 40, 93, 30, 74, 10}},
         [](const CCantaraPeer& p) {
             // One status byte B2 serves three controller and value pairs. Each must reach part 2
             // at its own offset: 91 at 28, 93 at 27 and 74 at 13.
             EXPECT_EQ(40, p.PartValue(2, 0x28));
             EXPECT_EQ(30, p.PartValue(2, 0x27));
             EXPECT_EQ(10, p.PartValue(2, 0x13));
         }},
        {"a controller without part parameter", {{0xB0, 0x01, 99}, {0xB0, 0x7F, 0x00}},
         [](const CCantaraPeer& p) {
             EXPECT_EQ(99, p.Controller(0, 1));
             // A received value of 0 must differ from -1, which means that the controller never
             // came.
             EXPECT_EQ(0, p.Controller(0, 127));
             EXPECT_EQ(-1, p.Controller(1, 1));
             // No part parameter changes; the memory names the channel's controllers.
             EXPECT_EQ((std::vector<std::string>{"slots 00 00 00 00", "cc 00 01 63", "cc 00 7F 00"}), p.MemoryLines());
             // Written gives the addresses alone, while MemoryLines adds the values (99 is 63 in
             // hex).
             EXPECT_EQ((std::vector<std::string>{"cc 00 01", "cc 00 7F"}), p.Written());
         }},
        {"bank select and program change", {{0xB3, 0x00, 0x79}, {0xB3, 0x20, 0x01}, {0xC3, 0x05}},
         [](const CCantaraPeer& p) {
             // The bank controllers take effect with the program change, which writes all three
             // bytes of the sound.
             EXPECT_EQ(0x79, p.PartValue(3, 0x06));
             EXPECT_EQ(0x01, p.PartValue(3, 0x07));
             EXPECT_EQ(0x05, p.PartValue(3, 0x08));
         }},
        {"a program change alone keeps the bank", {{0xC4, 0x09}},
         [](const CCantaraPeer& p) {
             // No bank was selected, so the default bank 0 and 4 must remain and not be
             // overwritten by an unset one.
             EXPECT_EQ(0, p.PartValue(4, 0x06));
             EXPECT_EQ(4, p.PartValue(4, 0x07));
             EXPECT_EQ(9, p.PartValue(4, 0x08));
         }},
        {"bank select waits for the program change", {{0xB6, 0x00, 0x79}},
         [](const CCantaraPeer& p) {
             // Until a program change comes, the new bank is visible as the channel's controller 0
             // but not in the part's sound.
             EXPECT_EQ(0, p.PartValue(6, 0x06));
             EXPECT_EQ(0x79, p.Controller(6, 0));
         }},
        {"the bank stays for the next program change", {{0xB7, 0x00, 0x79}, {0xC7, 0x01}, {0xC7, 0x02}},
         [](const CCantaraPeer& p) {
             // The first program change does not use up the bank: the second, with no bank select
             // before it, still gets 79.
             EXPECT_EQ(0x79, p.PartValue(7, 0x06));
             EXPECT_EQ(0x02, p.PartValue(7, 0x08));
         }},
        {"expansion load request", {Load(0x01, 0x00, 0x00, 0x12)},
         [](const CCantaraPeer& p) {
             // The four bytes fill slots A to D in order. Boards gives numbers and the memory line
             // gives hex, so 12 in the request is board 18 here.
             EXPECT_EQ((std::array<int, 4>{1, 0, 0, 18}), p.Boards());
             EXPECT_EQ(1u, p.BoardLoads());
             EXPECT_EQ((std::vector<std::string>{"slots 01 00 00 12"}), p.MemoryLines());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new peer for each case keeps the defaults that many checks compare with, and the exact
        // memory listings.
        auto peer = MakePeer();
        for (const Bytes& m : c.sent)
            Feed(*peer, m);
        c.check(*peer);
        EXPECT_EQ(0u, peer->WrongChecksums());
        EXPECT_EQ(0u, peer->Malformed());
        // Holds for the whole table: none of these messages, the load request included, is
        // answered.
        EXPECT_TRUE(m_Wire.Take().empty());
    }
}

TEST_F(CantaraPeerTest, AFreshModuleHoldsItsDefaults)
{
    auto peer = MakePeer();
    EXPECT_EQ(kEmptyMemory, peer->MemoryLines());
    // Pairs of own offset and expected value. The last two, 05 and 60, have no default and must
    // read as -1.
    const std::pair<BYTE, int> defaults[] = {{0x06, 0},  {0x07, 4},   {0x08, 0},    {0x09, 120}, {0x10, 64},
                                             {0x28, 20}, {0x27, 0},   {0x13, 64},   {0x0C, 100}, {0x1E, 127},
                                             {0x44, 1},  {0x4B, 15},  {0x05, -1},   {0x60, -1}};
    for (int part = 0; part < CCantaraPeer::kParts; ++part)
        for (const auto& [offset, value] : defaults)
            EXPECT_EQ(value, peer->PartValue(part, offset)) << part << " " << int(offset);
    EXPECT_EQ(-1, peer->PartValue(16, 0x09));
    EXPECT_EQ(-1, peer->PartValue(-1, 0x09));
    // A default shows through the GS address too: 40 11 19 is the volume of part 0.
    EXPECT_EQ(120, peer->GsByte(0x40, 0x11, 0x19));
    EXPECT_EQ(-1, peer->GsByte(0x40, 0x11, 0x02));
    // The address byte 30 follows that of part 15 (2F), so there is no part and no default,
    // although the offset is that of the volume.
    EXPECT_EQ(-1, peer->OwnByte(0x18, 0x00, 0x30, 0x09));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), peer->Boards());
}

TEST_F(CantaraPeerTest, AGsResetRestoresThePartsAndKeepsTheBoards)
{
    auto peer = MakePeer();
    // Boards, a part value, an own byte outside the parts, a GS byte, a selected bank and a
    // controller are all set first, so the reset at the end of the list meets one of each kind.
    Feed(*peer, Load(2, 3, 0, 0));
    Feed(*peer, Own({0x18, 0x00, 0x21, 0x09, 0x10}));
    Feed(*peer, Own({0x01, 0x00, 0x00, 0x36, 0x01}));
    Feed(*peer, Gs({0x40, 0x01, 0x30, 0x04}));
    // Bank select without a program change, so the bank is still waiting when the reset comes.
    Feed(*peer, {0xB1, 0x00, 0x79});
    Feed(*peer, {0xB1, 0x01, 0x20});
    Feed(*peer, Gs({0x40, 0x00, 0x7F, 0x00}));
    EXPECT_EQ(1u, peer->GsResets());
    EXPECT_EQ(120, peer->PartValue(1, 0x09));
    EXPECT_EQ(-1, peer->GsByte(0x40, 0x01, 0x30));
    EXPECT_EQ(-1, peer->Controller(1, 1));
    // The own byte outside the parts and the boards survive; the part value, the GS byte and the
    // controllers are gone.
    EXPECT_EQ((std::vector<std::string>{"own 01 00 00 36 01", "slots 02 03 00 00"}), peer->MemoryLines());
    Feed(*peer, {0xC1, 0x05});  // the bank selected before the reset is gone
    EXPECT_EQ(0, peer->PartValue(1, 0x06));
    EXPECT_EQ(5, peer->PartValue(1, 0x08));
}

TEST_F(CantaraPeerTest, RepliesHaveTheirBytesAndValidChecksums)
{
    // Replies are compared byte for byte. The checksum brings the sum from the address on to a
    // multiple of 128: for 18 00 23 08 00 64 00 the sum is A7, which leaves 27, and 80 - 27 is 59.
    // An address without a value is sent as 00, as the last data byte there shows. An empty list
    // means that no reply is allowed.
    const struct {
        const char* what;
        Bytes request;
        std::vector<Bytes> replies;
        int code;  // the program's classification of the reply; 0 none
    } cases[] = {
        {"own memory: program, volume and a byte without default",
         Own({0x18, 0x00, 0x23, 0x08, 0x00, 0x00, 0x00, 0x03}, kMakerRQ1),
         {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x64, 0x12, 0x18, 0x00, 0x23, 0x08, 0x00, 0x64, 0x00, 0x59, 0xF7}},
         0},
        {"GS memory: the volume of part 3 from the part map",
         Gs({0x40, 0x14, 0x19, 0x00, 0x00, 0x02}, kMakerRQ1),
         {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x14, 0x19, 0x64, 0x00, 0x2F, 0xF7}},
         0x10008},
        {"GS memory of its own", Gs({0x40, 0x01, 0x30, 0x00, 0x00, 0x01}, kMakerRQ1),
         {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x04, 0x0B, 0xF7}},
         0x10003},
        {"identity", {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}, {kIdentityReply}, 0x0800000A},
        {"identity asked of every device", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {kIdentityReply}, 0x0800000A},
        {"own memory asked of every device", Own({0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01}, kMakerRQ1, 0x7F),
         {{0xF0, 0x41, 0x10, 0x00, 0x00, 0x64, 0x12, 0x18, 0x00, 0x20, 0x09, 0x78, 0x47, 0xF7}},
         0},
        {"nothing for a size of 0", Own({0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x00}, kMakerRQ1), {}, 0},
        {"nothing for another device", Own({0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01}, kMakerRQ1, 0x11), {}, 0},
        {"nothing for the arranger's model",
         MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerRQ1, {0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01}), {}, 0},
        {"nothing for a request without size", Own({0x18, 0x00, 0x20, 0x09, 0x01}, kMakerRQ1), {}, 0},
        {"nothing for the expansion load request", Load(1, 2, 3, 4), {}, 0},
        {"nothing for another device's identity request", {0xF0, 0x7E, 0x11, 0x06, 0x01, 0xF7}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = MakePeer();
        // Gives the replies something other than defaults to carry: the volume of part 3 and the
        // GS reverb byte.
        Feed(*peer, Own({0x18, 0x00, 0x23, 0x09, 0x64}));
        Feed(*peer, Gs({0x40, 0x01, 0x30, 0x04}));
        // Empties the wire so that what follows is the answer to the request alone.
        m_Wire.Take();
        Feed(*peer, c.request);
        std::vector<Bytes> got = m_Wire.Take();
        EXPECT_EQ(c.replies, got);
        for (const Bytes& reply : got) {
            // Identity replies start with 7E and have no maker checksum, so the check is for the
            // maker's messages only.
            if (reply[1] == kMakerId) {
                EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(reply.data(), reply.size()));
            }
            int code = -1;
            int part = -1;
            // The program's classifier gets the message without its F0, hence the pointer one
            // further and the length one less.
            SysExIdentify(reply.data() + 1, static_cast<int>(reply.size()) - 1, true, &code, &part);
            // A code of 0 in the table stands for a reply the classifier does not know; code must
            // then still hold the -1 it started with.
            EXPECT_EQ(c.code ? c.code : -1, code);
        }
        // The requests left unanswered had right checksums, so their silence comes from the
        // device, model, size or address.
        EXPECT_EQ(0u, peer->WrongChecksums());
    }
}

TEST_F(CantaraPeerTest, LargeRequestsAreAnsweredInPieces)
{
    auto peer = MakePeer();
    Feed(*peer, Own({0x18, 0x00, 0x21, 0x09, 0x33}));
    m_Wire.Take();
    // The size has seven bits a byte: 02 00 is 2 * 128 = 256.
    Feed(*peer, Own({0x18, 0x00, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00}, kMakerRQ1));  // 256 bytes
    std::vector<Bytes> got = m_Wire.Take();
    ASSERT_EQ(2u, got.size());
    const Bytes firstAddress{0x18, 0x00, 0x20, 0x00};
    const Bytes secondAddress{0x18, 0x00, 0x21, 0x00};
    // Seven bytes (F0, 41, device, three of the model, command) come before the address, which
    // takes bytes 7 to 10; the data start at byte 11. The second piece starts 128 addresses on,
    // which carries 20 00 to 21 00, the next part.
    EXPECT_EQ(firstAddress, Bytes(got[0].begin() + 7, got[0].begin() + 11));
    EXPECT_EQ(secondAddress, Bytes(got[1].begin() + 7, got[1].begin() + 11));
    for (const Bytes& piece : got) {
        // 13 bytes surround the data: seven of header, four of address, the checksum and F7.
        EXPECT_EQ(13u + 128u, piece.size());
        EXPECT_EQ(MakerCheck::Right, CheckMakerSysEx(piece.data(), piece.size()));
    }
    // Each piece covers one part here, so the same index gives the default volume of part 0 in the
    // first and the value written to part 1 in the second.
    EXPECT_EQ(120, got[0][11 + 0x09]);
    EXPECT_EQ(0x33, got[1][11 + 0x09]);

    // The most a request gets, however large its size.
    Feed(*peer, Own({0x18, 0x00, 0x20, 0x00, 0x7F, 0x7F, 0x7F, 0x7F}, kMakerRQ1));
    got = m_Wire.Take();
    // The size asked for is 2^28 - 1 bytes. The reply stops at kLargestReply, sent in full pieces.
    EXPECT_EQ(CCantaraPeer::kLargestReply / CCantaraPeer::kLargestPiece, got.size());
    // A GS request in two pieces, the second 128 addresses on, past the part block: 40 12 7F.
    Feed(*peer, Gs({0x40, 0x11, 0x7F, 0x00, 0x01, 0x10}, kMakerRQ1));
    got = m_Wire.Take();
    ASSERT_EQ(2u, got.size());
    // The size 00 01 10 is 128 + 16 = 144 bytes. A GS message has 10 bytes around its data: five
    // of header, three of address, the checksum and F7.
    EXPECT_EQ(10u + 128u, got[0].size());
    EXPECT_EQ(10u + 16u, got[1].size());
    EXPECT_EQ((Bytes{0x40, 0x12, 0x7F}), Bytes(got[1].begin() + 5, got[1].begin() + 8));
}

TEST_F(CantaraPeerTest, TheExpansionLoadRequestFillsTheSlots)
{
    // As the module page sends it: 17 bytes, the maker's checksum from the address on.
    const Bytes request{0xF0, 0x41, 0x10, 0x00, 0x00, 0x64, 0x11, 0x0F, 0x00,
                        0x30, 0x00, 0x01, 0x00, 0x00, 0x12, 0x2E, 0xF7};
    // Ties the Load helper to the literal bytes, checksum included: 0F + 30 + 01 + 12 is 52, and
    // 80 - 52 is 2E. The test stops here on a difference, as most cases below rely on the helper.
    ASSERT_EQ(request, Load(1, 0, 0, 18));
    // The loads column counts those after the first load that each case starts with. A request
    // with one unknown board (19) is refused as a whole: the valid board 1 beside it must not
    // reach slot A.
    const struct {
        const char* what;
        Bytes message;
        std::array<int, 4> boards;
        size_t loads;
        size_t refused;
        size_t wrong;
    } cases[] = {
        {"boards 1 and 18 into A and D", request, {1, 0, 0, 18}, 1, 0, 0},
        {"every slot emptied", Load(0, 0, 0, 0), {0, 0, 0, 0}, 1, 0, 0},
        {"a board the module does not know", Load(1, 19, 0, 0), {5, 6, 7, 8}, 0, 1, 0},
        {"three boards only", Own({0x0F, 0x00, 0x30, 0x00, 0x01, 0x02, 0x03}, kMakerRQ1), {5, 6, 7, 8}, 0, 1, 0},
        {"a wrong checksum", WithWrongChecksum(request), {5, 6, 7, 8}, 0, 0, 1},
        {"another device", Own({0x0F, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00}, kMakerRQ1, 0x11), {5, 6, 7, 8}, 0, 0,
         0},
        {"a data set to the same address", Own({0x0F, 0x00, 0x30, 0x00, 0x01}), {5, 6, 7, 8}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = MakePeer();
        // Four different boards, none of them 0, so that slots left alone can be told from slots
        // emptied or filled in part.
        Feed(*peer, Load(5, 6, 7, 8));
        // Clears the count of checked messages but not that of the loads, which is why the checks
        // below expect 1 message yet 1 + loads.
        peer->ClearTrace();
        Feed(*peer, c.message);
        EXPECT_EQ(c.boards, peer->Boards());
        EXPECT_EQ(1 + c.loads, peer->BoardLoads());
        EXPECT_EQ(c.refused, peer->RefusedLoads());
        EXPECT_EQ(c.wrong, peer->WrongChecksums());
        // The message is counted whether it was loaded, refused, wrong or meant for another
        // device.
        EXPECT_EQ(1u, peer->CheckedSysEx());
        EXPECT_TRUE(m_Wire.Take().empty());
    }
}

// One wrong message of each kind: own data set, GS data set, GS reset and request, then a data set
// that has its right checksum but no F7.
TEST_F(CantaraPeerTest, WrongChecksumsAreCountedAndChangeNothing)
{
    auto peer = MakePeer();
    Feed(*peer, WithWrongChecksum(Own({0x18, 0x00, 0x20, 0x09, 0x10})));
    Feed(*peer, WithWrongChecksum(Gs({0x40, 0x11, 0x19, 0x10})));
    Feed(*peer, WithWrongChecksum(Gs({0x40, 0x00, 0x7F, 0x00})));
    Feed(*peer, WithWrongChecksum(Own({0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01}, kMakerRQ1)));
    Bytes cut = Own({0x18, 0x00, 0x20, 0x09, 0x10});
    cut.pop_back();
    // The message without its end must still count as checked and wrong, and its volume of 10 must
    // not be stored.
    cut.push_back(0xC0);  // a status byte ends it
    Feed(*peer, cut);
    EXPECT_EQ(5u, peer->CheckedSysEx());
    EXPECT_EQ(5u, peer->WrongChecksums());
    EXPECT_EQ(120, peer->PartValue(0, 0x09));
    EXPECT_EQ(0u, peer->GsResets());
    EXPECT_EQ(kEmptyMemory, peer->MemoryLines());
    // The fourth message was a request, and a wrong checksum must keep it from being answered.
    EXPECT_TRUE(m_Wire.Take().empty());
}

// The peer's own map agrees with the program's maps, its classifier and its parameter table.
TEST(CantaraPeerAddresses, TheMapAgreesWithTheProgramsMaps)
{
    // Starts at -1 so that both maps are also compared on a number that is no part.
    for (int part = -1; part < CCantaraPeer::kParts; ++part) {
        SCOPED_TRACE(part);
        EXPECT_EQ(PartToAddressByte(part, 0x40), CCantaraPeer::PartGsByte(part));
        EXPECT_EQ(PartToSystemAddressByte(part, 0x18), CCantaraPeer::PartOwnByte(part));
        int byte = CCantaraPeer::PartGsByte(part);
        if (byte < 0)
            continue;
        // The way back must give the same part, so no two parts share an address byte.
        EXPECT_EQ(part, CCantaraPeer::PartOfGsByte(static_cast<BYTE>(byte)));
        // The classifier reads the first two address bytes: the block, then the part.
        unsigned char a[2] = {0x40, static_cast<unsigned char>(byte)};
        int code = -1;
        int classified = -1;
        EXPECT_TRUE(ClassifyPartAddress(a, &code, &classified));
        EXPECT_EQ(part, classified);
    }
    EXPECT_EQ(-1, CCantaraPeer::PartOwnByte(CCantaraPeer::kParts));  // the module has no tone parts
    EXPECT_EQ(-1, CCantaraPeer::PartGsByte(CCantaraPeer::kParts));
    // 0F and 20 lie just outside the bytes 10 to 1F that the sixteen parts use.
    EXPECT_EQ(-1, CCantaraPeer::PartOfGsByte(0x20));
    EXPECT_EQ(-1, CCantaraPeer::PartOfGsByte(0x0F));

    // A controller with a part parameter: the GS offset the program gives it holds the same
    // parameter, at the own offset of the program's parameter table.
    for (int controller = 1; controller < 128; ++controller) {
        SCOPED_TRACE(controller);
        int own = CCantaraPeer::OwnOffsetOfController(controller);
        int gs = ControllerToGsAddress(controller);
        // Both maps must agree on whether the controller has a part parameter at all; the offsets
        // are compared only when both have one.
        EXPECT_EQ(own >= 0, gs >= 0);
        if (own < 0 || gs < 0)
            continue;
        // Controller 7, for example, has GS offset 19, which the peer turns into own offset 09,
        // the same as it gives for the controller directly.
        EXPECT_EQ(own, CCantaraPeer::OwnOffsetOfGs(gs));
        EXPECT_EQ(controller, GsAddressToController(gs));
        // The last of the four own address bytes is the offset within the part.
        EXPECT_EQ(own, Controller4Parts[controller].OwnAddress[3]);
        EXPECT_EQ(CCantaraPeer::DefaultPartValue(static_cast<BYTE>(own)), Controller4Parts[controller].Default & 0xFF);
    }
    // The parameters beyond the controllers that both maps hold.
    for (int row : {PART_PARAMETER_PROGRAM, 132, 145, 148}) {
        SCOPED_TRACE(row);
        int own = Controller4Parts[row].OwnAddress[3];
        // Here the table's GS address, whose third byte is the offset, takes the place of the
        // controller lookup.
        EXPECT_EQ(own, CCantaraPeer::OwnOffsetOfGs(Controller4Parts[row].GsAddress[2]));
        EXPECT_EQ(CCantaraPeer::DefaultPartValue(static_cast<BYTE>(own)), Controller4Parts[row].Default & 0xFF);
    }
}

// VEXA's threads send to the module while a reader looks at it and its replies go out.
TEST(CantaraPeerThreads, MessagesRepliesAndReadersAtOnce)
{
    CCantaraPeer peer;
    std::atomic<int> replies{0};
    // The counter is atomic because the sender may be called from several threads.
    peer.SetSender([&](const BYTE*, size_t) {
        ++replies;
        return true;
    });
    constexpr int kRounds = 50;
    std::vector<std::thread> senders;
    // Each thread has its own kind of message: 0 writes the volume of part 0, 1 loads boards and 2
    // asks for that same volume. The answers depend on timing, so they are counted and not
    // compared.
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&peer, t] {
            for (int i = 0; i < kRounds; ++i) {
                // i % 19 keeps the board number within 0 to 18, so every load is accepted and the
                // final count is exact.
                Bytes m = t == 0   ? Own({0x18, 0x00, 0x20, 0x09, BYTE(i)})
                          : t == 1 ? Load(BYTE(i % 19), 0, 0, 0)
                                   : Own({0x18, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01}, kMakerRQ1);
                peer.Receive(m.data(), m.size());
                // Each thread uses a channel of its own, 1 to 3, so the last value on each is
                // certain whatever the order of the threads.
                BYTE cc[3] = {BYTE(0xB1 + t), 0x07, BYTE(i)};
                peer.Receive(cc, 3);
            }
        });
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // Runs until the senders have finished, so that reads fall between their writes. The
        // results are dropped, as only reading at the same time matters.
        while (!done) {
            peer.MemoryLines();
            peer.Boards();
            peer.PartValue(1, 0x09);
            std::this_thread::yield();
        }
    });
    for (auto& s : senders)
        s.join();
    done = true;
    reader.join();
    // Only thread 2 asks for anything, one reply a round. The count is read right after the joins,
    // so the replies must have gone out by then.
    EXPECT_EQ(kRounds, replies.load());
    // One thread alone writes this volume, so it ends at the value of the last round, 49.
    EXPECT_EQ(kRounds - 1, peer.PartValue(0, 0x09));
    for (int part = 1; part <= 3; ++part)
        EXPECT_EQ(kRounds - 1, peer.PartValue(part, 0x09));
    EXPECT_EQ(static_cast<size_t>(kRounds), peer.BoardLoads());
    EXPECT_EQ(0u, peer.WrongChecksums());
    // Closed while replies, which the sender counts into, still exists: peer was declared first
    // and is destroyed after it.
    peer.Close();
}
