#include "app/ui/views/CTrackView.h"

#include <QWidget>

CTrackView::CTrackView()
{
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setBackgroundRole(QPalette::Base);
    SetContent(content);
}

void CTrackView::UpdateView(CEditorSong* /*song*/, CEditorStyle* /*style*/, CSongMIDI* /*elementSong*/, int /*updateType*/)
{
    // The pane has no tree yet.
}
