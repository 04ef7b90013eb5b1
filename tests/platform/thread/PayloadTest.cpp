// Owned payloads of thread messages: taken by the handler, or freed wherever the message is dropped;
// calls posted to a thread and to the UI thread; plain messages allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Log.h"
#include "platform/thread/Thread.h"

// Counts the allocations of each thread, to show that plain messages make none. The thread
// sanitizer's runtime brings its own operator new, so that build does not count.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXA_NO_ALLOCATION_COUNT 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define VEXA_NO_ALLOCATION_COUNT 1
#endif

namespace {
thread_local long t_Allocations = 0;
}

#ifndef VEXA_NO_ALLOCATION_COUNT
void* operator new(std::size_t size)
{
    ++t_Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

constexpr UINT TM_TAKE = WM_APP + 1;   // the handler takes a Tracked payload
constexpr UINT TM_LEAVE = WM_APP + 2;  // the handler does not take it
constexpr UINT TM_END = WM_APP + 3;
constexpr UINT TM_TEXT = WM_APP + 4;   // the handler takes a CString

// An object whose copies alive are counted.
struct Tracked {
    explicit Tracked(int v) : value(v) { ++alive; }
    ~Tracked() { --alive; }
    int value;
    static std::atomic<int> alive;
};
std::atomic<int> Tracked::alive{0};

class CReceiver : public CWinThread {
public:
    void OnTake(WPARAM, LPARAM lParam)
    {
        std::unique_ptr<Tracked> t = TakeThreadPayload<Tracked>(lParam);
        wrongTypeTaken = wrongTypeTaken || TakeThreadPayload<CString>(lParam) != nullptr;
        std::lock_guard<std::mutex> lock(m);
        taken.push_back(t ? t->value : -1);
        kept.push_back(std::move(t));  // the handler owns it now
    }
    void OnLeave(WPARAM, LPARAM lParam)
    {
        // Wrong type: not taken, and freed after the handler.
        wrongTypeTaken = wrongTypeTaken || TakeThreadPayload<CString>(lParam) != nullptr;
        ++left;
    }
    void OnEnd(WPARAM, LPARAM) { AfxEndThread(0); }
    void OnText(WPARAM, LPARAM lParam)
    {
        std::unique_ptr<CString> text = TakeThreadPayload<CString>(lParam);
        std::lock_guard<std::mutex> lock(m);
        texts.push_back(text ? text->Str() : "(none)");
    }

    std::mutex m;
    std::vector<int> taken;
    std::vector<std::unique_ptr<Tracked>> kept;
    std::vector<std::string> texts;
    std::atomic<int> left{0};
    std::atomic<bool> wrongTypeTaken{false};
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CReceiver, CWinThread)
    ON_THREAD_MESSAGE(TM_TAKE, OnTake)
    ON_THREAD_MESSAGE(TM_LEAVE, OnLeave)
    ON_THREAD_MESSAGE(TM_END, OnEnd)
    ON_THREAD_MESSAGE(TM_TEXT, OnText)
END_THREAD_MESSAGE_MAP()

bool PostTracked(DWORD thread, UINT message, int value)
{
    return PostThreadPayload(thread, message, 0, std::make_unique<Tracked>(value));
}

class PayloadTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
    void TearDown() override { EXPECT_EQ(0, Tracked::alive.load()); }
};

} // namespace

TEST_F(PayloadTest, TheHandlerTakesWhatItWantsAndTheRestIsFreedAfterIt)
{
    auto* t = new CReceiver;
    t->m_bAutoDelete = false;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(PostTracked(t->m_nThreadID, TM_TAKE, i));
        ASSERT_TRUE(PostTracked(t->m_nThreadID, TM_LEAVE, 100 + i));
    }
    ASSERT_TRUE(PostThreadText(t->m_nThreadID, TM_TEXT, 0, "Cantara-2 \x8D"));
    ASSERT_TRUE(t->PostThreadMessage(TM_TEXT, 0, 12345));  // a plain message: nothing to take
    EXPECT_EQ(100, Tracked::alive.load());
    ASSERT_TRUE(t->CreateThread());
    ASSERT_TRUE(t->PostThreadMessage(TM_END, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread.get(), 5000));

    ASSERT_EQ(50u, t->taken.size());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(i, t->taken[static_cast<size_t>(i)]);
    EXPECT_EQ(50, t->left.load());
    EXPECT_FALSE(t->wrongTypeTaken.load());
    EXPECT_EQ((std::vector<std::string>{"Cantara-2 \x8D", "(none)"}), t->texts);
    EXPECT_EQ(50, Tracked::alive.load());  // only what the handler kept
    t->kept.clear();
    delete t;
}

TEST_F(PayloadTest, PayloadsStillQueuedWhenTheThreadEndsAreFreed)
{
    // AfxEndThread drops what follows; a thread that never ran drops all; posts after the end fail.
    auto* t = new CReceiver;  // deletes itself
    DWORD id = t->m_nThreadID;
    std::shared_ptr<CEvent> ended = t->m_hThread;
    ASSERT_TRUE(PostTracked(id, TM_TAKE, 1));
    ASSERT_TRUE(PostThreadMessage(id, TM_END, 0, 0));
    for (int i = 0; i < 300; ++i)  // more than one block of the node pool
        ASSERT_TRUE(PostTracked(id, i % 2 ? TM_TAKE : TM_LEAVE, i));
    ASSERT_TRUE(PostThreadText(id, TM_TEXT, 0, "never read"));
    ASSERT_TRUE(t->CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 5000));
    EXPECT_EQ(0, Tracked::alive.load());  // the one taken went with the thread object
    EXPECT_FALSE(PostTracked(id, TM_TAKE, 2));
    EXPECT_FALSE(PostThreadText(id, TM_TEXT, 0, "too late"));
    EXPECT_FALSE(PostTracked(0x7FFFFFF0, TM_TAKE, 3));  // no such thread
    EXPECT_EQ(0, Tracked::alive.load());

    {
        CReceiver never;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(PostTracked(never.m_nThreadID, TM_TAKE, i));
        EXPECT_EQ(10, Tracked::alive.load());
    }
    EXPECT_EQ(0, Tracked::alive.load());
}

namespace {
// A payload whose destructor posts to the queue that drops it, as a record holding a sender might.
struct Reposting {
    CMessageQueue* queue;
    ~Reposting() { posted = queue->Post(TM_TAKE, 0, 0); }
    static std::atomic<int> posted;
};
std::atomic<int> Reposting::posted{-1};
} // namespace

TEST_F(PayloadTest, AClosingQueueFreesPayloadsOutsideItsLock)
{
    CMessageQueue q;
    ThreadPayload payload(std::unique_ptr<Reposting>(new Reposting{&q}));
    ASSERT_TRUE(q.Post(TM_TAKE, 0, payload));
    EXPECT_FALSE(payload);  // the queue holds it
    ThreadPayload second(std::make_unique<Tracked>(5));
    ASSERT_TRUE(q.Post(TM_LEAVE, 7, second));
    MSG msg;
    ASSERT_TRUE(q.Peek(&msg, false));
    EXPECT_EQ(TM_TAKE, msg.message);
    Reposting::posted = -1;
    q.Close();  // would deadlock if the payload were freed under the queue's lock
    EXPECT_EQ(0, Reposting::posted.load());  // refused: the queue is closed
    EXPECT_EQ(0, Tracked::alive.load());

    ThreadPayload refused(std::make_unique<Tracked>(6));
    EXPECT_FALSE(q.Post(TM_LEAVE, 0, refused));
    ASSERT_TRUE(refused);  // still the caller's
    EXPECT_EQ(6, static_cast<Tracked*>(refused.Get())->value);
}

TEST_F(PayloadTest, GetHandsThePayloadOverOrFreesIt)
{
    CMessageQueue q;
    for (int i = 0; i < 3; ++i) {
        ThreadPayload p(std::make_unique<Tracked>(i));
        ASSERT_TRUE(q.Post(TM_TAKE, static_cast<WPARAM>(i), p));
    }
    MSG msg;
    ThreadPayload got;
    ASSERT_TRUE(q.Get(&msg, 0, &got));
    std::unique_ptr<Tracked> first = got.Release<Tracked>();
    ASSERT_TRUE(first);
    EXPECT_EQ(reinterpret_cast<LPARAM>(first.get()), msg.lParam);
    EXPECT_EQ(0, first->value);
    ASSERT_TRUE(q.Get(&msg, 0));  // nobody receives it: freed
    EXPECT_EQ(2, Tracked::alive.load());
    ASSERT_TRUE(q.Peek(&msg, true, &got));
    EXPECT_EQ(nullptr, got.Release<CString>());  // the wrong type stays in the payload
    EXPECT_EQ(2, static_cast<Tracked*>(got.Get())->value);
    got.Reset();
    EXPECT_EQ(1, Tracked::alive.load());
}

TEST_F(PayloadTest, APlainLoopTakesPayloadsThroughDispatchMessage)
{
    // A thread without a thread object: GetMessage keeps the payload for DispatchMessage, which
    // runs posted calls; an unclaimed payload is freed after its dispatch.
    std::vector<int> seen;
    int aliveAfterFirst = -1;
    std::thread worker([&] {
        DWORD self = GetCurrentThreadId();
        CurrentThreadQueue();
        PostTracked(self, TM_LEAVE, 1);
        PostThreadCall(self, [&] { seen.push_back(Tracked::alive.load()); });
        PostThreadCall(self, [&] { seen.push_back(-2); });
        PostTracked(self, TM_LEAVE, 2);
        PostQuitMessage(0);
        MSG msg;
        bool first = true;
        while (GetMessage(&msg) > 0) {
            DispatchMessage(&msg);
            if (first)
                aliveAfterFirst = Tracked::alive.load();
            first = false;
        }
    });
    worker.join();
    EXPECT_EQ(1, aliveAfterFirst);                // the first was freed after its dispatch
    EXPECT_EQ((std::vector<int>{1, -2}), seen);  // calls in order, between the messages
}

TEST(ThreadCall, CallsRunOnTheThreadInOrderWithItsMessages)
{
    auto* t = new CReceiver;
    t->m_bAutoDelete = false;
    std::vector<std::string> order;  // written on the receiving thread only
    std::atomic<DWORD> ranOn{0};
    ASSERT_TRUE(PostThreadText(t->m_nThreadID, TM_TEXT, 0, "a"));
    ASSERT_TRUE(PostThreadCall(t->m_nThreadID, [&] {
        ranOn = GetCurrentThreadId();
        order = t->texts;  // what the thread had handled before the call
        order.push_back("call");
    }));
    ASSERT_TRUE(PostThreadText(t->m_nThreadID, TM_TEXT, 0, "b"));
    ASSERT_TRUE(t->CreateThread());
    ASSERT_TRUE(t->PostThreadMessage(TM_END, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread.get(), 5000));
    EXPECT_EQ(t->m_nThreadID, ranOn.load());
    EXPECT_EQ((std::vector<std::string>{"a", "call"}), order);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), t->texts);
    delete t;

    // A call that cannot be posted, or is dropped, is freed unrun.
    auto witness = std::make_shared<int>(0);
    EXPECT_FALSE(PostThreadCall(0x7FFFFFF0, [witness] { ++*witness; }));
    {
        CReceiver never;
        EXPECT_TRUE(PostThreadCall(never.m_nThreadID, [witness] { ++*witness; }));
        EXPECT_EQ(2, witness.use_count());
    }
    EXPECT_EQ(1, witness.use_count());
    EXPECT_EQ(0, *witness);
}

namespace {
constexpr UINT TM_UI_NOTE = WM_APP + 20;

class CWindowApp : public CWinThread {
public:
    void OnNote(WPARAM w, LPARAM) { updates.push_back("note " + std::to_string(w)); }
    std::vector<std::string> updates;  // UI thread only
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CWindowApp, CWinThread)
    ON_THREAD_MESSAGE(TM_UI_NOTE, OnNote)
END_THREAD_MESSAGE_MAP()
} // namespace

TEST(UIThreadPost, WindowUpdatesFromOtherThreadsRunOnTheUIThreadInOrderWithoutWaiting)
{
    EXPECT_FALSE(UIThreadPost([] {}));  // no UI thread
    CWindowApp app;
    UIThreadAttach(&app);
    std::thread midi([&app] {
        for (int i = 0; i < 3; ++i) {
            PostThreadMessage(GetUIThreadId(), TM_UI_NOTE, static_cast<WPARAM>(i), 0);
            // Does not wait: the UI thread is not pumping.
            EXPECT_TRUE(UIThreadPost([&app, i] {
                EXPECT_TRUE(IsUIThread());
                app.updates.push_back("row " + std::to_string(i));
            }));
        }
    });
    midi.join();
    EXPECT_TRUE(app.updates.empty());
    EXPECT_TRUE(UIThreadPost([&app] { app.updates.push_back("own"); }));  // queued as well
    EXPECT_TRUE(app.updates.empty());
    EXPECT_EQ(7, PumpUIThread());
    EXPECT_EQ((std::vector<std::string>{"note 0", "row 0", "note 1", "row 1", "note 2", "row 2", "own"}),
              app.updates);

    auto witness = std::make_shared<int>(0);
    EXPECT_TRUE(UIThreadPost([witness] { ++*witness; }));
    UIThreadDetach();
    EXPECT_FALSE(UIThreadPost([witness] { ++*witness; }));
    EXPECT_EQ(2, witness.use_count());  // still queued in the application's queue
    app.Queue().Close();
    EXPECT_EQ(1, witness.use_count());
    EXPECT_EQ(0, *witness);
}

TEST(MessageQueue, PlainMessagesAllocateNothingOnceThePoolHasGrown)
{
#ifdef VEXA_NO_ALLOCATION_COUNT
    GTEST_SKIP() << "allocations are not counted under the thread sanitizer";
#endif
    auto* t = new CReceiver;
    t->m_bAutoDelete = false;
    MSG msg;
    // Posted and taken on this thread; the receiver never runs.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(PostThreadMessage(t->m_nThreadID, TM_LEAVE, 0, i));
    while (t->Queue().Get(&msg, 0)) {
    }
    long before = t_Allocations;
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 300; ++i)
            PostThreadMessage(t->m_nThreadID, TM_LEAVE, 0, i);
        for (int i = 0; i < 300; ++i)
            t->Queue().Get(&msg, 0);
    }
    EXPECT_EQ(before, t_Allocations);
    // An owned payload costs its own object only.
    before = t_Allocations;
    PostTracked(t->m_nThreadID, TM_TAKE, 1);
    EXPECT_EQ(before + 1, t_Allocations);
    delete t;
}
