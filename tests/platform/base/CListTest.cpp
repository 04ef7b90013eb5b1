#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Base.h"

namespace {

std::vector<int> Items(const CList<int>& list)
{
    std::vector<int> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}

} // namespace

TEST(CList, PositionsStayValidWhileOtherNodesChange)
{
    CList<int> list(2);
    POSITION a = list.AddTail(1);
    POSITION b = list.AddTail(2);
    POSITION c = list.AddTail(3);
    for (int i = 0; i < 50; ++i)
        list.AddHead(100 + i);  // many new blocks
    list.RemoveAt(b);
    list.InsertAfter(a, 20);
    list.InsertBefore(c, 25);
    EXPECT_EQ(list.GetAt(a), 1);
    EXPECT_EQ(list.GetAt(c), 3);
    while (list.GetHead() >= 100)
        list.RemoveHead();
    EXPECT_EQ(Items(list), (std::vector<int>{1, 20, 25, 3}));
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(CList, WalksBothWaysAndFinds)
{
    CList<int> list;
    for (int i = 0; i < 5; ++i)
        list.AddTail(i);
    std::vector<int> back;
    for (POSITION pos = list.GetTailPosition(); pos;)
        back.push_back(list.GetPrev(pos));
    EXPECT_EQ(back, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list.GetAt(list.Find(3)), 3);
    EXPECT_EQ(list.Find(9), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), 2);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    EXPECT_EQ(list.RemoveTail(), 4);
    EXPECT_EQ(list.RemoveHead(), 0);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
}

TEST(CList, DestroysEveryElementOnce)
{
    auto counter = std::make_shared<int>(0);
    {
        CList<std::shared_ptr<int>> list(3);
        for (int i = 0; i < 10; ++i)
            list.AddTail(counter);
        EXPECT_EQ(counter.use_count(), 11);
        list.RemoveAt(list.FindIndex(4));
        list.RemoveHead();
        EXPECT_EQ(counter.use_count(), 9);
        list.RemoveAll();
        EXPECT_EQ(counter.use_count(), 1);
        list.AddTail(counter);  // reusable after RemoveAll
    }
    EXPECT_EQ(counter.use_count(), 1);
}

// Growing blocks (up to blocks of huge pages) and nodes from an arena that two lists fill in turn
// (one region larger than needed, many small regions, an arena whose creator lets go half way): the
// nodes of every block, those taken fresh, those reused, hold their elements apart; a list emptied
// first leaves the arena's memory to the other, which still holds its elements.
TEST(CList, GrowingBlocksAndArenasKeepEveryElement)
{
    struct Case {
        int blockSize;
        int maxBlockSize;
        size_t arenaBytes;  // the arena's expected size (0: none)
        bool letGoHalfWay;  // the arena's creator lets go when half the elements are in
    };
    const Case cases[] = {
        {10, 0, 0, false},               // fixed blocks
        {10, 1 << 16, 0, false},         // blocks that grow to several MB
        {10, 1 << 16, 64 << 20, false},  // one region of huge pages, larger than needed
        {10, 1 << 16, 4096, false},      // regions as large as all before them
        {4, 8, 1 << 20, true},           // the lists' own blocks once the arena gives no more
    };
    constexpr int kCount = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockSize << "/" << c.maxBlockSize << "/" << c.arenaBytes << "/"
                                        << c.letGoHalfWay);
        CList<long long> list(c.blockSize, c.maxBlockSize);
        CList<long long> other(c.blockSize, c.maxBlockSize);
        for (int round = 0; round < 2; ++round) {  // the second after the lists gave their memory back
            std::optional<BlockArenaHold> arena;
            if (c.arenaBytes) {
                arena.emplace(c.arenaBytes);
                list.FillFrom(arena->Get());
                other.FillFrom(arena->Get());
            }
            std::vector<POSITION> positions;
            for (int i = 0; i < kCount; ++i) {
                if (i == kCount / 2 && c.letGoHalfWay)
                    arena.reset();
                positions.push_back(list.AddTail(i));
                other.AddTail(-i);
            }
            arena.reset();  // the lists outlive the creator's hold
            for (int i = 0; i < kCount; i += 2)
                list.RemoveAt(positions[i]);
            for (int i = 1; i < kCount; i += 2)
                list.InsertBefore(positions[i], -i);  // reused nodes
            ASSERT_EQ(kCount, list.GetCount());
            long long expected = 1;
            for (POSITION pos = list.GetHeadPosition(); pos; expected += 2) {
                ASSERT_EQ(-expected, list.GetNext(pos));
                ASSERT_EQ(expected, list.GetNext(pos));
            }
            while (!list.IsEmpty())
                list.RemoveHead();
            ASSERT_EQ(kCount, other.GetCount());
            expected = 0;
            for (POSITION pos = other.GetHeadPosition(); pos; ++expected)
                ASSERT_EQ(-expected, other.GetNext(pos));
            while (!other.IsEmpty())
                other.RemoveTail();
        }
    }
}
