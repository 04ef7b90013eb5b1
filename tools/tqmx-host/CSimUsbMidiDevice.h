// A simulated USB-MIDI device for tests: interface 0 with alternate settings 0 and 1, bulk OUT
// 0x01 and bulk IN 0x82, full or high speed. It answers from its own thread, like a bus, and takes
// injected faults: stalls, a disconnect, failing pipe resets, bad descriptors, hung transfers.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/UsbBus.h"

class CSimUsbMidiDevice final : public IUsbDevice {
public:
    static constexpr UCHAR kOutEndpoint = 0x01;
    static constexpr UCHAR kInEndpoint = 0x82;

    explicit CSimUsbMidiDevice(bool highSpeed = false);
    ~CSimUsbMidiDevice() override;
    CSimUsbMidiDevice(const CSimUsbMidiDevice&) = delete;
    CSimUsbMidiDevice& operator=(const CSimUsbMidiDevice&) = delete;

    // The descriptors a well-formed device gives.
    static std::vector<UCHAR> StandardDeviceDescriptor();
    static std::vector<UCHAR> StandardConfiguration(bool highSpeed);

    // Bad descriptors.
    void SetDeviceDescriptor(std::vector<UCHAR> bytes);
    void SetConfiguration(std::vector<UCHAR> bytes);
    // A read of the configuration gives at most this many bytes (a short second read).
    void LimitConfigurationRead(ULONG bytes);
    void SetControllerName(std::u16string name, bool answers);

    // Faults.
    void StallOut(bool stalled);             // OUT transfers end with a stall until a pipe reset
    void FailNextIn(USBD_STATUS status);     // the pending (or next) IN transfer ends with status
    void FailPipeResets(bool fail);
    void HangTransfers(bool hang, bool evenOnCancel = false);  // transfers never end (unless cancelled)
    void Disconnect();                       // pending transfers end, new ones are refused
    void Reconnect();

    // Data from the device: each call is one transfer's worth (cut to the read length).
    void InjectIn(const std::vector<UCHAR>& bytes);
    void InjectZeroLengthIn();

    // What the device saw.
    std::vector<UCHAR> OutBytes();
    std::vector<ULONG> OutTransferSizes();
    std::vector<ULONG> InReadLengths();
    ULONG PipeResets(UCHAR endpoint);
    UCHAR AlternateSetting();
    UCHAR ConfigurationValue();
    size_t PendingTransfers();
    bool InPending();
    // Waits in real time (bounded) for conditions the driver brings about on other threads.
    bool WaitOutBytes(size_t count, int milliseconds = 5000);
    bool WaitInPending(int milliseconds = 5000);
    bool WaitIdle(int milliseconds = 5000);  // no report queued or running
    // Called for each OUT transfer as it is taken (on the submitting thread; must not block).
    void SetOutHook(std::function<void(const UCHAR*, ULONG)> hook);

    // IUsbDevice.
    void Attach(IUsbTransferSink* sink) override;
    USBD_STATUS GetDescriptor(UCHAR type, UCHAR index, USHORT language, UCHAR* buffer, ULONG length,
                              ULONG* transferred) override;
    USBD_STATUS SetConfiguration(UCHAR value) override;
    USBD_STATUS SetInterface(UCHAR interfaceNumber, UCHAR alternateSetting) override;
    USBD_STATUS ResetPipe(UCHAR endpoint) override;
    bool IsConnected() override;
    bool IsHighSpeed() override { return m_HighSpeed; }
    bool ControllerName(std::u16string* name) override;
    USBD_STATUS SubmitBulk(ULONGLONG id, UCHAR endpoint, UCHAR* buffer, ULONG length) override;
    void CancelBulk(ULONGLONG id) override;

private:
    struct Transfer {
        UCHAR endpoint;
        UCHAR* buffer;
        ULONG length;
    };
    struct Report {
        ULONGLONG id;
        USBD_STATUS status;
        ULONG length;
    };
    // With m_Lock held.
    void Finish(ULONGLONG id, USBD_STATUS status, ULONG length);
    void ServeIn();
    void Run();

    const bool m_HighSpeed;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::thread m_Thread;
    bool m_Stop = false;
    bool m_Calling = false;
    IUsbTransferSink* m_Sink = nullptr;
    std::deque<Report> m_Reports;
    std::map<ULONGLONG, Transfer> m_Pending;

    std::vector<UCHAR> m_DeviceDescriptor;
    std::vector<UCHAR> m_Configuration;
    ULONG m_ConfigurationLimit = 0xFFFFFFFF;
    std::u16string m_ControllerName = u"Simulated USB host controller";
    bool m_ControllerAnswers = true;

    bool m_Connected = true;
    bool m_OutStalled = false;
    bool m_FailResets = false;
    bool m_Hang = false;
    bool m_HangOnCancel = false;
    std::deque<USBD_STATUS> m_InFailures;
    std::deque<std::vector<UCHAR>> m_InData;
    UCHAR m_ConfigurationValue = 0;
    UCHAR m_Alternate = 0;

    std::vector<UCHAR> m_OutBytes;
    std::vector<ULONG> m_OutSizes;
    std::vector<ULONG> m_InLengths;
    std::map<UCHAR, ULONG> m_Resets;
    std::function<void(const UCHAR*, ULONG)> m_OutHook;
};
