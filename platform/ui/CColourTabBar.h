// A tab bar whose tabs may each carry a background colour of their own; a tab without one looks
// as the style draws it. The text of a coloured tab is drawn black or white, whichever reads better
// on the colour.
#pragma once

#include <QTabBar>

#include "platform/gdi/GdiTypes.h"

class CColourTabBar : public QTabBar {
public:
    explicit CColourTabBar(QWidget* parent = nullptr);

    // Nothing for an index outside the tabs.
    void SetTabColour(int index, COLORREF colour);
    void ClearTabColour(int index);
    // False when the tab has no colour of its own (or there is no such tab).
    bool GetTabColour(int index, COLORREF* colour) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
