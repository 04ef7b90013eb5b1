// A folder beside the benchmark program for the files it writes, removed at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/Files.h"

class BenchFolder {
public:
    explicit BenchFolder(const char* name)
        : m_Path(ExecutableDirectory().Str() + "/" + name + "." + std::to_string(::getpid()))
    {
        std::filesystem::create_directories(m_Path);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string File(const char* name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
