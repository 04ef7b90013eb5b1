// A tab widget on a CColourTabBar: each page's tab may carry a background colour of its own.
#pragma once

#include <QTabWidget>

#include "platform/ui/CColourTabBar.h"

class CColourTabWidget : public QTabWidget {
public:
    explicit CColourTabWidget(QWidget* parent = nullptr);

    CColourTabBar* GetTabBar() const { return m_pTabBar; }

private:
    CColourTabBar* m_pTabBar;
};
