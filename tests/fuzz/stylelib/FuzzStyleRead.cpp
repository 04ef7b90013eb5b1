// Reads the input as a style file from memory: its header alone, then the whole file, with the
// text dump and the rule logs for inputs of odd size. A style that reads is written again (with
// its dump likewise) and the written file must read back. Each full read builds a grid of 60
// songs, most of a run's time: a run does one or two. Message boxes are answered silently.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/patchcharts/PatchCharts.h"
#include "platform/base/MessageBox.h"
#include "stylelib/Zorvan.h"

namespace {

// The instrument's style files hold a few dozen kilobytes; larger inputs only take longer.
constexpr size_t MAX_INPUT = 64 * 1024;

// The files of a run (the written style, the dumps, the rule logs) go to a folder of their own in
// memory (/dev/shm) where there is one: the saves sync their files, which on a disk costs more
// than the run. The folder goes at exit.
const std::string& Base()
{
    static const std::string base = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
        PatchChartsGenerate(true);
        static std::string folder = "/dev/shm/fuzz_style_read-XXXXXX";
        if (::mkdtemp(folder.data())) {
            std::atexit([] { ::rmdir(folder.c_str()); });
            return folder + "/style";
        }
        return "fuzz_style_read-" + std::to_string(::getpid());
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > MAX_INPUT)
        return -1;  // not kept in the corpus
    const std::string& base = Base();
    const std::string written = base + "-written";
    CString path(base.c_str());
    CString writtenPath(written.c_str());
    CString logBase((base + "-rules").c_str());
    const bool dump = size % 2 == 1;
    bool flag = true;
    {
        CStyleZorvan style;
        style.ReadMemory(data, size, &path, false, &flag, nullptr, true);
        if (style.ReadMemory(data, size, &path, dump, &flag, dump ? &logBase : nullptr, false) == 0 &&
            style.WriteFile(&writtenPath, dump, &flag) == 0) {
            style.Free();
            CStyleZorvan again;
            if (again.ReadFile(&writtenPath, false, &flag, nullptr, false) != 0)
                __builtin_trap();  // the writer wrote a file that its reader refuses
        }
    }
    if (dump) {
        std::remove((base + ".txt").c_str());
        std::remove((written + ".txt").c_str());
        for (const char* kind : {"Error", "Rules.Ignored", "FinalBar", "Decision"})
            std::remove((base + "-rules." + kind + ".log").c_str());
    }
    std::remove((written + ".stl").c_str());
    return 0;
}
