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
#include <optional>
#include <string>
#include <thread>

#include <QAccessible>
#include <QThread>
#include <QThreadPool>

#include "platform/base/Log.h"

// Qt's hooks for debugging tools: entry 0 holds the table's version, entry 1 the number of
// entries, entry 2 the version of the Qt library; the constructor of every QObject calls the
// function in entry 3, its destructor the one in entry 4.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace {

constexpr int kMostPaintThreads = 4;
constexpr unsigned kPaintThreadStack = 512 * 1024;
// Only against a start that silently failed: a thread that starts is there at once.
constexpr auto kStartBound = std::chrono::seconds(10);
// How long the system may take to let an ended thread go: microseconds, or a moment on a busy machine.
constexpr auto kReleaseBound = std::chrono::seconds(1);
constexpr size_t kHookVersion = 0;
constexpr size_t kHookCount = 1;
constexpr size_t kHookQtVersion = 2;
constexpr size_t kHookObjectMade = 3;
constexpr size_t kHookObjectGone = 4;
// The table's layout above is that of version 3.
constexpr quintptr kKnownHookVersion = 3;
// The Qt series whose pool was checked: it keeps the object of a thread that the system refused,
// and that thread's own loop, run once, ends it as an idle thread.
constexpr quintptr kCheckedQtSeries = QT_VERSION_CHECK(6, 4, 0) >> 8;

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

// The first QObject made on this thread while watched, as long as it lives.
thread_local bool t_Watching = false;
thread_local QObject* t_Made = nullptr;
// The hooks that were in the table before, called from ours.
std::atomic<quintptr> g_PreviousMade{0};
std::atomic<quintptr> g_PreviousGone{0};

using ObjectHook = void (*)(QObject*);

void OnObjectMade(QObject* object)
{
    if (t_Watching && !t_Made)
        t_Made = object;
    if (const quintptr previous = g_PreviousMade.load())
        reinterpret_cast<ObjectHook>(previous)(object);
}

void OnObjectGone(QObject* object)
{
    if (t_Made == object)
        t_Made = nullptr;
    if (const quintptr previous = g_PreviousGone.load())
        reinterpret_cast<ObjectHook>(previous)(object);
}

// Whether the hook table is the one whose layout is used here, in a Qt whose pool was checked.
bool HooksCanBeUsed()
{
    return qtHookData[kHookVersion] == kKnownHookVersion && qtHookData[kHookCount] > kHookObjectGone &&
           (qtHookData[kHookQtVersion] >> 8) == kCheckedQtSeries;
}

// The table's entries are read by the constructors and destructors of every thread: written and
// read back whole. Ours goes in only where the entry holds what it held before, and comes out only
// while it is still ours: a tool that put its own in meanwhile keeps it.
class HookEntry {
public:
    HookEntry(size_t index, ObjectHook hook, std::atomic<quintptr>* previous)
        : m_Entry(qtHookData[index]), m_Hook(reinterpret_cast<quintptr>(hook)), m_Previous(previous)
    {
        quintptr before = m_Entry.load();
        m_Previous->store(before);
        m_Set = m_Entry.compare_exchange_strong(before, m_Hook);
    }
    ~HookEntry()
    {
        quintptr ours = m_Hook;
        if (m_Set)
            m_Entry.compare_exchange_strong(ours, m_Previous->load());
    }
    HookEntry(const HookEntry&) = delete;
    HookEntry& operator=(const HookEntry&) = delete;
    bool IsSet() const { return m_Set; }

private:
    std::atomic_ref<quintptr> m_Entry;
    const quintptr m_Hook;
    std::atomic<quintptr>* const m_Previous;
    bool m_Set = false;
};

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
    QThread* made = nullptr;
    {
        // Without a table of the known layout in a checked Qt, nothing is watched: a thread refused
        // after all leaves the start below to its bound.
        std::optional<HookEntry> madeHook;
        std::optional<HookEntry> goneHook;
        if (HooksCanBeUsed()) {
            madeHook.emplace(kHookObjectMade, &OnObjectMade, &g_PreviousMade);
            goneHook.emplace(kHookObjectGone, &OnObjectGone, &g_PreviousGone);
        }
        t_Made = nullptr;
        t_Watching = madeHook && madeHook->IsSet() && goneHook->IsSet();
        pool->start([holder, starter] {
            if (QThread::currentThread() != starter)
                holder->Hold();
        });
        // Still alive: its destructor would have taken it back.
        if (t_Watching)
            made = qobject_cast<QThread*>(t_Made);
        t_Watching = false;
        t_Made = nullptr;
    }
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
