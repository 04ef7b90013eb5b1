// The registry's read-mostly lock: a writer has the data to itself, readers share it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/thread/ReadMostlyLock.h"

namespace {

// A writer sets both halves one after the other; no reader may see them differ, and no two
// writers may interleave (the thread sanitizer also reports a race on the plain fields).
TEST(ReadMostlyLockTest, ReadersNeverSeeAWriteHalfDone)
{
    CReadMostlyLock lock;
    long first = 0;
    long second = 0;
    std::atomic<bool> stop{false};
    std::atomic<long> torn{0};
    std::atomic<long> reads{0};
    // More readers than slots would share lines; here more than one reader per slot is not needed.
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                std::shared_lock<CReadMostlyLock> read(lock);
                if (first != second)
                    torn.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&] {
            for (long i = 1; i <= 2000; ++i) {
                std::unique_lock<CReadMostlyLock> write(lock);
                first = i;
                std::this_thread::yield();
                second = first;
            }
        });
    for (std::thread& t : writers)
        t.join();
    // Readers ran beside the writers and after them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reads.load() < 1000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(reads.load(), 1000);
    EXPECT_EQ(first, second);
}

// Readers do not keep each other out: each holds the lock until all of them hold it.
TEST(ReadMostlyLockTest, ReadersHoldTheLockTogether)
{
    CReadMostlyLock lock;
    constexpr int kReaders = 4;
    std::atomic<int> inside{0};
    std::atomic<int> met{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&] {
            std::shared_lock<CReadMostlyLock> read(lock);
            inside.fetch_add(1);
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inside.load() < kReaders && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (inside.load() == kReaders)
                met.fetch_add(1);
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(met.load(), kReaders);
}

// A writer waits for the reader that holds the lock.
TEST(ReadMostlyLockTest, AWriterWaitsForTheReader)
{
    CReadMostlyLock lock;
    std::vector<int> order;
    std::mutex orderLock;
    auto note = [&](int what) {
        std::lock_guard<std::mutex> guard(orderLock);
        order.push_back(what);
    };
    std::shared_lock<CReadMostlyLock> read(lock);
    std::atomic<bool> writerStarted{false};
    std::thread writer([&] {
        writerStarted = true;
        std::unique_lock<CReadMostlyLock> write(lock);
        note(2);
    });
    while (!writerStarted.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // room for a writer that does not wait
    note(1);
    read.unlock();
    writer.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
