// tqmx-host: runs Tqmx4402 in user space. Options: --config FILE, --device VVVV:PPPP (repeatable),
// --simulate N (plug N simulated devices). Commands on standard input, one per line: "suspend",
// "resume", "status", "quit". SIGINT and SIGTERM end it as "quit" does.
// It writes the driver's install values, serves the control devices on local sockets and offers
// each device's MIDI port on JACK (while a server runs) and on the ALSA sequencer (where there is
// one).
#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "driver/CDeviceContext.h"
#include "platform/base/Log.h"
#include "platform/kernel/KernelAudit.h"
#include "tools/tqmx-host/CAlsaMidiBridge.h"
#include "tools/tqmx-host/CControlServer.h"
#include "tools/tqmx-host/CJackMidiBridge.h"
#include "tools/tqmx-host/CLibusbHost.h"
#include "tools/tqmx-host/CSimUsbMidiDevice.h"
#include "tools/tqmx-host/InstallValues.h"

namespace {

volatile std::sig_atomic_t g_Quit = 0;

// The first signal ends the host in order; a second one while it ends does at once.
void OnSignal(int)
{
    if (g_Quit)
        std::_Exit(1);
    g_Quit = 1;
}

// JACK reports a missing server on every try; the bridge logs what matters.
void Quiet(const char*)
{
}

const char* StateName(ULONG state)
{
    static const char* names[] = {"not started", "running", "resuming", "powered down", "surprise removed", "removed"};
    return state < 6 ? names[state] : "?";
}

} // namespace

int main(int argc, char** argv)
{
    std::string configPath = DefaultHostConfigPath();
    std::vector<UsbId> extra;
    int simulated = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            configPath = argv[++i];
        } else if (arg == "--device" && i + 1 < argc) {
            UsbId id;
            if (!ParseUsbId(argv[++i], &id)) {
                std::fprintf(stderr, "tqmx-host: \"%s\" is not VVVV:PPPP\n", argv[i]);
                return 2;
            }
            extra.push_back(id);
        } else if (arg == "--simulate" && i + 1 < argc) {
            simulated = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: tqmx-host [--config FILE] [--device VVVV:PPPP]... [--simulate N]\n");
            return 2;
        }
    }
    HostConfig config = LoadHostConfig(configPath);
    for (const std::string& line : config.errors)
        LogWrite(LogCategory::Driver, "%s: line not understood: %s", configPath.c_str(), line.c_str());
    config.devices.insert(config.devices.end(), extra.begin(), extra.end());

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    CTqmxHost host;
    if (!NT_SUCCESS(host.Load()))
        return 1;
    WriteDriverInstallValues(ProgramReadmeFolder());
    CControlServer control;
    control.Start();
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    CJackMidiBridge jack;
    host.AddObserver(&jack);
    jack.Start();
    CAlsaMidiBridge alsa;
    bool alsaOn = CAlsaMidiBridge::Available() && alsa.Start();
    if (alsaOn)
        host.AddObserver(&alsa);
    std::vector<std::unique_ptr<CSimUsbMidiDevice>> sims;
    for (int i = 0; i < simulated && i < 8; ++i) {
        sims.push_back(std::make_unique<CSimUsbMidiDevice>());
        host.Plug(sims.back().get());
    }
    CLibusbHost usb(&host);
    usb.Start(config.devices);

    std::string line;
    while (!g_Quit) {
        usb.Poll();
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[256];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = line.find('\n')) != std::string::npos) {
            std::string command = line.substr(0, end);
            line.erase(0, end + 1);
            if (command == "quit") {
                g_Quit = 1;
            } else if (command == "suspend") {
                host.Suspend();
            } else if (command == "resume") {
                host.Resume();
            } else if (command == "status") {
                for (int slot : host.Slots()) {
                    tqmx::CDeviceContext* context = host.Context(slot);
                    std::printf("slot %d: %s\n", slot,
                                context ? StateName(context->Usb.DeviceState.load()) : "not started");
                }
                std::printf("jack: %s\n", jack.Connected() ? "connected" : "no server");
                std::fflush(stdout);
            } else if (!command.empty()) {
                std::printf("unknown command: %s\n", command.c_str());
                std::fflush(stdout);
            }
        }
    }
    // Connections first (what they opened goes back), then the ports, then the devices.
    control.Stop();
    host.RemoveObserver(&jack);
    jack.Stop();
    if (alsaOn) {
        host.RemoveObserver(&alsa);
        alsa.Stop();
    }
    usb.Stop();
    host.Shutdown();
    host.Unload();
    sims.clear();
    KmAuditReport audit = KmAudit();
    if (!audit.Clean())
        LogWrite(LogCategory::Driver, "Left behind after unload: %s", audit.Text().c_str());
    return 0;
}
