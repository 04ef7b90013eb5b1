// The splash window: shows a picture centred on the screen and closes itself after one second, or
// earlier on a key or mouse-button press (PreTranslateAppMessage, which the application calls
// first for every input). Destroying the window does not free the object.
#pragma once

#include "app/ui/frame/FrameIds.h"
#include "platform/gdi/CBitmap.h"
#include "platform/thread/ThreadTypes.h"
#include "platform/ui/CWndT.h"

class CSplashWnd : public CWndT<QWidget> {
public:
    CSplashWnd();
    ~CSplashWnd() override;

    // Shows the window with the picture; FALSE when it is shown already or the picture is missing.
    BOOL Create(CWnd* parent = nullptr, UINT bitmapId = IDB_SPLASH);
    // TRUE when it consumed the input: a key down, system key down, or a left, right or middle
    // button press in the client or frame area closes a shown splash window.
    static BOOL PreTranslateAppMessage(MSG* msg);
    // The splash window shown now, or null.
    static CSplashWnd* c_pSplashWnd;

    CBitmap m_Bitmap;

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
};
