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
