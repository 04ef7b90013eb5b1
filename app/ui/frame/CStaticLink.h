// A static text that looks and acts like a hyperlink: underlined, blue until a successful click and
// purple after it, with the link cursor; a click opens the link (or, without one, the text).
#pragma once

#include "platform/gdi/CFont.h"
#include "platform/ui/CStatic.h"

class CStaticLink : public CStatic {
public:
    // link may be null (the window text serves then). With deleteOnDestroy the object frees itself
    // when its window is destroyed.
    explicit CStaticLink(const char* link = nullptr, bool deleteOnDestroy = false);

    CString m_Link;
    COLORREF m_Colour = RGB(0, 0, 255);
    CFont m_Font;  // the underlined font, made on first draw
    bool m_bDeleteOnDestroy;

    // The click, as the mouse delivers it.
    void OnLButtonDown();
    // Sets the link cursor; FALSE leaves the default.
    BOOL OnSetCursor();

protected:
    void OnPaint() override;
    void PostNcDestroy() override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    // The link cursor, class-wide: loaded once.
    static bool s_CursorLoaded;
    static bool s_CursorTried;
    static Qt::CursorShape s_CursorShape;
};
