#include "platform/gdi/PaintThreads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QAccessible>
#include <QThread>
#include <QThreadPool>

#include "platform/base/Log.h"

namespace {

constexpr int kMostPaintThreads = 4;
constexpr unsigned kPaintThreadStack = 512 * 1024;
// Only against a start that silently failed: a thread that starts is there at once.
constexpr auto kStartBound = std::chrono::seconds(10);

// Whether a thread with a stack of this size (0: the system's default) can start now: a thread that
// runs nothing.
bool ThreadCanStart(size_t stack)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (stack != 0)
        pthread_attr_setstacksize(&attributes, stack);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_join(thread, nullptr);
    return started;
}

// Holds every pool thread it runs on until Release, so that each start needs a thread of its own.
// The tasks share it: one that begins late still finds it.
class Holder : public std::enable_shared_from_this<Holder> {
public:
    // Runs one holding task on the pool; false when it did not begin within the bound.
    bool Start(QThreadPool* pool)
    {
        const int wanted = Running() + 1;
        pool->start([self = shared_from_this()] { self->Hold(); });
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, kStartBound, [this, wanted] { return m_Running >= wanted; });
    }

    // Lets every holding task end and waits for them.
    void Release()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Released = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Running == 0; });
    }

    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        ++m_Running;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Released; });
        --m_Running;
        m_Changed.notify_all();
    }

    int Running()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Running;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Running = 0;
    bool m_Released = false;
};

// Qt's session-bus thread (with the default stack), started by the first question for
// accessibility; on platforms without the bus nothing starts. False when no thread could start.
bool StartBusThread()
{
    if (!ThreadCanStart(0)) {
        LogWrite(LogCategory::Ui, "The session-bus thread cannot start: no window can be shown");
        return false;
    }
    QAccessible::isActive();
    return true;
}

bool Start()
{
    if (!StartBusThread())
        return false;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::clamp(QThread::idealThreadCount(), 1, kMostPaintThreads);
    pool->setExpiryTimeout(-1);
    pool->setStackSize(kPaintThreadStack);
    pool->setMaxThreadCount(wanted);
    auto holder = std::make_shared<Holder>();
    bool lost = false;  // a start failed after the probe: its thread never runs
    while (holder->Running() < wanted && ThreadCanStart(kPaintThreadStack)) {
        if (!holder->Start(pool)) {
            lost = true;
            break;
        }
    }
    const int running = holder->Running();
    holder->Release();
    if (running == 0 || lost) {
        LogWrite(LogCategory::Ui, "No painting thread can start (no memory): nothing can be painted");
        return false;
    }
    // The pool keeps to the threads it has.
    pool->setMaxThreadCount(running);
    if (running < wanted)
        LogWrite(LogCategory::Ui, "Only %d of %d painting threads could start", running, wanted);
    return true;
}

} // namespace

bool StartPaintThreads()
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = Start(); });
    return started;
}
