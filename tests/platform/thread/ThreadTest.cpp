// Threads: start, message order, posting before the loop and to ended threads, per-class dispatch,
// end of the loop, priorities, names, the lending of an idle thread's place, the queue's node pool.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread/Thread.h"

namespace {

// The three ids lie close above WM_APP, well below the WM_APP + 50 that tests use as an id without
// a handler and the TM_B + 100 that CDerived records as a mark.
constexpr UINT TM_A = WM_APP + 1;
constexpr UINT TM_B = WM_APP + 2;
constexpr UINT TM_END = WM_APP + 3;

// Records what arrives, on which thread; ends on TM_END.
class CRecorder : public CWinThread {
public:
    bool InitInstance() override
    {
        // Runs on the started thread while the test's thread reads initThread later, hence the
        // atomic. Returning initResult false makes the thread skip its loop but still run
        // ExitInstance.
        initThread = GetCurrentThreadId();
        return initResult;
    }
    int ExitInstance() override
    {
        // Signalled on the way out of the thread, so once m_hThread is signalled a wait of 0 ms
        // tells whether ExitInstance ran.
        exited->SetEvent();
        return 7;
    }
    // Appends under m because some tests read seen while the thread still runs. The vector's order
    // is therefore the order in which the handlers ran, across both TM_A and TM_B.
    void OnA(WPARAM w, LPARAM l)
    {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back({TM_A, w, l});
    }
    void OnB(WPARAM w, LPARAM l)
    {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back({TM_B, w, l});
    }
    // Ends the thread from inside a handler: what was queued before TM_END has been handled by
    // then, and what is queued behind it is dropped.
    void OnEnd(WPARAM, LPARAM) { AfxEndThread(3); }

    struct Seen {
        // The id as the handler notes it, not always the one posted: CDerived stores TM_B + 100 to
        // show which handler ran.
        UINT message;
        WPARAM w;
        LPARAM l;
    };
    // Guards seen while the thread runs. Tests read seen without it only after the thread has
    // ended, or when they dispatch on their own thread.
    std::mutex m;
    std::vector<Seen> seen;
    std::atomic<DWORD> initThread{0};
    // Set it before CreateThread; the new thread reads it without a lock.
    bool initResult = true;
    std::shared_ptr<CEvent> exited = std::make_shared<CEvent>(true);

    DECLARE_THREAD_MESSAGE_MAP()
};

// Binding TM_END here also serves CDerived and CBlocker, whose tables fall back to this one, so
// StopAndWait can end threads of those classes too.
BEGIN_THREAD_MESSAGE_MAP(CRecorder, CWinThread)
    ON_THREAD_MESSAGE(TM_A, OnA)
    ON_THREAD_MESSAGE(TM_B, OnB)
    ON_THREAD_MESSAGE(TM_END, OnEnd)
END_THREAD_MESSAGE_MAP()

// A derived class that binds TM_B to a handler of its own; TM_A stays its base's.
class CDerived : public CRecorder {
public:
    void OnOwnB(WPARAM w, LPARAM l)
    {
        std::lock_guard<std::mutex> lock(m);
        // The added 100 marks that this handler ran and not CRecorder::OnB, which would store
        // plain TM_B.
        seen.push_back({TM_B + 100, w, l});
    }
    DECLARE_THREAD_MESSAGE_MAP()
};

// Naming CRecorder as the base sends ids missing here, TM_A and TM_END among them, on to its
// table. TM_B is found here first, so the base's OnB is not reached.
BEGIN_THREAD_MESSAGE_MAP(CDerived, CRecorder)
    ON_THREAD_MESSAGE(TM_B, OnOwnB)
END_THREAD_MESSAGE_MAP()

// A different thread class that gives TM_A another meaning.
class COther : public CWinThread {
public:
    void OnA(WPARAM w, LPARAM) { got = static_cast<int>(w) * 2; }
    int got = 0;
    DECLARE_THREAD_MESSAGE_MAP()
};

// The base is CWinThread and not CRecorder, so TM_B finds no handler here and its dispatch returns
// false.
BEGIN_THREAD_MESSAGE_MAP(COther, CWinThread)
    ON_THREAD_MESSAGE(TM_A, OnA)
END_THREAD_MESSAGE_MAP()

constexpr UINT TM_BLOCK = WM_APP + 4;

// A recorder whose TM_BLOCK handler holds the thread until released.
class CBlocker : public CRecorder {
public:
    void OnBlock(WPARAM, LPARAM)
    {
        // Signalled before the wait, so a test that has seen entered knows the thread is inside a
        // handler and not idle. The wait is limited to 5 s so that a test that fails before
        // release does not hang the thread for good.
        entered.SetEvent();
        WaitForSingleObject(&release, 5000);
    }
    CEvent entered{true, false};
    CEvent release{true, false};
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CBlocker, CRecorder)
    ON_THREAD_MESSAGE(TM_BLOCK, OnBlock)
END_THREAD_MESSAGE_MAP()

// Runs work in the place of the thread id once that thread idles (has taken what was posted to it
// before); false when it does not within 5 s.
template <class Work>
bool RunOnceIdle(DWORD id, Work work)
{
    // The lend is refused at once when the thread is busy, so this asks again about every
    // millisecond. A false from work looks the same as a refusal: work that returns false is run
    // again, so it should return true once it has done its part.
    for (int i = 0; i < 5000; ++i) {
        if (RunInPlaceOfIdleThread(id, work))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Starts t, ends it with TM_END and waits until it has gone.
void StopAndWait(CWinThread* t)
{
    // Takes a share of the end event before posting, because a thread object that deletes itself
    // may be gone as soon as TM_END is handled. The thread must already have been started, or
    // nothing would take the message.
    std::shared_ptr<CEvent> ended = t->m_hThread;
    // TM_END queues behind what the caller has posted so far, so when the wait returns those
    // messages have been handled and the recorder can be read without its lock.
    ASSERT_TRUE(t->PostThreadMessage(TM_END, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 5000));
}

} // namespace

TEST(Thread, InitInstanceRunsOnTheNewThreadAndTheIdHoldsFromConstruction)
{
    auto* t = new CRecorder;
    // Without this the object would delete itself at the thread's end, and the checks below read
    // it after that.
    t->m_bAutoDelete = false;
    DWORD id = t->m_nThreadID;
    EXPECT_NE(0u, id);
    EXPECT_NE(GetCurrentThreadId(), id);
    // The id is already registered although no system thread runs yet; that is what lets other
    // tests post before CreateThread.
    EXPECT_TRUE(ThreadExists(id));
    ASSERT_TRUE(t->CreateThread());
    EXPECT_FALSE(t->CreateThread());  // once only
    StopAndWait(t);
    EXPECT_EQ(id, t->initThread.load());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->exited.get(), 0));
    EXPECT_FALSE(ThreadExists(id));
    delete t;
}

TEST(Thread, MessagesPostedBeforeTheLoopArriveInOrder)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    // Alternating the two ids checks the order across handlers and not just within one: i = 3 goes
    // out as TM_B with w = 3 and l = -3. The negative l also shows that the sign survives.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(PostThreadMessage(t->m_nThreadID, i % 2 ? TM_B : TM_A, static_cast<WPARAM>(i), -i));
    ASSERT_TRUE(t->CreateThread());
    StopAndWait(t);
    ASSERT_EQ(2000u, t->seen.size());
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(static_cast<WPARAM>(i), t->seen[static_cast<size_t>(i)].w);
        EXPECT_EQ(-i, t->seen[static_cast<size_t>(i)].l);
        EXPECT_EQ(i % 2 ? TM_B : TM_A, t->seen[static_cast<size_t>(i)].message);
    }
    delete t;
}

// A batch leaves the wakes of the threads it posted to until its end: every message still arrives,
// in order, to sleeping threads, with batches inside batches and more threads than a batch notes.
TEST(Thread, PostsOfABatchWakeTheirSleepingThreadsAtItsEnd)
{
    constexpr int kThreads = 20;
    constexpr int kRounds = 5;
    std::vector<CRecorder*> threads;
    for (int i = 0; i < kThreads; ++i) {
        auto* t = new CRecorder;
        t->m_bAutoDelete = false;
        ASSERT_TRUE(t->CreateThread());
        threads.push_back(t);
    }
    // Locks the recorder, since its thread may be appending while the test counts.
    auto count = [](CRecorder* t) {
        std::lock_guard<std::mutex> lock(t->m);
        return t->seen.size();
    };
    for (int round = 0; round < kRounds; ++round) {
        // The threads have gone to sleep (past the spin of their wait) before the batch posts.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            // Both batches live to the end of this block and close in reverse order, inner first.
            // The waiting below has to come after the block, because until then the wakes may
            // still be held back.
            CPostBatch outer;
            for (CRecorder* t : threads)
                ASSERT_TRUE(PostThreadMessage(t->m_nThreadID, TM_A, static_cast<WPARAM>(round), 0));
            CPostBatch inner;
            for (CRecorder* t : threads)
                ASSERT_TRUE(PostThreadMessage(t->m_nThreadID, TM_B, static_cast<WPARAM>(round), 0));
        }
        // Each round adds one TM_A and one TM_B to a thread, so the total is 2 after round 0 and
        // 10 after round 4. Waiting for it each round lets the threads fall asleep again before
        // the next batch.
        const size_t expected = static_cast<size_t>(2 * (round + 1));
        for (CRecorder* t : threads) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (count(t) < expected && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(expected, count(t)) << "round " << round;
        }
    }
    for (CRecorder* t : threads) {
        StopAndWait(t);
        ASSERT_EQ(static_cast<size_t>(2 * kRounds), t->seen.size());
        // Entries come in pairs, one pair a round: entry 5 is TM_B of round 2, as 5 % 2 = 1 and 5
        // / 2 = 2.
        for (size_t i = 0; i < t->seen.size(); ++i) {
            EXPECT_EQ(i % 2 ? TM_B : TM_A, t->seen[i].message);
            EXPECT_EQ(i / 2, t->seen[i].w);
        }
        delete t;
    }
}

TEST(Thread, PostsFromSeveralThreadsKeepEachPostersOrderAndLoseNothing)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    ASSERT_TRUE(t->CreateThread());
    constexpr int kPosters = 4;
    constexpr int kEach = 5000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([t, p] {
            // w names the poster and l numbers its messages from 0, which is enough to check each
            // poster's order afterwards. The result of the post is not looked at here; a lost
            // message shows in the total of 20000.
            for (int i = 0; i < kEach; ++i)
                PostThreadMessage(t->m_nThreadID, TM_A, static_cast<WPARAM>(p), i);
        });
    // The posters must be done before TM_END is posted, or their later messages would land behind
    // it and be dropped.
    for (auto& p : posters)
        p.join();
    StopAndWait(t);
    ASSERT_EQ(static_cast<size_t>(kPosters * kEach), t->seen.size());
    // Holds the last number seen from each poster, starting at -1 so that the first one expected
    // is 0. Posters may interleave freely; a gap, a repeat or a swap within one poster breaks the
    // step of 1.
    std::vector<LPARAM> last(kPosters, -1);
    for (const auto& s : t->seen) {
        EXPECT_EQ(last[s.w] + 1, s.l);
        last[s.w] = s.l;
    }
    delete t;
}

TEST(Thread, PostingToAnEndedThreadFailsAndIdsAreNeverReused)
{
    auto* t = new CRecorder;  // deletes itself
    DWORD id = t->m_nThreadID;
    // Both the id and the event are copied while the object surely exists: it deletes itself when
    // the thread ends, so t must not be touched after TM_END is posted.
    std::shared_ptr<CEvent> ended = t->m_hThread;
    ASSERT_TRUE(t->CreateThread());
    ASSERT_TRUE(PostThreadMessage(id, TM_END, 0, 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended.get(), 5000));
    EXPECT_FALSE(PostThreadMessage(id, TM_A, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0, TM_A, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFFF, TM_A, 0, 0));
    // Never started; constructing it is enough to draw an id. Its id must be higher, and the old
    // id must go on failing although a newer thread object now exists.
    CRecorder next;
    EXPECT_GT(next.m_nThreadID, id);
    EXPECT_FALSE(PostThreadMessage(id, TM_A, 0, 0));
}

TEST(Thread, AfxEndThreadDropsWhatIsStillQueued)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    // All three are queued before the thread starts, so their order is fixed: TM_A 1 is handled,
    // TM_END ends the loop, and TM_A 2 is still waiting at that moment.
    PostThreadMessage(t->m_nThreadID, TM_A, 1, 0);
    PostThreadMessage(t->m_nThreadID, TM_END, 0, 0);
    PostThreadMessage(t->m_nThreadID, TM_A, 2, 0);
    ASSERT_TRUE(t->CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread.get(), 5000));
    ASSERT_EQ(1u, t->seen.size());
    EXPECT_EQ(1u, t->seen[0].w);
    delete t;
}

TEST(Thread, AFailedInitInstanceEndsTheThreadWithoutItsLoop)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    t->initResult = false;
    // Would be recorded if the loop ran at all, so an empty seen proves that it did not.
    PostThreadMessage(t->m_nThreadID, TM_A, 1, 0);
    ASSERT_TRUE(t->CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread.get(), 5000));
    EXPECT_TRUE(t->seen.empty());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->exited.get(), 0));  // ExitInstance ran
    delete t;
}

TEST(Thread, EachClassDispatchesThroughItsOwnTable)
{
    // No thread is started: the dispatch runs the handler directly on the test's thread, so the
    // results can be read at once without a wait or a lock.
    CDerived derived;
    derived.DispatchThreadMessage(MSG{TM_A, 1, 0, 0, {}});
    derived.DispatchThreadMessage(MSG{TM_B, 2, 0, 0, {}});
    // An id found in no table along the chain gives false and runs no handler, which is why seen
    // still holds two entries below.
    EXPECT_FALSE(derived.DispatchThreadMessage(MSG{WM_APP + 50, 0, 0, 0, {}}));
    ASSERT_EQ(2u, derived.seen.size());
    EXPECT_EQ(TM_A, derived.seen[0].message);
    EXPECT_EQ(TM_B + 100, derived.seen[1].message);

    COther other;
    EXPECT_TRUE(other.DispatchThreadMessage(MSG{TM_A, 21, 0, 0, {}}));
    EXPECT_FALSE(other.DispatchThreadMessage(MSG{TM_B, 0, 0, 0, {}}));
    EXPECT_EQ(42, other.got);
}

TEST(Thread, ParametersArePointerSized)
{
    CRecorder r;
    int value = 0;
    WPARAM w = reinterpret_cast<WPARAM>(&value);
    // This value needs 47 bits, so a parameter type of 32 bits would cut it and the comparison
    // below would fail.
    LPARAM l = static_cast<LPARAM>(0x7FFFFFFFFFFFLL);
    r.DispatchThreadMessage(MSG{TM_A, w, l, 0, {}});
    ASSERT_EQ(1u, r.seen.size());
    EXPECT_EQ(&value, reinterpret_cast<int*>(r.seen[0].w));
    EXPECT_EQ(l, r.seen[0].l);
}

TEST(Thread, PostQuitMessageEndsAPlainLoopAfterWhatIsQueued)
{
    std::vector<WPARAM> got;
    int exitCode = -1;
    std::thread worker([&] {
        PostThreadMessage(GetCurrentThreadId(), TM_A, 1, 0);
        PostThreadMessage(GetCurrentThreadId(), TM_A, 2, 0);
        // This first use gives the plain thread its queue; from here on posts to its id succeed.
        CurrentThreadQueue();
        PostThreadMessage(GetCurrentThreadId(), TM_A, 3, 0);
        // The quit comes out only after message 3, which was queued before it. GetMessage then
        // returns 0, the loop ends, and msg.wParam carries the 9.
        PostQuitMessage(9);
        MSG msg;
        while (GetMessage(&msg) > 0)
            got.push_back(msg.wParam);
        exitCode = static_cast<int>(msg.wParam);
    });
    worker.join();
    // A plain thread has no queue before its first use: the first two posts fail.
    EXPECT_EQ(std::vector<WPARAM>{3}, got);
    EXPECT_EQ(9, exitCode);
}

TEST(Thread, AThreadObjectAttachedForAWhileLeavesTheThreadItsOwnIdAndQueue)
{
    // As the UI thread of a test does: attach the application object, detach it, go on posting to
    // the thread's own id.
    std::thread plain([] {
        // Taken before the object is attached, so that the thread has an id and a queue of its own
        // to come back to.
        CMessageQueue* own = CurrentThreadQueue();
        DWORD ownId = GetCurrentThreadId();
        for (int round = 0; round < 2; ++round) {
            auto* app = new CRecorder;
            app->AttachToCurrentThread();
            EXPECT_EQ(app->m_nThreadID, GetCurrentThreadId());
            EXPECT_EQ(&app->Queue(), CurrentThreadQueue());
            // Round 0 detaches explicitly; in round 1 the destructor has to do it, or the thread
            // would be left with the id and queue of a deleted object.
            if (round == 0)
                app->DetachFromCurrentThread();
            delete app;  // the second round ends attached
            EXPECT_EQ(ownId, GetCurrentThreadId());
            EXPECT_EQ(own, CurrentThreadQueue());
            ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), TM_A, static_cast<WPARAM>(round), 0));
            MSG msg;
            // Reads from the saved queue itself, which shows that the post to the thread's id
            // landed there again. The round number in wParam tells this message from one left
            // over.
            ASSERT_TRUE(own->Get(&msg, 0));
            EXPECT_EQ(static_cast<WPARAM>(round), msg.wParam);
        }
    });
    plain.join();
}

TEST(Thread, PrioritiesAreRecordedAsSetAndNeverFail)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    ASSERT_TRUE(t->CreateThread());
    // 13 and -7 stand among the named levels to show that a value is kept as given, not rounded to
    // a name. What the system makes of it is not checked here.
    for (int priority : {THREAD_PRIORITY_LOWEST, 13, THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_IDLE,
                         THREAD_PRIORITY_NORMAL, -7}) {
        EXPECT_TRUE(t->SetThreadPriority(priority));
        EXPECT_EQ(priority, t->GetThreadPriority());
    }
    StopAndWait(t);
    EXPECT_TRUE(t->SetThreadPriority(THREAD_PRIORITY_HIGHEST));  // ended: still recorded
    EXPECT_EQ(THREAD_PRIORITY_HIGHEST, t->GetThreadPriority());
    delete t;
}

namespace {
class CNamed : public CWinThread {
public:
    // Asks the system for the name from inside the thread, then returns false so that the thread
    // ends by itself without needing TM_END, which this class does not bind.
    bool InitInstance() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        seenName = name;
        return false;
    }
    std::string seenName;
};
} // namespace

// The thread keeps its whole name; the system gets the first 15 characters, all it keeps.
TEST(Thread, NamesAreCutToWhatLinuxKeeps)
{
    auto* t = new CNamed;
    t->m_bAutoDelete = false;
    // Set before CreateThread, since InitInstance reads the name as soon as the thread runs.
    t->SetThreadName("MIDI IN Zorvan QL-4m Arranger");
    EXPECT_EQ("MIDI IN Zorvan QL-4m Arranger", t->GetThreadName());
    ASSERT_TRUE(t->CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread.get(), 5000));
    // The blank at the end belongs to the result: it is the fifteenth character.
    EXPECT_EQ("MIDI IN Zorvan ", t->seenName);
    delete t;
}

TEST(Thread, AnIdleThreadLendsItsPlaceAndWhatIsPostedMeanwhileComesAfterTheWork)
{
    auto* t = new CRecorder;
    t->m_bAutoDelete = false;
    const DWORD id = t->m_nThreadID;
    ASSERT_TRUE(t->CreateThread());
    ASSERT_TRUE(PostThreadMessage(id, TM_A, 1, 0));
    CWinThread* lent = nullptr;
    DWORD ranOn = 0;
    std::vector<UINT> seenDuringTheWork;
    // Tried until TM_A has been handled, because the thread is not idle before that. The work runs
    // on the test's own thread, so the locals it captures need no lock.
    ASSERT_TRUE(RunOnceIdle(id, [&](CWinThread* thread) {
        lent = thread;
        ranOn = GetCurrentThreadId();
        EXPECT_TRUE(PostThreadMessage(id, TM_B, 2, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time enough to take TM_B, were it free
        std::lock_guard<std::mutex> lock(t->m);
        for (const auto& s : t->seen)
            seenDuringTheWork.push_back(s.message);
        return true;
    }));
    EXPECT_EQ(t, lent);
    EXPECT_EQ(GetCurrentThreadId(), ranOn);
    EXPECT_EQ(std::vector<UINT>{TM_A}, seenDuringTheWork);  // what came before, nothing after
    // TM_B has been waiting since the work posted it; TM_END goes behind it, so by the end the
    // thread must have handled both.
    StopAndWait(t);
    ASSERT_EQ(2u, t->seen.size());
    EXPECT_EQ(TM_B, t->seen[1].message);
    delete t;
}

TEST(Thread, MessagesWithoutAHandlerPostedDuringALendAreDroppedWhenThePlaceComesBack)
{
    constexpr UINT kNoHandler = WM_APP + 50;
    auto* t = new CDerived;
    t->m_bAutoDelete = false;
    const DWORD id = t->m_nThreadID;
    ASSERT_TRUE(t->CreateThread());
    // Only messages nothing handles: none is left, so the place can be lent again at once.
    ASSERT_TRUE(RunOnceIdle(id, [id](CWinThread*) {
        return PostThreadMessage(id, kNoHandler, 1, 0) && PostThreadMessage(id, kNoHandler, 2, 0);
    }));
    // Asked once and not through RunOnceIdle: a message left in the queue would make this single
    // try fail.
    EXPECT_TRUE(RunInPlaceOfIdleThread(id, [](CWinThread*) { return true; }));
    // One of the base's table stays, and so does everything behind it.
    ASSERT_TRUE(RunOnceIdle(id, [id](CWinThread*) {
        // When the place comes back, 3 is dropped, but 4 has a handler in CRecorder's table, so
        // the dropping stops there. 5 stays queued behind it and later reaches no handler, which
        // leaves 4 and 6 in seen.
        return PostThreadMessage(id, kNoHandler, 3, 0) && PostThreadMessage(id, TM_A, 4, 0) &&
               PostThreadMessage(id, kNoHandler, 5, 0) && PostThreadMessage(id, TM_B, 6, 0);
    }));
    StopAndWait(t);
    ASSERT_EQ(2u, t->seen.size());
    EXPECT_EQ(TM_A, t->seen[0].message);
    EXPECT_EQ(4u, t->seen[0].w);
    EXPECT_EQ(TM_B + 100, t->seen[1].message);
    EXPECT_EQ(6u, t->seen[1].w);
    delete t;
}

TEST(Thread, OnlyAnIdleThreadLendsItsPlace)
{
    int runs = 0;
    // Counts its runs and gives true, so a refused lend shows twice: as false and as an unchanged
    // count.
    auto work = [&runs](CWinThread*) { return ++runs > 0; };
    EXPECT_FALSE(RunInPlaceOfIdleThread(0x7FFFFFFF, work)) << "no such thread";

    auto* t = new CBlocker;
    t->m_bAutoDelete = false;
    const DWORD id = t->m_nThreadID;
    EXPECT_FALSE(RunInPlaceOfIdleThread(id, work)) << "its loop does not run yet";
    ASSERT_TRUE(t->CreateThread());
    // Waits until the loop is up and idle, so that the false in the next check can come only from
    // the work itself.
    ASSERT_TRUE(RunOnceIdle(id, [](CWinThread*) { return true; }));
    EXPECT_FALSE(RunInPlaceOfIdleThread(id, [](CWinThread*) { return false; })) << "the work's own answer";
    ASSERT_TRUE(PostThreadMessage(id, TM_BLOCK, 0, 0));
    // Without this wait the thread might not have taken TM_BLOCK yet, and the checks below would
    // not be testing a thread inside a handler.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(&t->entered, 5000));
    EXPECT_FALSE(RunInPlaceOfIdleThread(id, work)) << "busy with a message";
    ASSERT_TRUE(PostThreadMessage(id, TM_A, 1, 0));
    EXPECT_FALSE(RunInPlaceOfIdleThread(id, work)) << "busy, a message waiting";
    t->release.SetEvent();
    // After the release the thread still has TM_A to handle, so this may need several tries. The
    // refused ones do not run the work, and the count ends at exactly 1.
    ASSERT_TRUE(RunOnceIdle(id, work));
    EXPECT_EQ(1, runs);
    StopAndWait(t);
    EXPECT_FALSE(RunInPlaceOfIdleThread(id, work)) << "ended";
    EXPECT_EQ(1, runs);
    delete t;
}

namespace {

// On TM_A notes the origin it runs with and posts TM_B to the thread named by wParam, which notes
// the origin it runs with too.
class COriginRelay : public CWinThread {
public:
    // Notes its own origin before posting, so once the target has its entry this thread's entry is
    // there too. The leading :: picks the free function that takes a thread id, not the member
    // that posts to this object.
    void OnA(WPARAM target, LPARAM)
    {
        Note();
        ::PostThreadMessage(static_cast<DWORD>(target), TM_B, 0, 0);
    }
    void OnB(WPARAM, LPARAM) { Note(); }
    void OnEnd(WPARAM, LPARAM) { AfxEndThread(0); }
    void Note()
    {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(CurrentOrigin());
    }
    // Returns a copy made under the lock, so the test can poll while the thread goes on adding
    // entries.
    std::vector<std::optional<std::uint32_t>> Seen()
    {
        std::lock_guard<std::mutex> lock(m);
        return seen;
    }
    std::mutex m;
    // An empty entry means the handler ran without an origin, which keeps that case apart from any
    // number.
    std::vector<std::optional<std::uint32_t>> seen;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(COriginRelay, CWinThread)
    ON_THREAD_MESSAGE(TM_A, OnA)
    ON_THREAD_MESSAGE(TM_B, OnB)
    ON_THREAD_MESSAGE(TM_END, OnEnd)
END_THREAD_MESSAGE_MAP()

} // namespace

// A received event's origin goes with what is posted on its way, from thread to thread, and with
// nothing else: a message posted outside its scope, or by a handler of a message without one.
TEST(Thread, AnOriginGoesWithWhatIsPostedOnTheWayOfAReceivedEvent)
{
    using Origin = std::optional<std::uint32_t>;
    auto* relay = new COriginRelay;
    auto* last = new COriginRelay;
    relay->m_bAutoDelete = false;
    last->m_bAutoDelete = false;
    ASSERT_TRUE(relay->CreateThread());
    ASSERT_TRUE(last->CreateThread());
    const auto target = static_cast<WPARAM>(last->m_nThreadID);
    EXPECT_EQ(Origin{}, CurrentOrigin());
    {
        CScopedOrigin received(1234);
        EXPECT_EQ(Origin{1234}, CurrentOrigin());
        {
            CScopedOrigin another(0xFFFFFFF0u);
            EXPECT_EQ(Origin{0xFFFFFFF0u}, CurrentOrigin());
        }
        EXPECT_EQ(Origin{1234}, CurrentOrigin()) << "an inner scope gives the outer origin back";
        // Posted inside the outer scope only, so it must carry 1234: relay notes it and its TM_B
        // hands it on to last. The same post after the scope has closed carries none, hence the
        // second, empty entry on both threads.
        ASSERT_TRUE(PostThreadMessage(relay->m_nThreadID, TM_A, target, 0));
    }
    EXPECT_EQ(Origin{}, CurrentOrigin());
    ASSERT_TRUE(PostThreadMessage(relay->m_nThreadID, TM_A, target, 0));
    // The second hop is posted by relay's thread, so the test cannot know when it arrives and
    // polls for about 5 s at least. Two entries in last imply two in relay.
    for (int i = 0; i < 5000 && last->Seen().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ((std::vector<Origin>{1234, std::nullopt}), relay->Seen());
    EXPECT_EQ((std::vector<Origin>{1234, std::nullopt}), last->Seen());
    StopAndWait(relay);
    StopAndWait(last);
    delete relay;
    delete last;
}

TEST(MessageQueue, ReusesItsNodesInsteadOfAllocatingPerMessage)
{
    CMessageQueue q;
    MSG msg;
    // Warms the pool up to the largest load used below; the drain that follows hands the nodes
    // back before the size is taken.
    for (int i = 0; i < 100; ++i)
        q.Post(TM_A, 0, 0);
    while (q.Peek(&msg, true)) {
    }
    size_t pool = q.PoolSize();
    EXPECT_GT(pool, 0u);
    // No round has more than 100 messages waiting, the same as the warm-up, so 100000 further
    // messages must not make the pool grow.
    for (int round = 0; round < 1000; ++round) {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(q.Post(TM_A, static_cast<WPARAM>(i), 0));
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(q.Get(&msg, 0));
            ASSERT_EQ(static_cast<WPARAM>(i), msg.wParam);
        }
    }
    EXPECT_EQ(pool, q.PoolSize());
    // After closing, a post is refused and a read gives false instead of a message.
    q.Close();
    EXPECT_FALSE(q.Post(TM_A, 0, 0));
    EXPECT_FALSE(q.Get(&msg, 0));
}

TEST(MessageQueue, GetTimesOut)
{
    CMessageQueue q;
    MSG msg;
    // Taken before the call, so the whole wait is measured. Only the lower bound is checked, as a
    // busy machine may wake the thread later than 30 ms.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.Get(&msg, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}
