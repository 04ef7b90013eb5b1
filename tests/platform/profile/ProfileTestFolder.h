// A fresh profile folder for one test: VEXA_PROFILE_DIR points to it and the profile "Ostrix" /
// "VEXA" is chosen; afterwards no profile is chosen and the folder is removed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/profile/Profile.h"

class ProfileTestFolder {
public:
    ProfileTestFolder()
    {
        std::string pattern = (std::filesystem::current_path() / "tmp-profile-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        m_Path = made ? made : "";
        ::setenv("VEXA_PROFILE_DIR", m_Path.c_str(), 1);
        SetRegistryKey("Ostrix");
        SetProfileName("VEXA");
    }
    ~ProfileTestFolder()
    {
        SetProfileName("");
        ::unsetenv("VEXA_PROFILE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    ProfileTestFolder(const ProfileTestFolder&) = delete;
    ProfileTestFolder& operator=(const ProfileTestFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string File() const { return m_Path + "/VEXA.ini"; }

    std::string ReadFile() const
    {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteFile(const std::string& text) const
    {
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Forgets what the profile read so far, as a new process would.
    static void Reopen()
    {
        SetProfileName("");
        SetProfileName("VEXA");
    }

private:
    std::string m_Path;
};
