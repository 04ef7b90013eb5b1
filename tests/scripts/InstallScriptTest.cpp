// scripts/install against stand-ins of the package tools: it installs only what is missing, names
// the JACK development package that belongs to the JACK server it installs (so that the RtMidi
// development package never pulls the other JACK, which would replace the user's server), and asks
// apt-get never to remove a package.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

void WriteTool(const std::string& path, const std::string& script)
{
    ASSERT_TRUE(WriteWholeFile(path, "#!/usr/bin/env bash\n" + script));
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class InstallScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string bin = m_Folder.Path() + "/bin";
        std::filesystem::create_directories(bin);
        // dpkg-query: installed unless named in the file "missing".
        WriteTool(bin + "/dpkg-query",
                  "pkg=\"${@: -1}\"\n"
                  "if grep -qx \"$pkg\" '" + m_Folder.Path() + "/missing' 2>/dev/null; then exit 1; fi\n"
                  "printf 'install ok installed'\n");
        // apt-get: each call as a line of the file "calls".
        WriteTool(bin + "/apt-get", "echo \"$*\" >> '" + m_Folder.Path() + "/calls'\n");
        // The test runs as root here: no sudo.
        WriteTool(bin + "/id", "echo 0\n");
        m_Path = bin + ":" + std::getenv("PATH");
    }

    // Runs the script with these packages missing; its exit status.
    int Run(const std::vector<std::string>& missing)
    {
        std::string list;
        for (const std::string& name : missing)
            list += name + "\n";
        EXPECT_TRUE(WriteWholeFile(m_Folder.Path() + "/missing", list));
        const std::string command =
            "PATH='" + m_Path + "' bash '" VEXA_SOURCE_DIR "/scripts/install' > '" + m_Folder.Path() + "/output' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The words of the apt-get install call (empty when there was none).
    std::vector<std::string> InstallCall()
    {
        std::istringstream calls(ReadWholeFile(m_Folder.Path() + "/calls"));
        for (std::string line; std::getline(calls, line);) {
            std::vector<std::string> words = Words(line);
            for (const std::string& word : words)
                if (word == "install")
                    return words;
        }
        return {};
    }

    TempFolder m_Folder{"install"};
    std::string m_Path;
};

} // namespace

TEST_F(InstallScript, NothingMissingCallsNoPackageTool)
{
    ASSERT_EQ(Run({}), 0) << ReadWholeFile(m_Folder.Path() + "/output");
    EXPECT_EQ(ReadWholeFile(m_Folder.Path() + "/calls"), "");
}

// A machine with the JACK server of jackd2 but without the development packages: the RtMidi
// development package comes with the JACK development package of jackd2, and the install may
// remove nothing.
TEST_F(InstallScript, TheRtMidiPackageComesWithTheJackOfTheServerAndNothingIsRemoved)
{
    const std::vector<std::vector<std::string>> cases = {
        {"librtmidi-dev", "libjack-jackd2-dev"},
        {"librtmidi-dev", "libjack-jackd2-dev", "jackd2"},
        {"libjack-jackd2-dev"},
        {"cmake", "librtmidi-dev", "libjack-jackd2-dev", "qt6-base-dev"},
    };
    for (const std::vector<std::string>& missing : cases) {
        SCOPED_TRACE(::testing::PrintToString(missing));
        std::filesystem::remove(m_Folder.Path() + "/calls");
        ASSERT_EQ(Run(missing), 0) << ReadWholeFile(m_Folder.Path() + "/output");
        const std::vector<std::string> call = InstallCall();
        ASSERT_FALSE(call.empty());
        const std::set<std::string> words(call.begin(), call.end());
        EXPECT_TRUE(words.count("--no-remove"));
        EXPECT_TRUE(words.count("-y"));
        for (const std::string& name : missing)
            EXPECT_TRUE(words.count(name)) << name;
        // Never the other JACK.
        EXPECT_FALSE(words.count("libjack-dev"));
        EXPECT_FALSE(words.count("jackd1"));
        EXPECT_FALSE(words.count("jackd"));
    }
}
