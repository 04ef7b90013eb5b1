// A single-line edit control. It would be as wide as its text (a window fitted to its controls
// shows the text it opens with whole); a read-only one is a display, which a layout does not make
// narrower than its text.
#pragma once

#include <QLineEdit>

#include "platform/ui/CWndT.h"

class CEdit : public CWndT<QLineEdit> {
public:
    explicit CEdit(QWidget* parent = nullptr);

    // The most characters the user can enter (0: the default limit).
    void SetLimitText(UINT limit);
    void SetSel(int start, int end);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The width that shows the whole text.
    int TextWidth() const;
};
