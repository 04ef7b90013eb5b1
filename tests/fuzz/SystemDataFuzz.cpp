// A system data file from any bytes, read as start-up reads it (SYSTEM_DATA_FILE names it:
// "Controller.mvd", "Favorites.mvd" or "UserInstruments.mvd"): the reader ends, reads nothing beyond
// the file, and leaves the records within their bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/application/CMiruvoApp.h"
#include "app/instruments/KeyAssignment.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/QuietLog.h"
#include "tests/support/TempFolder.h"

#ifndef SYSTEM_DATA_FILE
#error "SYSTEM_DATA_FILE names the file to read"
#endif

namespace {

// One application and one folder serve all inputs, so whatever a reader leaves behind has to be
// reset around each run.
struct World {
    World() : folder("fuzz-system-data")
    {
        QuietLog();
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        app.m_Settings.m_SystemDataDirectory = folder.Path().c_str();
        for (INSTRUMENT_SETTINGS& record : app.m_Settings.m_Instruments)
            record.m_Enabled = 0;
        app.AllocateInstruments();
        app.AllocateControllers();
        // Gives the favorites reader sounds to rank; the check below goes through these 20.
        app.m_SoundModule.AllocateSounds(20);
    }
    // Declared before the application so that it is created first and removed last.
    TempFolder folder;
    CMiruvoApp app;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static World world;
    CMiruvoApp& app = world.app;
    std::error_code ec;
    // Empties the folder so that the reader meets only the file of this input.
    for (const auto& entry : std::filesystem::directory_iterator(world.folder.Path(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    std::string path = world.folder.File(SYSTEM_DATA_FILE);
    if (!WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    std::string name = SYSTEM_DATA_FILE;
    // The name is fixed at build time, so a given binary always takes the same branch; any name
    // other than the first two ends in the last one.
    if (name == "Controller.mvd") {
        // Clears what the previous input left, so that the checks after the read see only what
        // this file produced.
        for (CController& controller : app.m_MidiControllers) {
            controller.m_ModelName.Empty();
            KeyAssignmentClear(&controller.m_KeyAssignment);
        }
        app.ReadControllers(true);
        for (const CController& controller : app.m_MidiControllers) {
            if (KeyAssignmentCount(&controller.m_KeyAssignment) > 128)
                std::abort();
            if (controller.m_ModelName.GetLength() > static_cast<int>(size))
                std::abort();
        }
    } else if (name == "Favorites.mvd") {
        app.ReadFavorites(true);
        for (int i = 0; i < app.m_SoundModule.m_SoundCount; ++i) {
            int rank = app.m_SoundModule.GetSound(i)->FavoriteRank;
            if (rank < 0 || rank > 255)
                std::abort();
            // Puts a fixed rank back, so that the ranks of this file do not carry over into the
            // next input.
            app.m_SoundModule.GetSound(i)->FavoriteRank = 2;
        }
    } else {
        // For example, 1058 bytes may give two records, but 1057 at most one.
        app.ReadUserInstruments(true);
        // Every record read takes at least 529 bytes of the file.
        if (app.m_UserInstruments.size() * 529 > size)
            std::abort();
        // Without this the records could still be there at the next input and be counted against
        // the size of a different file.
        app.FreeUserInstruments();
    }
    return 0;
}
