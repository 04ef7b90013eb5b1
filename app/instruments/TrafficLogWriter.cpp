#include "app/instruments/TrafficLogWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "app/midi/MessageRing.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/thread/CEvent.h"
#include "platform/thread/CWorkerThread.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadPayload.h"

// One attached log: the file (the writer's from the attach to the close), the ring its long
// messages travel through, and its counters.
struct TRAFFIC_LOG_FILE {
    FILE* file = nullptr;
    int index = -1;                  // the log's number in the writer's table
    MESSAGE_RING ring;
    std::atomic<DWORD> pending{0};   // lines handed over and not written yet
    std::atomic<DWORD> dropped{0};
    CEvent closed{true, false};      // set by the writer once the file is closed
};

namespace {

constexpr DWORD kCloseBound = 5000;

std::atomic<DWORD> g_SlotWaitBound{100};
std::atomic<DWORD> g_PendingMax{4096};
std::atomic<TrafficLogWriteHook> g_WriteHook{nullptr};

// The numbers of the attached logs, one bit each; a log's number is free again once it is closed.
std::atomic<std::uint64_t> g_Numbers{0};

int TakeNumber()
{
    std::uint64_t used = g_Numbers.load();
    for (;;) {
        if (~used == 0)
            return -1;
        int index = __builtin_ctzll(~used);
        if (g_Numbers.compare_exchange_weak(used, used | std::uint64_t{1} << index))
            return index;
    }
}

void FreeNumber(int index)
{
    g_Numbers.fetch_and(~(std::uint64_t{1} << index));
}

// TM_LOG_MESSAGE. wParam: bits 0-7 the log's number, 8-9 the line kind, 10 hexadecimal, 16-24 the
// length, 32-63 the ring message number of a long message (0: a short one). lParam: bits 0-31 the
// elapsed milliseconds, 32-55 the bytes of a short message.
constexpr int kKindShift = 8;
constexpr WPARAM kHexadecimal = WPARAM{1} << 10;
constexpr int kLengthShift = 16;
constexpr int kShortMax = 3;

WPARAM MessageWParam(int index, TrafficLogMessage kind, bool hexadecimal, int length, DWORD number)
{
    WPARAM low = static_cast<WPARAM>(index) | static_cast<WPARAM>(kind) << kKindShift |
                 (hexadecimal ? kHexadecimal : 0) | static_cast<WPARAM>(length) << kLengthShift;
    return MessageRingWParam(low, number);
}

// What TM_LOG_ATTACH carries.
struct TrafficLogAttachment {
    std::shared_ptr<TRAFFIC_LOG_FILE> log;
};

class CTrafficLogWriter : public CWorkerThread {
protected:
    int ExitInstance() override
    {
        // Ended with logs attached (a holder that never closed): their files close all the same.
        for (auto& log : m_Logs)
            if (log)
                CloseLog(log);
        return CWorkerThread::ExitInstance();
    }

    void OnAttach(WPARAM wParam, LPARAM lParam)
    {
        std::unique_ptr<TrafficLogAttachment> attachment = TakeThreadPayload<TrafficLogAttachment>(lParam);
        if (attachment && wParam < TRAFFIC_LOG_MAX)
            m_Logs[wParam] = std::move(attachment->log);
    }

    void OnText(WPARAM wParam, LPARAM lParam)
    {
        TRAFFIC_LOG_FILE* log = Log(wParam);
        std::unique_ptr<CString> text = TakeThreadPayload<CString>(lParam);
        if (!log)
            return;
        if (text)
            Write(log, *text);
        log->pending.fetch_sub(1);
    }

    void OnMessage(WPARAM wParam, LPARAM lParam)
    {
        TRAFFIC_LOG_FILE* log = Log(wParam & 0xFF);
        if (!log)
            return;
        auto kind = static_cast<TrafficLogMessage>(wParam >> kKindShift & 3);
        int length = static_cast<int>(wParam >> kLengthShift & 0x1FF);
        DWORD number = MessageRingNumberOf(wParam);
        BYTE bytes[MESSAGE_RING_SLOT_SIZE];
        bool whole = true;
        if (number) {
            whole = MessageRingRead(&log->ring, number, bytes, &length);
        } else {
            length = std::min(length, kShortMax);
            for (int i = 0; i < length; ++i)
                bytes[i] = static_cast<BYTE>(static_cast<std::uint64_t>(lParam) >> (32 + 8 * i));
        }
        if (whole)
            Write(log, TrafficLogMessageLine(kind, bytes, length, static_cast<DWORD>(lParam),
                                             (wParam & kHexadecimal) != 0));
        else
            log->dropped.fetch_add(1);  // overwritten while the writer was held up
        log->pending.fetch_sub(1);
    }

    void OnClose(WPARAM wParam, LPARAM)
    {
        if (wParam < TRAFFIC_LOG_MAX && m_Logs[wParam])
            CloseLog(m_Logs[wParam]);
    }

private:
    TRAFFIC_LOG_FILE* Log(WPARAM index) const { return index < TRAFFIC_LOG_MAX ? m_Logs[index].get() : nullptr; }

    static void Write(TRAFFIC_LOG_FILE* log, const CString& text)
    {
        if (TrafficLogWriteHook hook = g_WriteHook.load())
            hook(GetCurrentThreadId());
        std::fwrite(text.GetString(), 1, text.Str().size(), log->file);
        std::fflush(log->file);
    }

    static void CloseLog(std::shared_ptr<TRAFFIC_LOG_FILE>& slot)
    {
        std::shared_ptr<TRAFFIC_LOG_FILE> log = std::move(slot);
        std::fclose(log->file);
        log->file = nullptr;
        if (DWORD dropped = log->dropped.load())
            LogWrite(LogCategory::Files, "A traffic log was closed without %u lines the writer could not take in time",
                     dropped);
        FreeNumber(log->index);
        log->closed.SetEvent();
    }

    std::shared_ptr<TRAFFIC_LOG_FILE> m_Logs[TRAFFIC_LOG_MAX];

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(CTrafficLogWriter, CWorkerThread)
    ON_THREAD_MESSAGE(TM_LOG_ATTACH, OnAttach)
    ON_THREAD_MESSAGE(TM_LOG_TEXT, OnText)
    ON_THREAD_MESSAGE(TM_LOG_MESSAGE, OnMessage)
    ON_THREAD_MESSAGE(TM_LOG_CLOSE, OnClose)
END_THREAD_MESSAGE_MAP()

// The writer runs while logs are attached to it.
std::mutex g_WriterLock;
CTrafficLogWriter* g_Writer = nullptr;  // under the lock
int g_Holders = 0;                       // under the lock

DWORD HoldWriter()
{
    std::lock_guard<std::mutex> lock(g_WriterLock);
    if (!g_Writer) {
        g_Writer = CWorkerThread::Start<CTrafficLogWriter>(0);
        if (!g_Writer) {
            LogWrite(LogCategory::Thread, "The traffic-log writer could not be started");
            return 0;
        }
    }
    ++g_Holders;
    return g_Writer->m_nThreadID;
}

void ReleaseWriter()
{
    CTrafficLogWriter* ending = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_WriterLock);
        if (g_Holders > 0 && --g_Holders == 0)
            std::swap(ending, g_Writer);
    }
    // It has written and closed every file: its end is quick.
    if (ending)
        CWorkerThread::Stop(ending);
}

} // namespace

CTrafficLog::~CTrafficLog()
{
    Close();
}

bool CTrafficLog::Attach(FILE* file)
{
    Close();
    if (!file)
        return false;
    int index = TakeNumber();
    if (index < 0) {
        LogWrite(LogCategory::Files, "More than %d traffic logs at once: one more is not written", TRAFFIC_LOG_MAX);
        std::fclose(file);
        return false;
    }
    auto log = std::make_shared<TRAFFIC_LOG_FILE>();
    log->file = file;
    log->index = index;
    MessageRingReset(&log->ring);
    DWORD writer = HoldWriter();
    if (!writer || !PostThreadPayload(writer, TM_LOG_ATTACH, static_cast<WPARAM>(index),
                                      std::make_unique<TrafficLogAttachment>(TrafficLogAttachment{log}))) {
        if (writer)
            ReleaseWriter();
        FreeNumber(index);
        std::fclose(file);
        return false;
    }
    m_File = std::move(log);
    m_Writer = writer;
    m_Stalled = false;
    return true;
}

void CTrafficLog::WriteText(const CString& text)
{
    if (!m_File || text.IsEmpty())
        return;
    m_File->pending.fetch_add(1);
    if (!PostThreadText(m_Writer, TM_LOG_TEXT, static_cast<WPARAM>(m_File->index), text)) {
        m_File->pending.fetch_sub(1);
        Drop();
    }
}

void CTrafficLog::WriteMessage(TrafficLogMessage kind, const BYTE* bytes, int length, DWORD elapsed, bool hexadecimal)
{
    TRAFFIC_LOG_FILE* log = m_File.get();
    if (!log || !bytes || length <= 0)
        return;
    // The columns show 256 bytes at the most, what a ring slot holds.
    length = std::min(length, MESSAGE_RING_SLOT_SIZE);
    if (log->pending.load() >= g_PendingMax.load()) {
        Drop();
        return;
    }
    DWORD number = 0;
    LPARAM lParam = static_cast<LPARAM>(elapsed);
    if (length <= kShortMax) {
        for (int i = 0; i < length; ++i)
            lParam |= static_cast<LPARAM>(static_cast<std::uint64_t>(bytes[i]) << (32 + 8 * i));
    } else {
        number = MessageRingWriteUnlessStalled(&log->ring, bytes, length, g_SlotWaitBound.load(), &m_Stalled, false);
        if (!number) {
            Drop();
            return;
        }
    }
    log->pending.fetch_add(1);
    if (!::PostThreadMessage(m_Writer, TM_LOG_MESSAGE, MessageWParam(log->index, kind, hexadecimal, length, number),
                             lParam)) {
        log->pending.fetch_sub(1);
        if (number)
            MessageRingRelease(&log->ring, number);
        Drop();
    }
}

void CTrafficLog::Drop()
{
    if (m_File->dropped.fetch_add(1) == 0)
        LogWrite(LogCategory::Files, "Traffic log lines are dropped: the writer does not take them in time");
}

void CTrafficLog::Close()
{
    if (!m_File)
        return;
    std::shared_ptr<TRAFFIC_LOG_FILE> log = std::move(m_File);
    // A writer that has ended closed its files at its end.
    if (::PostThreadMessage(m_Writer, TM_LOG_CLOSE, static_cast<WPARAM>(log->index), 0) &&
        WaitForSingleObject(&log->closed, kCloseBound) != WAIT_OBJECT_0)
        LogWrite(LogCategory::Files, "The traffic-log writer did not close a log within %u ms", kCloseBound);
    ReleaseWriter();
    m_Writer = 0;
    m_Stalled = false;
}

DWORD CTrafficLog::Dropped() const
{
    return m_File ? m_File->dropped.load() : 0;
}

DWORD TrafficLogSetSlotWaitBound(DWORD milliseconds)
{
    return g_SlotWaitBound.exchange(milliseconds);
}

DWORD TrafficLogSetPendingMax(DWORD lines)
{
    return g_PendingMax.exchange(lines);
}

TrafficLogWriteHook TrafficLogSetWriteHook(TrafficLogWriteHook hook)
{
    return g_WriteHook.exchange(hook);
}

DWORD TrafficLogWriterThreadId()
{
    std::lock_guard<std::mutex> lock(g_WriterLock);
    return g_Writer ? g_Writer->m_nThreadID : 0;
}

bool TrafficLogWriterSync(DWORD bound)
{
    DWORD writer = TrafficLogWriterThreadId();
    if (!writer)
        return true;
    // A call runs in order with the messages posted before it.
    auto done = std::make_shared<CEvent>(true, false);
    if (!PostThreadCall(writer, [done] { done->SetEvent(); }))
        return true;  // it has ended: it wrote everything before
    return WaitForSingleObject(done.get(), bound) == WAIT_OBJECT_0;
}
