#include "platform/gdi/PaintThreads.h"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QAccessible>
#include <QThread>
#include <QThreadPool>

#include "platform/base/Log.h"

// Qt's hooks for debugging tools: the constructor of every QObject calls the function in entry 3
// (entry 1 holds the number of entries).
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kMostPaintThreads = 4;
constexpr unsigned kPaintThreadStack = 512 * 1024;
// Only against a start that silently failed: a thread that starts is there at once.
constexpr auto kStartBound = std::chrono::seconds(10);
// How long the system may take to let an ended thread go: microseconds, or a moment on a busy machine.
constexpr auto kReleaseBound = std::chrono::seconds(1);
constexpr size_t kHookCount = 1;
constexpr size_t kHookObjectMade = 3;

// Whether a thread with a stack of this size (0: the system's default) can start now: a thread that
// runs nothing. The thread counts against the user's limit until the system has let it go, some
// time after the join; the check returns only then (its entry under /proc/self/task gone), so that
// the start it was made for finds the thread free again.
bool ThreadCanStart(size_t stack)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (stack != 0)
        pthread_attr_setstacksize(&attributes, stack);
    std::atomic<long> id{0};
    pthread_t thread;
    const bool started = pthread_create(
                             &thread, &attributes,
                             [](void* out) -> void* {
                                 static_cast<std::atomic<long>*>(out)->store(syscall(SYS_gettid));
                                 return nullptr;
                             },
                             &id) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    pthread_join(thread, nullptr);
    const std::string entry = "/proc/self/task/" + std::to_string(id.load());
    const auto until = std::chrono::steady_clock::now() + kReleaseBound;
    struct stat status {};
    while (stat(entry.c_str(), &status) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    return true;
}

// Holds every pool thread it runs on until Release, so that each start needs a thread of its own.
// The tasks share it: one that begins late still finds it.
class Holder : public std::enable_shared_from_this<Holder> {
public:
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
        ++m_Begun;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Released; });
        --m_Running;
        m_Changed.notify_all();
    }

    // Waits until count tasks have begun; false when they did not within the bound.
    bool WaitForBegun(int count)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, kStartBound, [this, count] { return m_Begun >= count; });
    }

    int Begun()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Begun;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Running = 0;
    int m_Begun = 0;
    bool m_Released = false;
};

// The QObject that the constructor of a QObject made on this thread handed to the hook first,
// while watched.
thread_local bool t_Watching = false;
thread_local QObject* t_Made = nullptr;
quintptr g_PreviousHook = 0;

void OnObjectMade(QObject* object)
{
    if (t_Watching && !t_Made)
        t_Made = object;
    if (g_PreviousHook)
        reinterpret_cast<void (*)(QObject*)>(g_PreviousHook)(object);
}

// QThread::run, which the pool's thread class overrides with its loop, on the calling thread.
struct LoopAccess : QThread {
    static void RunHere(QThread* thread) { (thread->*&LoopAccess::run)(); }
};

// Starts one more thread of the pool with a holding task; true once the task has begun. When the
// system refuses the thread, Qt keeps its thread object with the task and counts it as busy, and
// the pool's end (the end of the program) would wait for it without end: the thread's own loop
// runs here once instead, skips the task (it is not on a thread of the pool) and, having no time
// to wait for more, ends as an idle thread, which the pool counts as ended.
bool StartOne(QThreadPool* pool, const std::shared_ptr<Holder>& holder)
{
    const int wanted = holder->Begun() + 1;
    QThread* starter = QThread::currentThread();
    const bool hooked = qtHookData[kHookCount] > kHookObjectMade;
    if (hooked) {
        g_PreviousHook = qtHookData[kHookObjectMade];
        qtHookData[kHookObjectMade] = reinterpret_cast<quintptr>(&OnObjectMade);
    }
    t_Made = nullptr;
    t_Watching = true;
    pool->start([holder, starter] {
        if (QThread::currentThread() != starter)
            holder->Hold();
    });
    t_Watching = false;
    if (hooked)
        qtHookData[kHookObjectMade] = g_PreviousHook;
    QThread* made = qobject_cast<QThread*>(t_Made);
    t_Made = nullptr;
    if (made && !made->isRunning() && !made->isFinished()) {
        const int expiry = pool->expiryTimeout();
        pool->setExpiryTimeout(0);
        LoopAccess::RunHere(made);
        pool->setExpiryTimeout(expiry);
        LogWrite(LogCategory::Ui, "A painting thread could not start after all (another program took it)");
        return false;
    }
    return holder->WaitForBegun(wanted);
}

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
    while (holder->Begun() < wanted && ThreadCanStart(kPaintThreadStack) && StartOne(pool, holder)) {
    }
    const int running = holder->Begun();
    holder->Release();
    if (running == 0) {
        LogWrite(LogCategory::Ui, "No painting thread can start: nothing can be painted");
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
