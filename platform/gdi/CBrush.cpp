/*
 * Fills or clears the wrapped QBrush, refusing to create twice or to delete what was not created.
 */
#include "platform/gdi/CBrush.h"

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    if (m_Created)
        return FALSE;
    m_Brush = QBrush(ToQColor(colour));
    m_Created = true;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    if (!m_Created)
        return FALSE;
    m_Created = false;
    m_Brush = QBrush();
    return TRUE;
}
