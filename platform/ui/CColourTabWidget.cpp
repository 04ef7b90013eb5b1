/*
 * Replaces the standard tab bar in the constructor, because QTabWidget wants its bar set before
 * any page is added.
 */
#include "platform/ui/CColourTabWidget.h"

CColourTabWidget::CColourTabWidget(QWidget* parent) : QTabWidget(parent), m_pTabBar(new CColourTabBar(this))
{
    setTabBar(m_pTabBar);
}
