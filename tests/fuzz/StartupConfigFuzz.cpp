// MIRUVO.cfg and the command line from any bytes: the reader ends, every switch holds one of its
// values, and the command line's folder is a part of the line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/application/CMiruvoApp.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    MemoryFile file(data, size);
    if (file.Path().empty())
        return 0;
    STARTUP_CONFIG config;
    ReadStartupConfigFile(file.Path().c_str(), &config);
    if (config.Toolbars != 0 && config.Toolbars != 1)
        std::abort();
    if (config.LogDirectory.GetLength() > static_cast<int>(size))
        std::abort();

    std::string line(reinterpret_cast<const char*>(data), size);
    COMMAND_LINE_OPTIONS options = ParseCommandLine(line.c_str());
    if (options.LogDirectory.GetLength() > static_cast<int>(line.size()))
        std::abort();
    if (!options.HasLogName && !options.LogDirectory.IsEmpty())
        std::abort();
    return 0;
}
