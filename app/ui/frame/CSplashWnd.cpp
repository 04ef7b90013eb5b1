/*
 * Shows the splash picture in a frameless window and takes it down on a timer or at the first key
 * or button press. Create publishes the object in c_pSplashWnd, through which the static
 * PreTranslateAppMessage finds it, and the destructor withdraws it.
 */
#include "app/ui/frame/CSplashWnd.h"

#include "app/ui/frame/FrameBitmaps.h"

CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

CSplashWnd::CSplashWnd()
{
    RegisterFrameBitmaps();
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
}

CSplashWnd::~CSplashWnd()
{
    // Another instance may have been published since, and its pointer must stay.
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

BOOL CSplashWnd::Create(CWnd* /*parent*/, UINT bitmapId)
{
    if (m_hWnd)
        return FALSE;
    m_Bitmap.DeleteObject();
    BITMAP info;
    if (!m_Bitmap.LoadBitmap(bitmapId) || !m_Bitmap.GetBitmap(&info))
        return FALSE;
    setFixedSize(info.bmWidth, info.bmHeight);
    MarkCreated(false);
    CenterWindow();
    SetTimer(1, 1000);
    c_pSplashWnd = this;
    show();
    return TRUE;
}

BOOL CSplashWnd::PreTranslateAppMessage(MSG* msg)
{
    // The object outlives its window, so a set pointer alone does not prove that a window is there
    // to close.
    if (!c_pSplashWnd || !c_pSplashWnd->GetSafeHwnd() || !msg)
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        c_pSplashWnd->DestroyWindow();
        return TRUE;
    default:
        return FALSE;
    }
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    BITMAP info;
    if (!m_Bitmap.GetBitmap(&info))
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* previous = memory.SelectObject(&m_Bitmap);
    dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    // Takes m_Bitmap out of the memory context before that context is destroyed.
    memory.SelectObject(previous);
}

void CSplashWnd::OnTimer(UINT_PTR /*id*/)
{
    DestroyWindow();
}
