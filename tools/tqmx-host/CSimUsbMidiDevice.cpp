/*
 * Plays the device side of a USB bus in memory, with one lock over all state. Submitted transfers
 * wait in m_Pending; Finish moves them to m_Reports, and the thread in Run delivers these to the
 * sink one by one, without the lock. OUT transfers are decided at submission, while IN transfers
 * wait until ServeIn can pair them with injected data or an injected failure. The Wait methods
 * sleep on m_Changed, which is notified as transfers are added, finished and reported.
 */
#include "tools/tqmx-host/CSimUsbMidiDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

void Put16(std::vector<UCHAR>& bytes, USHORT value)
{
    bytes.push_back(static_cast<UCHAR>(value & 0xFF));
    bytes.push_back(static_cast<UCHAR>(value >> 8));
}

} // namespace

CSimUsbMidiDevice::CSimUsbMidiDevice(bool highSpeed)
    : m_HighSpeed(highSpeed), m_DeviceDescriptor(StandardDeviceDescriptor()),
      m_Configuration(StandardConfiguration(highSpeed))
{
    // Started in the body and not in the initialiser list, because Run uses members that are
    // declared after m_Thread and must be built first.
    m_Thread = std::thread([this] { Run(); });
}

CSimUsbMidiDevice::~CSimUsbMidiDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Run checks m_Stop before it looks at the queue, so reports still waiting at this point
        // are not delivered.
        m_Stop = true;
        m_Changed.notify_all();
    }
    m_Thread.join();
}

std::vector<UCHAR> CSimUsbMidiDevice::StandardDeviceDescriptor()
{
    // Vendor and product ids are left 0: a simulated device names no maker.
    std::vector<UCHAR> d = {18, USB_DEVICE_DESCRIPTOR_TYPE};
    Put16(d, 0x0200);
    d.insert(d.end(), {0, 0, 0, 64});
    Put16(d, 0);
    Put16(d, 0);
    Put16(d, 0x0100);
    d.insert(d.end(), {0, 0, 0, 1});
    return d;
}

std::vector<UCHAR> CSimUsbMidiDevice::StandardConfiguration(bool highSpeed)
{
    // The bulk packet size is stored low byte first by Put16: 512 becomes 00 02, and 64 becomes 40
    // 00.
    USHORT packet = highSpeed ? 512 : 64;
    std::vector<UCHAR> c = {9, USB_CONFIGURATION_DESCRIPTOR_TYPE, 0, 0, 1, 1, 0, 0x80, 50};
    for (UCHAR alternate = 0; alternate < 2; ++alternate) {
        c.insert(c.end(), {9, USB_INTERFACE_DESCRIPTOR_TYPE, 0, alternate, 2, 0xFF, 0, 0, 0});
        c.insert(c.end(), {7, USB_ENDPOINT_DESCRIPTOR_TYPE, kOutEndpoint, USB_ENDPOINT_TYPE_BULK});
        Put16(c, packet);
        c.push_back(0);
        c.insert(c.end(), {7, USB_ENDPOINT_DESCRIPTOR_TYPE, kInEndpoint, USB_ENDPOINT_TYPE_BULK});
        Put16(c, packet);
        c.push_back(0);
    }
    // The total length is known only now and goes into the two bytes left 0 above: 9 + 2 * (9 + 7
    // + 7) = 55, so 55 and 0.
    c[2] = static_cast<UCHAR>(c.size() & 0xFF);
    c[3] = static_cast<UCHAR>(c.size() >> 8);
    return c;
}

void CSimUsbMidiDevice::SetDeviceDescriptor(std::vector<UCHAR> bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_DeviceDescriptor = std::move(bytes);
}

void CSimUsbMidiDevice::SetConfiguration(std::vector<UCHAR> bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Configuration = std::move(bytes);
}

void CSimUsbMidiDevice::LimitConfigurationRead(ULONG bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ConfigurationLimit = bytes;
}

void CSimUsbMidiDevice::SetControllerName(std::u16string name, bool answers)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ControllerName = std::move(name);
    m_ControllerAnswers = answers;
}

void CSimUsbMidiDevice::StallOut(bool stalled)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_OutStalled = stalled;
}

void CSimUsbMidiDevice::FailNextIn(USBD_STATUS status)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Failures queue up, one for each IN transfer, and ServeIn uses them before any data; injected
    // data stays queued for later reads.
    m_InFailures.push_back(status);
    ServeIn();
}

void CSimUsbMidiDevice::FailPipeResets(bool fail)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_FailResets = fail;
}

void CSimUsbMidiDevice::HangTransfers(bool hang, bool evenOnCancel)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Hang = hang;
    // Tied to hang, so that turning hanging off also makes cancelling work again, whatever the
    // second argument says.
    m_HangOnCancel = hang && evenOnCancel;
    if (!hang)
        ServeIn();
}

void CSimUsbMidiDevice::Disconnect()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Connected = false;
    // The ids are copied first because Finish erases from m_Pending, which would break a loop
    // running over it.
    std::vector<ULONGLONG> ids;
    for (auto& [id, t] : m_Pending)
        ids.push_back(id);
    for (ULONGLONG id : ids)
        Finish(id, USBD_STATUS_DEVICE_GONE, 0);
}

void CSimUsbMidiDevice::Reconnect()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only the connection comes back: configuration, alternate setting, recorded traffic and
    // injected faults stay as they were.
    m_Connected = true;
}

void CSimUsbMidiDevice::InjectIn(const std::vector<UCHAR>& bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_InData.push_back(bytes);
    ServeIn();
}

void CSimUsbMidiDevice::InjectZeroLengthIn()
{
    // An empty entry in m_InData is still an entry: it completes one read successfully with length
    // 0, unlike an empty queue, which leaves the read pending.
    InjectIn({});
}

std::vector<UCHAR> CSimUsbMidiDevice::OutBytes()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_OutBytes;
}

std::vector<ULONG> CSimUsbMidiDevice::OutTransferSizes()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_OutSizes;
}

std::vector<ULONG> CSimUsbMidiDevice::InReadLengths()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_InLengths;
}

ULONG CSimUsbMidiDevice::PipeResets(UCHAR endpoint)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An endpoint that was never reset gives 0, as the map creates the missing count.
    return m_Resets[endpoint];
}

UCHAR CSimUsbMidiDevice::AlternateSetting()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Alternate;
}

UCHAR CSimUsbMidiDevice::ConfigurationValue()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ConfigurationValue;
}

size_t CSimUsbMidiDevice::PendingTransfers()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A transfer stops counting as soon as Finish has queued its report, even if the sink has not
    // heard of it yet.
    return m_Pending.size();
}

bool CSimUsbMidiDevice::InPending()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& [id, t] : m_Pending)
        if (USB_ENDPOINT_DIRECTION_IN(t.endpoint))
            return true;
    return false;
}

bool CSimUsbMidiDevice::WaitOutBytes(size_t count, int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // Waiting for the reports as well means that the sink has been told of the transfers finished
    // so far, not just that the bytes came in. The count covers all bytes since construction, as
    // m_OutBytes is never cleared. The result is false if the time runs out.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_OutBytes.size() >= count && m_Reports.empty() && !m_Calling; });
}

bool CSimUsbMidiDevice::WaitInPending(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        // Injected data must be used up and its reports delivered first, so a true result means
        // that a read is waiting for something new.
        if (!m_Reports.empty() || m_Calling || !m_InData.empty())
            return false;
        for (auto& [id, t] : m_Pending)
            if (USB_ENDPOINT_DIRECTION_IN(t.endpoint))
                return true;
        return false;
    });
}

bool CSimUsbMidiDevice::WaitIdle(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_Reports.empty() && !m_Calling; });
}

void CSimUsbMidiDevice::SetOutHook(std::function<void(const UCHAR*, ULONG)> hook)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_OutHook = std::move(hook);
}

void CSimUsbMidiDevice::Attach(IUsbTransferSink* sink)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A report being delivered finishes before the sink goes.
    m_Changed.wait(lock, [&] { return !m_Calling; });
    m_Sink = sink;
    // Without a sink, open transfers and queued reports are forgotten and nobody is told about
    // them. Injected data and failures stay for the next sink.
    if (!sink) {
        m_Reports.clear();
        m_Pending.clear();
    }
}

USBD_STATUS CSimUsbMidiDevice::GetDescriptor(UCHAR type, UCHAR, USHORT, UCHAR* buffer, ULONG length,
                                             ULONG* transferred)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    *transferred = 0;
    if (!m_Connected)
        return USBD_STATUS_DEVICE_GONE;
    const std::vector<UCHAR>* source = nullptr;
    ULONG limit = 0xFFFFFFFF;
    if (type == USB_DEVICE_DESCRIPTOR_TYPE) {
        source = &m_DeviceDescriptor;
    } else if (type == USB_CONFIGURATION_DESCRIPTOR_TYPE) {
        source = &m_Configuration;
        // The first reads (the 9-byte head, the 136-byte scratch) are whole; the read of the
        // whole configuration may be cut.
        if (length != 9 && length != 136)
            limit = m_ConfigurationLimit;
    } else {
        return USBD_STATUS_STALL_PID;
    }
    if (source->empty())
        return USBD_STATUS_STALL_PID;
    // The smallest of the three wins: with a limit of 20, a read of 55 bytes gives 20, while the
    // 136-byte read still gives all 55 of the standard configuration.
    ULONG n = static_cast<ULONG>(std::min<size_t>({source->size(), length, limit}));
    std::memcpy(buffer, source->data(), n);
    *transferred = n;
    return USBD_STATUS_SUCCESS;
}

USBD_STATUS CSimUsbMidiDevice::SetConfiguration(UCHAR value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Connected)
        return USBD_STATUS_DEVICE_GONE;
    m_ConfigurationValue = value;
    return USBD_STATUS_SUCCESS;
}

USBD_STATUS CSimUsbMidiDevice::SetInterface(UCHAR, UCHAR alternateSetting)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Connected)
        return USBD_STATUS_DEVICE_GONE;
    m_Alternate = alternateSetting;
    return USBD_STATUS_SUCCESS;
}

USBD_STATUS CSimUsbMidiDevice::ResetPipe(UCHAR endpoint)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Counted before the checks, so attempts that fail are seen by PipeResets too.
    ++m_Resets[endpoint];
    if (!m_Connected)
        return USBD_STATUS_DEVICE_GONE;
    // A failed reset leaves the OUT stall in place.
    if (m_FailResets)
        return USBD_STATUS_STALL_PID;
    if (endpoint == kOutEndpoint)
        m_OutStalled = false;
    return USBD_STATUS_SUCCESS;
}

bool CSimUsbMidiDevice::IsConnected()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Connected;
}

bool CSimUsbMidiDevice::ControllerName(std::u16string* name)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_ControllerAnswers)
        return false;
    *name = m_ControllerName;
    return true;
}

USBD_STATUS CSimUsbMidiDevice::SubmitBulk(ULONGLONG id, UCHAR endpoint, UCHAR* buffer, ULONG length)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Connected)
            return USBD_STATUS_DEVICE_GONE;
        // Entered before anything is decided, because both Finish and ServeIn work on transfers in
        // m_Pending.
        m_Pending[id] = Transfer{endpoint, buffer, length};
        m_Changed.notify_all();
        if (USB_ENDPOINT_DIRECTION_IN(endpoint)) {
            m_InLengths.push_back(length);
            ServeIn();
            return USBD_STATUS_SUCCESS;
        }
        // The size is recorded for hung and stalled transfers too, but the bytes only for those
        // that are taken.
        m_OutSizes.push_back(length);
        if (m_Hang)
            return USBD_STATUS_SUCCESS;
        if (m_OutStalled) {
            // The submission itself succeeds; the stall reaches the driver later as the status of
            // the report.
            Finish(id, USBD_STATUS_STALL_PID, 0);
            return USBD_STATUS_SUCCESS;
        }
        m_OutBytes.insert(m_OutBytes.end(), buffer, buffer + length);
        // The hook runs with m_Lock held, so it must not call this object's locking methods, such
        // as OutBytes or InjectIn.
        if (m_OutHook)
            m_OutHook(buffer, length);
        Finish(id, USBD_STATUS_SUCCESS, length);
    }
    return USBD_STATUS_SUCCESS;
}

void CSimUsbMidiDevice::CancelBulk(ULONGLONG id)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A transfer that has already finished is no longer pending, so a late cancel does not produce
    // a second report.
    if (m_HangOnCancel || !m_Pending.count(id))
        return;
    Finish(id, USBD_STATUS_CANCELED, 0);
}

void CSimUsbMidiDevice::Finish(ULONGLONG id, USBD_STATUS status, ULONG length)
{
    // Erasing the transfer and queueing its report under one lock gives each submission at most
    // one report.
    m_Pending.erase(id);
    m_Reports.push_back(Report{id, status, length});
    m_Changed.notify_all();
}

void CSimUsbMidiDevice::ServeIn()
{
    if (m_Hang)
        return;
    // The map is sorted by id, so the waiting IN transfer with the lowest id is served first.
    for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it) {
        if (!USB_ENDPOINT_DIRECTION_IN(it->second.endpoint))
            continue;
        if (!m_InFailures.empty()) {
            USBD_STATUS status = m_InFailures.front();
            m_InFailures.pop_front();
            // Finish erases the entry that the iterator points to, so the loop has to end here;
            // one call finishes at most one transfer.
            Finish(it->first, status, 0);
            return;
        }
        if (m_InData.empty())
            return;
        std::vector<UCHAR> data = std::move(m_InData.front());
        m_InData.pop_front();
        // Data beyond the read length is lost, not kept for the next read: 100 bytes injected for
        // a 64-byte read deliver 64 and drop 36.
        ULONG n = static_cast<ULONG>(std::min<size_t>(data.size(), it->second.length));
        if (n)
            std::memcpy(it->second.buffer, data.data(), n);
        Finish(it->first, USBD_STATUS_SUCCESS, n);
        return;
    }
}

void CSimUsbMidiDevice::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        // Reports also wait while no sink is attached.
        m_Changed.wait(lock, [&] { return m_Stop || (!m_Reports.empty() && m_Sink); });
        if (m_Stop)
            return;
        Report report = m_Reports.front();
        m_Reports.pop_front();
        IUsbTransferSink* sink = m_Sink;
        m_Calling = true;
        // The sink may submit or cancel transfers from inside TransferDone, and those calls take
        // m_Lock. Meanwhile m_Calling stands in for the lock and keeps Attach from changing the
        // sink.
        lock.unlock();
        sink->TransferDone(report.id, report.status, report.length);
        lock.lock();
        m_Calling = false;
        // Wakes Attach and the Wait methods, whose conditions depend on m_Calling.
        m_Changed.notify_all();
    }
}
