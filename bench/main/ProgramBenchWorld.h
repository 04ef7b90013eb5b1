// The world of a benchmark of the started program: a folder of its own in the working folder with
// the profile, the data and the runtime directory, scripted answers to message boxes, the virtual
// MIDI back-end with the instruments' devices, and a complete profile with those instruments alone
// enabled. The folder is removed with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/MessageBox.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/profile/Profile.h"
#include "suite/LogFile.h"

struct ProgramBenchWorld {
    struct Instrument {
        int id;
        std::string in;   // the MIDI IN device, made here
        std::string out;  // the MIDI OUT device, made here
    };

    // prefix: the start of the folder's name; mode: the operation mode stored, or -1 the default.
    ProgramBenchWorld(const char* prefix, const std::vector<Instrument>& instruments, int mode = -1)
    {
        std::string pattern = std::string("./") + prefix + "-XXXXXX";
        folder = ::mkdtemp(pattern.data()) ? std::filesystem::absolute(pattern).string() : std::string(".");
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
        NameOfTool = "VEXA";
        SelectRegistryProfile();
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        for (INSTRUMENT_SETTINGS& record : settings.m_Instruments) {
            record.m_Enabled = 0;
            // The start-up's offer to check an arranger's MIDI settings (notice 2) answered "Start
            // never" before: no box waits for an answer.
            record.m_NoticeBits[2] = 0xFFFF;
        }
        for (const Instrument& instrument : instruments) {
            VirtualMidi::AddInput(instrument.in.c_str());
            VirtualMidi::AddOutput(instrument.out.c_str());
            INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(instrument.id);
            record->m_Enabled = 1;
            record->m_MidiInDeviceName = instrument.in.c_str();
            record->m_MidiOutDeviceName = instrument.out.c_str();
        }
        if (mode >= 0)
            settings.m_OperationMode.store(mode);
        settings.SaveToRegistry(false, &values);
    }
    ~ProgramBenchWorld()
    {
        MidiSetBackend(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    ProgramBenchWorld(const ProgramBenchWorld&) = delete;
    ProgramBenchWorld& operator=(const ProgramBenchWorld&) = delete;

    std::string folder;
};
