#include <gtest/gtest.h>

#include <memory>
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

// Growing blocks (up to blocks of huge pages) and reserved room: the nodes of every block, those
// taken fresh, those reused and those left over when a reserve opens a new block, hold their
// elements apart.
TEST(CList, GrowingBlocksAndReservesKeepEveryElement)
{
    struct Case {
        int blockSize;
        int maxBlockSize;
        int reserveFirst;  // before filling (0: none)
        int reserveLater;  // after a third is filled (0: none)
    };
    const Case cases[] = {
        {10, 0, 0, 0},                   // fixed blocks
        {10, 1 << 16, 0, 0},             // blocks that grow to several MB
        {10, 1 << 16, 300000, 0},        // one block of huge pages, larger than needed
        {10, 1 << 16, 1000, 200000},     // the first block's rest goes to the free list
        {4, 8, 50, 7},                   // a reserve smaller than the next block
    };
    constexpr int kCount = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blockSize << "/" << c.maxBlockSize << "/" << c.reserveFirst << "/"
                                        << c.reserveLater);
        CList<long long> list(c.blockSize, c.maxBlockSize);
        for (int round = 0; round < 2; ++round) {  // the second after the list gave its blocks back
            if (c.reserveFirst)
                ASSERT_TRUE(list.Reserve(c.reserveFirst));
            std::vector<POSITION> positions;
            for (int i = 0; i < kCount; ++i) {
                if (i == kCount / 3 && c.reserveLater)
                    ASSERT_TRUE(list.Reserve(c.reserveLater));
                positions.push_back(list.AddTail(i));
            }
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
        }
    }
}
