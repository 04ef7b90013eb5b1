// The one log of the process: every line carries a category and goes to one installed sink. The
// program installs MIRUVO's log file (CLogFileSink); tests capture the lines (LogCapture). Without a
// sink, lines go to stderr.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

enum class LogCategory { General, Thread, Midi, Profile, Files, Suite, Style, Ui, Driver, Net };

// "general", "thread", "midi", ...
const char* LogCategoryName(LogCategory category);

// Where the lines go. Write may be called from any thread at once; it must not write to the log
// itself nor change the sink.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    // text is the line as the caller formatted it, with the line end it carries (if any).
    virtual void Write(LogCategory category, const char* text) = 0;
};

// Installs the sink (null: stderr) and returns the previous one. When it returns, no write uses the
// previous sink any more, so a sink may be destroyed right after it was replaced.
ILogSink* SetLogSink(ILogSink* sink);

// Formats printf-like and hands the line to the sink.
void LogWrite(LogCategory category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Captures the lines while it lives (it installs itself and puts the previous sink back); for tests.
class LogCapture : public ILogSink {
public:
    struct Line {
        LogCategory category;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogCategory category, const char* text) override;

    std::vector<Line> Lines() const;
    // The texts of one category, in order.
    std::vector<std::string> Texts(LogCategory category) const;
    size_t Count() const;
    // Lines whose text contains part.
    size_t CountContaining(const char* part) const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::vector<Line> m_Lines;
    ILogSink* m_Previous;
};
