// Real devices through libusb: hot-plug arrivals and removals of the configured ids become plug and
// unplug on the host (on the host's thread, Poll); bulk URBs become libusb transfers.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <libusb.h>

#include "tools/tqmx-host/CTqmxHost.h"
#include "tools/tqmx-host/HostConfig.h"

class CLibusbDevice;

class CLibusbHost {
public:
    explicit CLibusbHost(CTqmxHost* host);
    ~CLibusbHost();
    CLibusbHost(const CLibusbHost&) = delete;
    CLibusbHost& operator=(const CLibusbHost&) = delete;

    // Starts watching for the ids; false (with a log line) when libusb or hot-plug is not there.
    bool Start(const std::vector<UsbId>& ids);
    void Stop();
    // Plugs and unplugs what arrived or left since the last call.
    void Poll();

private:
    struct Event {
        bool arrived;
        libusb_device* device;
    };
    struct Plugged {
        libusb_device* device;
        std::unique_ptr<CLibusbDevice> usb;
        int slot;
    };
    static int Hotplug(libusb_context* context, libusb_device* device, libusb_hotplug_event event, void* self);

    CTqmxHost* m_Host;
    libusb_context* m_Context = nullptr;
    std::vector<int> m_Callbacks;
    std::thread m_Events;
    std::atomic<bool> m_Stop{false};
    std::mutex m_Lock;
    std::vector<Event> m_Queue;
    std::vector<Plugged> m_Plugged;
};
