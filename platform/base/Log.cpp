/*
 * Formats printf-like lines and hands them to the one installed sink, or to stderr when there is
 * none. LogWrite formats before it takes the shared lock, so threads can format and write side by
 * side; SetLogSink takes the same lock alone and so waits for the writes under way. LogCapture is
 * a sink that keeps its lines under a mutex of its own, since several writers may reach it at
 * once.
 */
#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <shared_mutex>

namespace {

// Writers hold it shared while they use the sink; SetLogSink holds it alone while it swaps.
std::shared_mutex& SinkLock()
{
    static std::shared_mutex* lock = new std::shared_mutex;  // usable to the very end of the process
    return *lock;
}

ILogSink* g_Sink = nullptr;

void WriteToStderr(LogCategory category, const char* text)
{
    size_t length = std::strlen(text);
    bool lineEnd = length > 0 && text[length - 1] == '\n';
    // Adds a line end only where the text has none, so "a" and "a\n" both give one line; an empty
    // text gives the category alone on its line.
    std::fprintf(stderr, "[%s] %s%s", LogCategoryName(category), text, lineEnd ? "" : "\n");
}

} // namespace

const char* LogCategoryName(LogCategory category)
{
    switch (category) {
    case LogCategory::General: return "general";
    case LogCategory::Thread: return "thread";
    case LogCategory::Midi: return "midi";
    case LogCategory::Profile: return "profile";
    case LogCategory::Files: return "files";
    case LogCategory::Suite: return "suite";
    case LogCategory::Style: return "style";
    case LogCategory::Ui: return "ui";
    case LogCategory::Driver: return "driver";
    case LogCategory::Net: return "net";
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn about a category that has no name yet.
    return "?";
}

ILogSink* SetLogSink(ILogSink* sink)
{
    // Waits until the writers holding the lock shared have left the old sink. A sink that called
    // this from its Write would wait for itself.
    std::unique_lock<std::shared_mutex> lock(SinkLock());
    ILogSink* previous = g_Sink;
    g_Sink = sink;
    return previous;
}

void LogWrite(LogCategory category, const char* format, ...)
{
    char small[512] = "";
    std::string large;
    const char* text = small;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list again;
        // The first vsnprintf uses args up, so the second pass needs a copy made before it.
        va_copy(again, args);
        int length = std::vsnprintf(small, sizeof(small), format, args);
        // The length leaves out the terminating zero: 511 characters fit in small, 512 do not and
        // get a buffer of 513.
        if (length >= static_cast<int>(sizeof(small))) {
            large.resize(static_cast<size_t>(length) + 1);
            std::vsnprintf(large.data(), large.size(), format, again);
            text = large.c_str();
        } else if (length < 0) {
            // A formatting error sends an empty line instead of whatever small holds by then.
            small[0] = 0;
        }
        va_end(again);
        va_end(args);
    }

    std::shared_lock<std::shared_mutex> lock(SinkLock());
    if (g_Sink)
        g_Sink->Write(category, text);
    else
        WriteToStderr(category, text);
}

// m_Previous is declared last, so the mutex and the list are ready when other threads start to
// write here.
LogCapture::LogCapture() : m_Previous(SetLogSink(this))
{
}

LogCapture::~LogCapture()
{
    // Must come before the members go. Nested captures have to end in reverse order, or a sink
    // that is gone is put back.
    SetLogSink(m_Previous);
}

void LogCapture::Write(LogCategory category, const char* text)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Lines.push_back(Line{category, text});
}

std::vector<LogCapture::Line> LogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Lines;
}

std::vector<std::string> LogCapture::Texts(LogCategory category) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::string> texts;
    for (const Line& line : m_Lines)
        if (line.category == category)
            texts.push_back(line.text);
    return texts;
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Lines.size();
}

size_t LogCapture::CountContaining(const char* part) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t count = 0;
    for (const Line& line : m_Lines)
        if (line.text.find(part ? part : "") != std::string::npos)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Lines.clear();
}
