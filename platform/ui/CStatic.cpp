/*
 * Shows a bitmap or a text in a Qt label, and takes over a placeholder label's content and
 * alignment when the control replaces it.
 */
#include "platform/ui/CStatic.h"

#include <QPixmap>

CStatic::CStatic(QWidget* parent) : CWndT<QLabel>(parent)
{
}

void CStatic::SetBitmap(const CBitmap& bitmap)
{
    if (bitmap.GetSafeHandle())
        setPixmap(QPixmap::fromImage(bitmap.GetImage()));
    else
        clear();
}

BOOL CStatic::SetBitmapResource(UINT bitmapId)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    SetBitmap(bitmap);
    return TRUE;
}

bool CStatic::HasPicture() const
{
    return !pixmap().isNull();
}

void CStatic::TakeOver(QWidget* placeholder)
{
    // A placeholder that is no label leaves the control as it is; a picture wins over a text.
    if (auto* label = qobject_cast<QLabel*>(placeholder)) {
        if (!label->pixmap().isNull())
            setPixmap(label->pixmap());
        else
            setText(label->text());
        setAlignment(label->alignment());
        setWordWrap(label->wordWrap());
    }
}
