// scripts/check-layering against small trial trees: a tree that keeps every rule passes (the
// listed exceptions included), and each breach added to it fails with the breaching line named.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

// A trial tree that keeps the rules: libraries, a Qt-free and a Qt part of the platform, the
// folders of app/ each using only folders beneath it, an internal header used at home, forward
// declarations of classes beneath, of classes the tree does not define and of the listed classes
// above, and the song tests using the arranger.
const std::vector<std::pair<std::string, std::string>> kCleanTree = {
    {"platform/base/Types.h", "#pragma once\n#include <cstdint>\n"},
    {"platform/ui/CWnd.h", "#pragma once\n#include <QWidget>\nclass CWnd : public QWidget {\n};\n"},
    {"data/panel/Picture.h", "#pragma once\n#include <QImage>\n"},
    {"suite/Song.h", "#pragma once\n#include \"platform/base/Types.h\"\n"},
    {"app/shared/Records.h",
     "#pragma once\n#include \"platform/base/Types.h\"\n#include \"suite/Song.h\"\n"
     "struct SETTINGS_RECORD {\n    int mode = 0;\n};\n"},
    {"app/midi/Ring.h", "#pragma once\n#include \"app/shared/Records.h\"\nclass CRing {\n};\n"},
    {"app/instruments/CInstrument.h",
     "#pragma once\n#include \"app/midi/Ring.h\"\n"
     "class CMiruvoView;\nclass CRing;\nstruct SETTINGS_RECORD;\nclass CMadeElsewhere;\n"
     "// class CArranger;\n"
     "class CInstrument {\npublic:\n    void Draw(CMiruvoView* view);\n    class CArranger;\n"
     "    friend class CSongTrack;\n};\n"
     "inline void Draw() {\n    struct ARRANGER_RECORD;\n}\n"},
    {"app/instruments/PartInternal.h", "#pragma once\nstruct PART_ROW {\n};\n"},
    {"app/instruments/Part.cpp", "#include \"app/instruments/PartInternal.h\"\n#include \"CInstrument.h\"\n"},
    {"app/arranger/CArranger.h",
     "#pragma once\n#include \"app/instruments/CInstrument.h\"\n"
     "struct ARRANGER_RECORD {\n};\nclass CArranger final : public CInstrument,\n"
     "                        public CRing {\n};\n"},
    {"app/songs/CSongTrack.h",
     "#pragma once\n#include \"app/instruments/CInstrument.h\"\nclass CSongTrack {\n};\n"},
    {"app/application/CApp.h",
     "#pragma once\n#include \"app/arranger/CArranger.h\"\n#include \"app/songs/CSongTrack.h\"\n"
     "class CPartView;\nclass CMiruvoView;\nclass CArranger;\n"},
    {"app/ui/views/CPartView.h",
     "#pragma once\n#include \"app/application/CApp.h\"\n#include \"platform/ui/CWnd.h\"\n"
     "class CPartView : public CWnd {\n};\n"},
    {"app/ui/frame/CMainFrame.h", "#pragma once\n#include \"app/ui/views/CPartView.h\"\n"},
    {"app/ui/panel/CMiruvoView.h",
     "#pragma once\n#include \"app/ui/frame/CMainFrame.h\"\nclass CMiruvoView : public CWnd {\n};\n"},
    {"app/ui/dialogs/CDialogSong.h", "#pragma once\n#include \"../frame/CMainFrame.h\"\n"},
    {"app/main/main.cpp",
     "#include \"app/ui/panel/CMiruvoView.h\"\n#include \"app/ui/dialogs/CDialogSong.h\"\n"},
    {"tests/app/songs/SongTestSupport.h",
     "#pragma once\n#include \"app/arranger/CArranger.h\"\n#include \"app/songs/CSongTrack.h\"\n"},
    {"tests/app/songs/SongTest.cpp", "#include \"tests/app/songs/SongTestSupport.h\"\n"},
    {"tests/app/instruments/PartTest.cpp", "#include \"app/instruments/PartInternal.h\"\n"},
    {"tests/app/ui/frame/FrameTest.cpp", "#include \"app/ui/frame/CMainFrame.h\"\n"},
};

struct Breach {
    const char* rule;
    const char* file;     // added to the clean tree
    const char* content;
    int line;             // the line of the file that breaks the rule
};

const Breach kBreaches[] = {
    {"a library including app/", "suite/Names.h", "#pragma once\n#include \"app/shared/Records.h\"\n", 2},
    {"a Qt include in a Qt-free layer", "platform/base/Text.h", "#pragma once\n#include <QString>\n", 2},
    {"a Qt include in a model header", "app/songs/CSongText.h", "#pragma once\n\n#include <QtCore/QString>\n", 3},
    {"a model header reaching Qt through the tree", "app/midi/Port.h",
     "#pragma once\n#include \"app/midi/Ring.h\"\n#include \"data/panel/Picture.h\"\n", 3},
    {"app/ui included from below", "tools/host/Host.cpp", "#include \"app/ui/frame/CMainFrame.h\"\n", 1},
    {"an internal header outside its folder", "app/arranger/CArrangerParts.cpp",
     "#include \"app/arranger/CArranger.h\"\n#include \"app/instruments/PartInternal.h\"\n", 2},
    {"an include up the stack of app/", "app/midi/Ports.h", "#pragma once\n#include \"../instruments/CInstrument.h\"\n", 2},
    {"the songs including the arranger", "app/songs/CSongArranger.cpp", "#include \"app/arranger/CArranger.h\"\n", 1},
    {"the arranger including the songs", "app/arranger/CArrangerSongs.h",
     "#pragma once\n#include \"app/instruments/CInstrument.h\"\n#include \"app/songs/CSongTrack.h\"\n", 3},
    {"the arranger's tests using a test helper of the songs", "tests/app/arranger/ArrangerTest.cpp",
     "#include \"tests/app/songs/SongTestSupport.h\"\n", 1},
    {"views including the frame", "app/ui/views/CTrackView.h", "#pragma once\n#include \"app/ui/frame/CMainFrame.h\"\n", 2},
    {"the frame including a panel", "app/ui/frame/CPanelPane.cpp", "#include \"app/ui/panel/CMiruvoView.h\"\n", 1},
    {"a panel including a dialog", "app/ui/panel/CPanelMenu.cpp", "#include \"app/ui/dialogs/CDialogSong.h\"\n", 1},
    {"the frame's tests including a dialog", "tests/app/ui/frame/DialogTest.cpp",
     "#include \"app/ui/dialogs/CDialogSong.h\"\n", 1},
    {"a model header declaring a class above it", "app/instruments/CInstrumentQL.h",
     "#pragma once\n\nclass CRing;\nclass CArranger;\n", 4},
    {"a model header declaring a struct of a sibling", "app/songs/CSongRecord.h",
     "#pragma once\nstruct ARRANGER_RECORD;\n", 2},
    {"a declaration inside a namespace", "app/midi/RingNames.h",
     "#pragma once\nnamespace ring {\nclass CRing;\n\n  class\n  CSongTrack;\n}\n", 5},
    {"a listed name declared where it is not listed", "app/songs/CSongView.h", "#pragma once\nclass CPartView;\n", 2},
};

class LayeringScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [file, content] : kCleanTree)
            Add(file, content);
    }

    void Add(const std::string& file, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Folder.File(file)).parent_path());
        ASSERT_TRUE(m_Folder.Write(file, content)) << file;
    }

    // Runs the script against the trial tree (or another root); its exit status (its output in
    // m_Output).
    int Run(const std::string& root = {})
    {
        const std::string command = "python3 '" VEXA_SOURCE_DIR "/scripts/check-layering' --root '" +
                                    (root.empty() ? m_Folder.Path() : root) + "' > '" + m_Folder.Path() +
                                    "/output' 2>&1";
        const int status = std::system(command.c_str());
        m_Output = m_Folder.Read("output");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempFolder m_Folder{"layering"};
    std::string m_Output;
};

} // namespace

TEST_F(LayeringScript, ATreeThatKeepsTheRulesPasses)
{
    EXPECT_EQ(Run(), 0) << m_Output;
    EXPECT_NE(m_Output.find("no rule broken"), std::string::npos) << m_Output;
}

// Each breach fails the check and is named by its file and line, once, and nothing else of the
// tree is named with it.
TEST_F(LayeringScript, EachBreachFailsTheCheckAtItsLine)
{
    for (const Breach& breach : kBreaches) {
        SCOPED_TRACE(breach.rule);
        Add(breach.file, breach.content);
        EXPECT_EQ(Run(), 1) << m_Output;
        const std::string where = std::string(breach.file) + ":" + std::to_string(breach.line) + ":";
        const size_t at = m_Output.find(where);
        EXPECT_NE(at, std::string::npos) << m_Output;
        EXPECT_EQ(m_Output.find(where, at + 1), std::string::npos) << m_Output;
        EXPECT_NE(m_Output.find("layering: 1 breach"), std::string::npos) << m_Output;
        std::filesystem::remove(m_Folder.File(breach.file));
    }
    EXPECT_EQ(Run(), 0) << m_Output;
}

// A root that names no folder fails instead of passing as an empty tree.
TEST_F(LayeringScript, AMissingRootFails)
{
    EXPECT_EQ(Run(m_Folder.File("none")), 2) << m_Output;
}
