// A static control: a text or a picture.
#pragma once

#include <QLabel>

#include "platform/gdi/CBitmap.h"
#include "platform/ui/CWndT.h"

class CStatic : public CWndT<QLabel> {
public:
    explicit CStatic(QWidget* parent = nullptr);

    // Shows the bitmap (a copy of its picture); a null bitmap clears the picture.
    void SetBitmap(const CBitmap& bitmap);
    // Shows the registered bitmap resource; FALSE when the id names none.
    BOOL SetBitmapResource(UINT bitmapId);
    bool HasPicture() const;

protected:
    void TakeOver(QWidget* placeholder) override;
};
