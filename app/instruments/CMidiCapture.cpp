/*
 * Gives captured MIDI messages their time stamps and passes on the arrival of events from the
 * captured input instrument.
 */
#include "app/instruments/CMidiCapture.h"

#include "platform/base/Clock.h"

CString CMidiCapture::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    return m_DeviceName;
}

DWORD CMidiCapture::CaptureTime() const
{
    return CaptureTimeAt(timeGetTime());
}

DWORD CMidiCapture::CaptureTimeAt(DWORD arrival) const
{
    if (m_InKind.load() == CAPTURE_NONE && m_OutKind.load() == CAPTURE_NONE)
        return 0;
    // An arrival 5 ms before the base gives FFFFFFFB, in the upper half of the range, and so 0.
    const DWORD since = arrival - m_CaptureBase.load();
    return since < 0x80000000u ? since : 0;  // the 32-bit milliseconds wrap
}

void CMidiCapture::NotifyEventsReceived(int id)
{
    CCaptureListener* listener = m_pListener.load();
    if (listener && m_InKind.load() != CAPTURE_NONE && m_InId.load() == id)
        listener->OnEventsReceived();
}
