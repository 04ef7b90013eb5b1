// The temporary folder of a test: made fresh under the test's working folder (in the build tree,
// never a shared folder such as /tmp) and removed with everything in it afterwards, folders a test
// made read-only included. Header-only, so that any test can use it without linking anything.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file with the bytes; false when it cannot be written.
inline bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
}

class TempFolder {
public:
    // "<working folder>/tmp-<name>-XXXXXX"; throws when it cannot be made.
    explicit TempFolder(const std::string& name = "test")
    {
        std::string pattern = (std::filesystem::current_path() / ("tmp-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make the folder " + pattern);
        m_Path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        ::chmod(m_Path.c_str(), 0755);
        for (auto it = std::filesystem::recursive_directory_iterator(m_Path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code kind;
            if (it->is_directory(kind) && !it->is_symlink(kind))
                ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(m_Path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // The path of a file or folder in it.
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    std::string Read(const std::string& name) const { return ReadWholeFile(File(name)); }
    bool Write(const std::string& name, const std::string& bytes) const { return WriteWholeFile(File(name), bytes); }

private:
    std::string m_Path;
};
