// The world of the program's benchmarks: a folder of the benchmark's own (in the working folder)
// with the profile and the data directory, the instruments' devices on the virtual back-end, and a
// complete profile with the sound module and the QL-4m enabled (and controller 1 when asked); boxes
// take their default answers. Also the process's memory.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/profile/Profile.h"
#include "suite/LogFile.h"

// The process's memory in MiB: "VmRSS" or "VmHWM" of /proc/self/status.
inline double MemoryMiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kib = std::atof(line + length + 1);
    std::fclose(status);
    return kib / 1024.0;
}

struct BenchWorld {
    explicit BenchWorld(bool withController = false)
    {
        char pattern[] = "./tmp-bench-startup-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::filesystem::absolute(pattern).string() : std::string(".");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("VEXA_PROFILE_DIR", (folder + "/profile").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        std::filesystem::create_directories(folder + "/profile");
        std::filesystem::create_directories(folder + "/runtime");
        std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
        std::filesystem::create_directories(folder + "/install");
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        MidiSetBackend(VirtualMidi::CreateBackend());
        for (const char* name : {"Cantara-2 IN", "QL-4m IN", "Keys IN"})
            VirtualMidi::AddInput(name);
        for (const char* name : {"Cantara-2 OUT", "QL-4m OUT"})
            VirtualMidi::AddOutput(name);
        NameOfTool = "VEXA";
        SelectRegistryProfile();
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        for (INSTRUMENT_SETTINGS& record : settings.m_Instruments) {
            record.m_Enabled = 0;
            // The offer to check an arranger's MIDI settings (notice 2) was answered "Start never".
            record.m_NoticeBits[2] = 0xFFFF;
        }
        for (int id : {0, 1}) {
            INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
            record->m_Enabled = 1;
            record->m_MidiInDeviceName = id == 0 ? "Cantara-2 IN" : "QL-4m IN";
            record->m_MidiOutDeviceName = id == 0 ? "Cantara-2 OUT" : "QL-4m OUT";
        }
        if (withController) {
            INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(-101);
            record->m_Enabled = 1;
            record->m_MidiInDeviceName = "Keys IN";
        }
        settings.SaveToRegistry(false, &values);
    }
    ~BenchWorld()
    {
        MidiSetBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};
