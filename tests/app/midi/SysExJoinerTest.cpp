// The joiner of SysEx pieces: a SysEx that travelled in pieces comes back whole once its last piece
// came; what cannot be put together (a rest without its beginning, one cut short by a new SysEx,
// one longer than it keeps) never comes back, in part or whole, and nothing beside it is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/midi/AppMidi.h"

namespace {

using Bytes = std::vector<BYTE>;

// A SysEx of length bytes, its data bytes numbered from tag.
Bytes SysEx(size_t length, int tag)
{
    Bytes m(length);
    for (size_t i = 0; i < length; ++i)
        m[i] = static_cast<BYTE>((static_cast<size_t>(tag) + i) & 0x7F);
    m.front() = 0xF0;
    m.back() = 0xF7;
    return m;
}

// Pieces of at most 256 bytes, as a message ring carries them.
std::vector<Bytes> Pieces(const Bytes& message)
{
    std::vector<Bytes> pieces;
    for (size_t at = 0; at < message.size(); at += 256)
        pieces.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                            message.begin() + static_cast<std::ptrdiff_t>(std::min(message.size(), at + 256)));
    return pieces;
}

std::vector<Bytes> Join(CSysExJoiner& joiner, const std::vector<Bytes>& pieces)
{
    std::vector<Bytes> whole;
    for (const Bytes& piece : pieces) {
        const BYTE* bytes = nullptr;
        int length = 0;
        if (joiner.Take(piece.data(), static_cast<int>(piece.size()), &bytes, &length))
            whole.emplace_back(bytes, bytes + length);
    }
    return whole;
}

std::vector<Bytes> Concat(std::initializer_list<std::vector<Bytes>> lists)
{
    std::vector<Bytes> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

TEST(SysExJoiner, WhatIsWholeComesBackOnceAndWhatIsNotNever)
{
    const Bytes small = SysEx(11, 1);
    const Bytes dump = SysEx(4000, 2);
    const Bytes longest = SysEx(CSysExJoiner::kMaxLength, 3);
    const Bytes tooLong = SysEx(CSysExJoiner::kMaxLength + 1, 4);
    const Bytes exact = SysEx(256, 5);
    const Bytes shortInLong{0x90, 0x40, 0x7F};
    std::vector<Bytes> dumpPieces = Pieces(dump);
    const std::vector<Bytes> dumpHead(dumpPieces.begin(), dumpPieces.begin() + 3);
    const std::vector<Bytes> dumpRest(dumpPieces.begin() + 3, dumpPieces.end());
    const struct {
        const char* name;
        std::vector<Bytes> pieces;
        std::vector<Bytes> whole;
        size_t dropped;
    } cases[] = {
        {"one piece", {small}, {small}, 0},
        {"a SysEx of 256 bytes", {exact}, {exact}, 0},
        {"a bulk dump in 16 pieces", dumpPieces, {dump}, 0},
        {"the longest kept", Pieces(longest), {longest}, 0},
        {"one byte longer: dropped whole, the next one whole", Concat({Pieces(tooLong), {small}}), {small}, 1},
        {"a short message in a long one", {shortInLong}, {shortInLong}, 0},
        {"a rest without its beginning", Concat({dumpRest, {small}}), {small}, dumpRest.size()},
        {"cut short by a new SysEx", Concat({dumpHead, {small}, dumpPieces}), {small, dump}, 1},
        {"an F7 alone ends one", {Bytes(dump.begin(), dump.end() - 1), Bytes{0xF7}}, {dump}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSysExJoiner joiner;
        EXPECT_EQ(Join(joiner, c.pieces), c.whole);
        EXPECT_EQ(joiner.Dropped(), c.dropped);
    }
}

// A piece lost on the way: the SysEx that waits for its rest is dropped, its rest with it, and never
// comes back without that piece; the next SysEx comes back whole. Nothing open, nothing is dropped.
TEST(SysExJoiner, ALostPieceDropsTheSysExItBelongsTo)
{
    const Bytes small = SysEx(11, 1);
    const Bytes dump = SysEx(1000, 2);
    const std::vector<Bytes> pieces = Pieces(dump);
    CSysExJoiner joiner;
    joiner.Break();
    EXPECT_EQ(joiner.Dropped(), 0u);
    EXPECT_TRUE(Join(joiner, {pieces[0], pieces[1]}).empty());
    joiner.Break();  // pieces[2] lost
    EXPECT_EQ(Join(joiner, {pieces[3], small}), std::vector<Bytes>{small});
    EXPECT_EQ(joiner.Dropped(), 2u);  // the dump, and its last piece without its beginning
    EXPECT_EQ(Join(joiner, pieces), std::vector<Bytes>{dump});
}
