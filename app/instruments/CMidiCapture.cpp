#include "app/instruments/CMidiCapture.h"

#include "platform/base/Clock.h"

CString CMidiCapture::GetDeviceName() const
{
    std::lock_guard<std::mutex> lock(m_NameLock);
    return m_DeviceName;
}

DWORD CMidiCapture::CaptureTime() const
{
    if (m_InKind.load() == CAPTURE_NONE && m_OutKind.load() == CAPTURE_NONE)
        return 0;
    return timeGetTime() - m_CaptureBase.load();
}

void CMidiCapture::NotifyEventsReceived(int id)
{
    CCaptureListener* listener = m_pListener.load();
    if (listener && m_InKind.load() != CAPTURE_NONE && m_InId.load() == id)
        listener->OnEventsReceived();
}
