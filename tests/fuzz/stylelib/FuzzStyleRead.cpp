// Reads the input as a style file: header only, fully, and fully with the text dump and the rule
// logs. A style that reads is written again (with the dump), and the written file must read
// back. Message boxes are answered silently.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/patchcharts/PatchCharts.h"
#include "platform/base/MessageBox.h"
#include "stylelib/Zorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string base = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& request) { return MessageBoxDefaultAnswer(request.type); });
        PatchChartsGenerate(true);
        return "fuzz_style_read-" + std::to_string(::getpid());
    }();
    const std::string file = base + ".stl";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    CString path(base.c_str());
    CString logBase((base + "-rules").c_str());
    bool flag = true;
    const std::string written = base + "-written";
    CString writtenPath(written.c_str());
    {
        CStyleZorvan style;
        style.ReadFile(&path, false, &flag, nullptr, true);
        if (style.ReadFile(&path, false, &flag, nullptr, false) == 0 && style.WriteFile(&writtenPath, true, &flag) == 0) {
            CStyleZorvan again;
            if (again.ReadFile(&writtenPath, false, &flag, nullptr, false) != 0)
                __builtin_trap();  // the writer wrote a file that its reader refuses
        }
    }
    {
        CStyleZorvan style;
        style.ReadFile(&path, true, &flag, &logBase, false);
    }
    std::remove(file.c_str());
    std::remove((base + ".txt").c_str());
    std::remove((written + ".stl").c_str());
    std::remove((written + ".txt").c_str());
    for (const char* kind : {"Error", "Rules.Ignored", "FinalBar", "Decision"})
        std::remove((base + "-rules." + kind + ".log").c_str());
    return 0;
}
