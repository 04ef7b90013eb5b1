// An in-process stand-in for the driver's control devices: up to four devices that share one
// settings store as the driver keeps it (a read returns the pending block with status 1; a write
// takes the block, answers 2 while a start field differs from the block in effect, else 0), with
// scripted answers and a record of every open and request.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "drvsettings/DriverControl.h"
#include "drvsettings/DriverSettingsBlock.h"

class FakeDriverControl : public CDriverControl {
public:
    struct Request {
        int device;  // 1 to 4
        uint32_t code;
        DRIVER_SETTINGS_IO io;  // as it came in
    };

    struct Device {
        bool present = false;
        // Statuses that the next writes answer in place of the store's (one each).
        std::deque<uint32_t> writeStatuses;
        // The Status a read answers.
        uint32_t readStatus = 1;
        // The NTSTATUS of every request (0: success).
        uint32_t requestStatus = 0;
        int opens = 0;
    };

    FakeDriverControl()
    {
        SetDefaultSettings(&m_Pending);
        SetDefaultSettings(&m_Current);
    }

    Device& At(int number) { return m_Devices[number - 1]; }

    // The device restarts: the pending block takes effect.
    void Restart() { m_Current = m_Pending; }

    std::unique_ptr<CDriverDevice> Open(std::u16string_view link) override
    {
        int number = NumberOf(link);
        if (number == 0 || !m_Devices[number - 1].present)
            return nullptr;
        ++m_Devices[number - 1].opens;
        return std::make_unique<Open_>(this, number);
    }

    int CountRequests(uint32_t code) const
    {
        int count = 0;
        for (const Request& r : m_Requests)
            count += r.code == code ? 1 : 0;
        return count;
    }

    std::vector<Request> m_Requests;
    DRIVER_SETTINGS m_Pending;
    DRIVER_SETTINGS m_Current;

private:
    class Open_ : public CDriverDevice {
    public:
        Open_(FakeDriverControl* owner, int number) : m_Owner(owner), m_Number(number) {}
        bool DeviceIoControl(uint32_t code, std::span<const uint8_t> input, uint32_t outputLength,
                             DriverIoReply* reply, std::span<const uint8_t>) override
        {
            return m_Owner->Serve(m_Number, code, input, outputLength, reply);
        }

    private:
        FakeDriverControl* m_Owner;
        int m_Number;
    };

    static int NumberOf(std::u16string_view link)
    {
        for (int n = 1; n <= 4; ++n) {
            std::u16string name = u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + n));
            if (link == name)
                return n;
        }
        return 0;
    }

    bool Serve(int number, uint32_t code, std::span<const uint8_t> input, uint32_t outputLength,
               DriverIoReply* reply)
    {
        Device& device = m_Devices[number - 1];
        DRIVER_SETTINGS_IO io{};
        std::memcpy(&io, input.data(), std::min(input.size(), sizeof(io)));
        m_Requests.push_back({number, code, io});
        reply->Status = device.requestStatus;
        reply->Information = outputLength;
        reply->Output.clear();
        if (!NtSuccess(device.requestStatus))
            return true;
        if (input.size() < sizeof(io) || outputLength < sizeof(io)) {
            reply->Status = 0xC0000008;
            return true;
        }
        if (code == IOCTL_READ_SETTINGS) {
            io.Block = m_Pending;
            io.Status = device.readStatus;
        } else if (code == IOCTL_WRITE_SETTINGS) {
            m_Pending = io.Block;
            std::memcpy(&m_Current, &m_Pending, 312);
            bool startDiffers = m_Pending.MidiInLite != m_Current.MidiInLite ||
                                m_Pending.StartOptionA != m_Current.StartOptionA ||
                                m_Pending.StartOptionB != m_Current.StartOptionB;
            io.Status = startDiffers ? 2 : 0;
            if (!device.writeStatuses.empty()) {
                io.Status = device.writeStatuses.front();
                device.writeStatuses.pop_front();
            }
        } else {
            reply->Status = 0xC000000D;
            return true;
        }
        reply->Output.resize(sizeof(io));
        std::memcpy(reply->Output.data(), &io, sizeof(io));
        return true;
    }

    Device m_Devices[4];
};
