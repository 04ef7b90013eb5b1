/*
 * Draws a static text as a link and opens its target on a left click. Painting sets the font and
 * colour when they differ and leaves the drawing to CStatic; a successful click changes m_Colour
 * and asks for a repaint. The cursor shape is shared by the class and looked up when the mouse
 * first enters a link.
 */
#include "app/ui/frame/CStaticLink.h"

#include <QMouseEvent>

#include "app/ui/frame/FrameBitmaps.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/frame/ShellRoutines.h"
#include "platform/ui/CursorResources.h"
#include "platform/ui/Shell.h"

bool CStaticLink::s_CursorLoaded = false;
bool CStaticLink::s_CursorTried = false;
Qt::CursorShape CStaticLink::s_CursorShape = Qt::ArrowCursor;

CStaticLink::CStaticLink(const char* link, bool deleteOnDestroy)
    : m_Link(link ? link : ""), m_bDeleteOnDestroy(deleteOnDestroy)
{
    RegisterFrameBitmaps();
}

void CStaticLink::OnPaint()
{
    // Only text statics look like links; pictures draw as they are.
    if (!HasPicture()) {
        if (!m_Font.IsCreated()) {
            QFont underlined = font();
            underlined.setUnderline(true);
            m_Font.CreateFromQFont(underlined);
        }
        // The font and palette are set only on a difference, because both setters can request
        // another repaint, and this runs inside one.
        if (font() != m_Font.GetQFont())
            setFont(m_Font.GetQFont());
        QColor colour = ToQColor(m_Colour);
        if (palette().color(QPalette::WindowText) != colour) {
            QPalette links = palette();
            links.setColor(QPalette::WindowText, colour);
            setPalette(links);
        }
        setAutoFillBackground(false);
    }
    CStatic::OnPaint();
}

void CStaticLink::OnLButtonDown()
{
    // The window text is kept in m_Link, so later clicks use the text as it was at the first.
    if (m_Link.IsEmpty())
        GetWindowText(m_Link);
    if (m_Link.IsEmpty())
        return;
    // Results up to 32 mean failure, as with ShellExecute; the colour then stays.
    if (ShellOpenFile(m_Link) <= 32) {
        MessageBeep(0);
        return;
    }
    m_Colour = RGB(128, 0, 128);
    Invalidate();
}

BOOL CStaticLink::OnSetCursor()
{
    if (!s_CursorLoaded && !s_CursorTried) {
        // Set before the attempt, so a failed load is not repeated.
        s_CursorTried = true;
        QCursor cursor;
        if (LoadCursorResource(IDC_CURSOR_LINK, &cursor)) {
            s_CursorShape = cursor.shape();
            s_CursorLoaded = true;
        }
    }
    if (!s_CursorLoaded)
        return FALSE;
    setCursor(QCursor(s_CursorShape));
    return TRUE;
}

void CStaticLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown();
        event->accept();
        return;
    }
    CStatic::mousePressEvent(event);
}

void CStaticLink::enterEvent(QEnterEvent* event)
{
    OnSetCursor();
    CStatic::enterEvent(event);
}

void CStaticLink::PostNcDestroy()
{
    // Needs an object made with new, and nothing may touch a member afterwards.
    if (m_bDeleteOnDestroy)
        delete this;
}
