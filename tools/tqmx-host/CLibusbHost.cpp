/*
 * Libusb's callbacks run on an event thread of their own, and two locked hand-overs keep them
 * apart from the host. Hotplug only queues arrivals and removals, and Poll later opens the device,
 * wraps it in a CLibusbDevice and plugs it into the host, or undoes this. For bulk traffic,
 * SubmitBulk records each transfer under its id, and Done looks the id up again and reports the
 * result to the attached sink. Start must succeed before Poll has work to do, and Stop takes
 * everything down in a fixed order.
 */
#include "tools/tqmx-host/CLibusbHost.h"

#include <atomic>
#include <condition_variable>
#include <map>

#include <libusb.h>

#include "platform/base/Log.h"

// One opened device as the model's bus sees it.
class CLibusbDevice final : public IUsbDevice {
public:
    // The handle is owned from here on and closed by the destructor, while the device pointer is
    // only borrowed. With auto-detach on, libusb takes a kernel driver off the interface at the
    // claim and puts it back at the release.
    CLibusbDevice(libusb_device* device, libusb_device_handle* handle) : m_Device(device), m_Handle(handle)
    {
        libusb_set_auto_detach_kernel_driver(handle, 1);
    }
    ~CLibusbDevice() override
    {
        if (m_Claimed)
            libusb_release_interface(m_Handle, 0);
        libusb_close(m_Handle);
    }

    // Set by Poll before the host unplugs the device, so that IsConnected and SubmitBulk already
    // answer "gone" during the unplugging.
    void Gone() { m_Gone = true; }

    void Attach(IUsbTransferSink* sink) override
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Done calls the sink without the lock, so a change of sink waits until no such call is
        // running; after Attach returns, the old sink is not called again. For the same reason
        // Attach must not be called from inside TransferDone: it would wait for itself.
        m_Idle.wait(lock, [&] { return m_Calling == 0; });
        m_Sink = sink;
        // Cancelling only asks for the end of a transfer. Done still runs for each one, finds no
        // sink, and frees it without a report.
        if (!sink)
            for (auto& [id, transfer] : m_Transfers)
                libusb_cancel_transfer(transfer);
    }
    USBD_STATUS GetDescriptor(UCHAR type, UCHAR index, USHORT, UCHAR* buffer, ULONG length,
                              ULONG* transferred) override
    {
        *transferred = 0;
        // The length field of a USB control request has 16 bits, so a longer read is cut: 70000
        // becomes 65535.
        int n = libusb_get_descriptor(m_Handle, type, index, buffer, static_cast<int>(length > 0xFFFF ? 0xFFFF : length));
        if (n < 0)
            return Status(n);
        *transferred = static_cast<ULONG>(n);
        return USBD_STATUS_SUCCESS;
    }
    USBD_STATUS SetConfiguration(UCHAR value) override
    {
        // Value 0 is not sent to the device; it only gives the interface back, and the next
        // SetInterface claims it again.
        if (value == 0) {
            if (m_Claimed)
                libusb_release_interface(m_Handle, 0);
            m_Claimed = false;
            return USBD_STATUS_SUCCESS;
        }
        int current = 0;
        // Setting the configuration that is already active would make the device reset its state,
        // so that request is left out.
        if (libusb_get_configuration(m_Handle, &current) == 0 && current == value)
            return USBD_STATUS_SUCCESS;
        return Status(libusb_set_configuration(m_Handle, value));
    }
    USBD_STATUS SetInterface(UCHAR interfaceNumber, UCHAR alternateSetting) override
    {
        if (interfaceNumber != 0)
            return USBD_STATUS_INVALID_PARAMETER;
        // Libusb accepts an alternate setting only for a claimed interface. The claim is made once
        // and kept until SetConfiguration(0) or the destructor.
        if (!m_Claimed) {
            int r = libusb_claim_interface(m_Handle, 0);
            if (r != 0)
                return Status(r);
            m_Claimed = true;
        }
        return Status(libusb_set_interface_alt_setting(m_Handle, interfaceNumber, alternateSetting));
    }
    USBD_STATUS ResetPipe(UCHAR endpoint) override { return Status(libusb_clear_halt(m_Handle, endpoint)); }
    bool IsConnected() override { return !m_Gone; }
    bool IsHighSpeed() override { return libusb_get_device_speed(m_Device) >= LIBUSB_SPEED_HIGH; }
    bool ControllerName(std::u16string*) override { return false; }
    USBD_STATUS SubmitBulk(ULONGLONG id, UCHAR endpoint, UCHAR* buffer, ULONG length) override
    {
        if (m_Gone)
            return USBD_STATUS_DEVICE_GONE;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer)
            return USBD_STATUS_DEV_NOT_RESPONDING;
        // The last argument is the timeout, and 0 means none: a read waits until data comes, it
        // fails or it is cancelled.
        libusb_fill_bulk_transfer(transfer, m_Handle, endpoint, buffer, static_cast<int>(length), Done, this, 0);
        transfer->user_data = this;
        // The lock is held across the submission because the transfer may complete on the event
        // thread before libusb_submit_transfer returns. Done then waits here and finds both map
        // entries in place.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Ids[transfer] = id;
        m_Transfers[id] = transfer;
        int r = libusb_submit_transfer(transfer);
        // A refused transfer never reaches Done, so its entries and its memory are given back here
        // and the caller gets the error directly.
        if (r != 0) {
            m_Ids.erase(transfer);
            m_Transfers.erase(id);
            libusb_free_transfer(transfer);
            return Status(r);
        }
        return USBD_STATUS_SUCCESS;
    }
    void CancelBulk(ULONGLONG id) override
    {
        // Done removes the entry under this lock before it frees the transfer, so a pointer found
        // here is still valid. An unknown or finished id does nothing; a cancelled one is still
        // reported through Done.
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Transfers.find(id);
        if (it != m_Transfers.end())
            libusb_cancel_transfer(it->second);
    }

private:
    static USBD_STATUS Status(int code)
    {
        // Some libusb calls return a count, so positive values are successes too.
        if (code >= 0)
            return USBD_STATUS_SUCCESS;
        switch (code) {
        case LIBUSB_ERROR_PIPE: return USBD_STATUS_STALL_PID;
        case LIBUSB_ERROR_NO_DEVICE: return USBD_STATUS_DEVICE_GONE;
        case LIBUSB_ERROR_INVALID_PARAM: return USBD_STATUS_INVALID_PARAMETER;
        default: return USBD_STATUS_DEV_NOT_RESPONDING;
        }
    }
    static void Done(libusb_transfer* transfer)
    {
        auto* self = static_cast<CLibusbDevice*>(transfer->user_data);
        USBD_STATUS status;
        switch (transfer->status) {
        case LIBUSB_TRANSFER_COMPLETED: status = USBD_STATUS_SUCCESS; break;
        case LIBUSB_TRANSFER_STALL: status = USBD_STATUS_STALL_PID; break;
        case LIBUSB_TRANSFER_NO_DEVICE: status = USBD_STATUS_DEVICE_GONE; break;
        case LIBUSB_TRANSFER_CANCELLED: status = USBD_STATUS_CANCELED; break;
        default: status = USBD_STATUS_DEV_NOT_RESPONDING; break;
        }
        // Copied now, because the transfer is freed before the sink is called.
        auto length = static_cast<ULONG>(transfer->actual_length);
        ULONGLONG id = 0;
        IUsbTransferSink* sink;
        {
            std::lock_guard<std::mutex> lock(self->m_Lock);
            auto it = self->m_Ids.find(transfer);
            if (it != self->m_Ids.end()) {
                id = it->second;
                self->m_Transfers.erase(id);
                self->m_Ids.erase(it);
            }
            // Reading the sink and counting the call happen under one lock: Attach either sees the
            // call and waits for it, or has already changed the sink that is read here.
            sink = self->m_Sink;
            if (sink)
                ++self->m_Calling;
        }
        libusb_free_transfer(transfer);
        if (!sink)
            return;
        if (id)
            sink->TransferDone(id, status, length);
        std::lock_guard<std::mutex> lock(self->m_Lock);
        --self->m_Calling;
        self->m_Idle.notify_all();
    }

    libusb_device* m_Device;
    libusb_device_handle* m_Handle;
    std::atomic<bool> m_Gone{false};
    bool m_Claimed = false;
    std::mutex m_Lock;
    std::condition_variable m_Idle;
    int m_Calling = 0;
    IUsbTransferSink* m_Sink = nullptr;
    // Both maps hold the same transfers in flight, one for cancelling by id, the other for finding
    // the id on completion; they change together under m_Lock.
    std::map<ULONGLONG, libusb_transfer*> m_Transfers;
    std::map<libusb_transfer*, ULONGLONG> m_Ids;
};

CLibusbHost::CLibusbHost(CTqmxHost* host) : m_Host(host) {}

CLibusbHost::~CLibusbHost()
{
    Stop();
}

bool CLibusbHost::Start(const std::vector<UsbId>& ids)
{
    if (ids.empty()) {
        LogWrite(LogCategory::Driver, "No USB device ids are configured: no real device is driven");
        return false;
    }
    if (libusb_init(&m_Context) != 0) {
        LogWrite(LogCategory::Driver, "libusb cannot start");
        m_Context = nullptr;
        return false;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        LogWrite(LogCategory::Driver, "libusb offers no hot-plug here");
        libusb_exit(m_Context);
        m_Context = nullptr;
        return false;
    }
    for (const UsbId& id : ids) {
        libusb_hotplug_callback_handle handle;
        // With the ENUMERATE flag, devices that are already connected are reported during this
        // call, so the first Poll finds them in the queue. An id that cannot be registered is
        // logged and the others go on.
        int r = libusb_hotplug_register_callback(
            m_Context,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_ENUMERATE, id.vendor, id.product, LIBUSB_HOTPLUG_MATCH_ANY, Hotplug, this, &handle);
        if (r == 0)
            m_Callbacks.push_back(handle);
        else
            LogWrite(LogCategory::Driver, "Hot-plug for %04x:%04x cannot be registered", id.vendor, id.product);
    }
    m_Stop = false;
    m_Events = std::thread([this] {
        while (!m_Stop.load()) {
            // Waits at most 100000 microseconds, so the thread notices m_Stop within about a tenth
            // of a second even when the bus is quiet.
            timeval tv{0, 100000};
            libusb_handle_events_timeout_completed(m_Context, &tv, nullptr);
        }
    });
    return true;
}

void CLibusbHost::Stop()
{
    if (!m_Context)
        return;
    for (int handle : m_Callbacks)
        libusb_hotplug_deregister_callback(m_Context, handle);
    m_Callbacks.clear();
    for (Plugged& p : m_Plugged) {
        // The host was given a raw pointer to the device object, so it must let go before the
        // object is destroyed.
        m_Host->Unplug(p.slot, false);
        p.usb.reset();
        libusb_unref_device(p.device);
    }
    m_Plugged.clear();
    m_Stop = true;
    // The thread uses m_Context, so it is joined before libusb_exit; events that were never polled
    // still hold device references, which go first as well.
    if (m_Events.joinable())
        m_Events.join();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (Event& e : m_Queue)
            libusb_unref_device(e.device);
        m_Queue.clear();
    }
    libusb_exit(m_Context);
    m_Context = nullptr;
}

int CLibusbHost::Hotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* self)
{
    auto* host = static_cast<CLibusbHost*>(self);
    std::lock_guard<std::mutex> lock(host->m_Lock);
    // The reference keeps the device alive until Poll or Stop handles the event. Returning 0 keeps
    // the callback registered.
    host->m_Queue.push_back(Event{event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, libusb_ref_device(device)});
    return 0;
}

void CLibusbHost::Poll()
{
    std::vector<Event> events;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Taking the whole queue at once keeps the lock short, so Hotplug is not held up while
        // devices are opened and plugged.
        events.swap(m_Queue);
    }
    for (Event& e : events) {
        if (e.arrived) {
            libusb_device_handle* handle = nullptr;
            if (libusb_open(e.device, &handle) != 0) {
                LogWrite(LogCategory::Driver, "A USB device arrived but cannot be opened");
                libusb_unref_device(e.device);
                continue;
            }
            auto usb = std::make_unique<CLibusbDevice>(e.device, handle);
            int slot = m_Host->Plug(usb.get());
            LogWrite(LogCategory::Driver, "USB device plugged in as slot %d", slot);
            // The event's device reference passes to the Plugged entry, so it is not dropped here.
            m_Plugged.push_back(Plugged{e.device, std::move(usb), slot});
        } else {
            for (size_t i = 0; i < m_Plugged.size(); ++i) {
                // Comparing pointers is enough: the entry's reference keeps the address from being
                // used for another device. A device that could not be opened has no entry and
                // matches nothing.
                if (m_Plugged[i].device != e.device)
                    continue;
                m_Plugged[i].usb->Gone();
                m_Host->Unplug(m_Plugged[i].slot, true);
                libusb_unref_device(m_Plugged[i].device);
                m_Plugged.erase(m_Plugged.begin() + static_cast<long>(i));
                LogWrite(LogCategory::Driver, "USB device removed");
                break;
            }
            // A removal carries a reference of its own, apart from the one the Plugged entry held.
            libusb_unref_device(e.device);
        }
    }
}
