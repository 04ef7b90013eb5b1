#include "app/ui/views/CTableView.h"

#include <QWidget>

CTableView::CTableView()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    SetContent(content);
}

void CTableView::UpdateView(int /*updateType*/)
{
    // The pane has no tree yet.
}
