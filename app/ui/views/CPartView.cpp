#include "app/ui/views/CPartView.h"

#include <QWidget>

CPartView::CPartView()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    SetContent(content);
}

void CPartView::FillPartView()
{
    // The pane has no tree yet.
}
