// Documents, their views and the document template: a document made with its frame and view as a
// tab of the document area, its title on the frames, scrolled drawing and mouse in client
// coordinates, and the document gone with its last view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CMDIChildWndEx.h"
#include "platform/ui/CMDIFrameWndEx.h"
#include "platform/ui/CScrollView.h"

namespace {

int g_Documents = 0;

class TestDocument : public CDocument {
public:
    explicit TestDocument(bool accept) : m_Accept(accept) { ++g_Documents; }
    ~TestDocument() override { --g_Documents; }
    BOOL OnNewDocument() override { return m_Accept ? TRUE : FALSE; }

private:
    bool m_Accept;
};

class TestView : public CScrollView {
public:
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        SetScrollSizes(MM_TEXT, SIZE{2000, 1500}, SIZE{100, 100}, SIZE{10, 10});
    }
    int initialUpdates = 0;
    CPoint pressed{-1, -1};
    CPoint released{-1, -1};
    QImage* target = nullptr;

protected:
    void OnDraw(CDC* dc) override { dc->FillSolidRect(100, 100, 10, 10, RGB(255, 0, 0)); }
    void OnLButtonDown(UINT, CPoint point) override { pressed = point; }
    void OnLButtonUp(UINT, CPoint point) override { released = point; }
};

} // namespace

TEST(DocumentView, TheTemplateMakesDocumentFrameAndViewAndTheDocumentGoesWithItsView)
{
    CMDIFrameWndEx frame;
    frame.resize(800, 600);
    frame.show();
    bool accept = true;
    CDocTemplate documents(131, [&accept] { return new TestDocument(accept); }, [] { return new CMDIChildWndEx(); },
                           [] { return new TestView(); });
    CDocument* document = documents.OpenDocumentFile(&frame);
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(1, g_Documents);
    ASSERT_EQ(1u, documents.GetDocuments().size());
    auto* view = dynamic_cast<TestView*>(document->GetFirstView());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(1, view->initialUpdates);
    EXPECT_EQ(document, view->GetDocument());
    CMDIChildWndEx* child = view->GetParentFrame();
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(child, frame.MDIGetActive());

    document->SetTitle("Part 03");
    EXPECT_EQ(QString("Part 03"), child->windowTitle());
    EXPECT_EQ(QString("Part 03"), frame.GetDocumentArea()->tabText(0));

    // Drawing is shifted by the scroll position; the mouse comes in client coordinates.
    QApplication::processEvents();
    view->ScrollToPosition(POINT{50, 60});
    EXPECT_EQ(CPoint(50, 60), view->GetScrollPosition());
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    EXPECT_EQ(QColor(255, 0, 0).rgb(), image.pixel(55, 45));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), view->viewport()->mapToGlobal(QPointF(7, 9)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    EXPECT_EQ(CPoint(7, 9), view->pressed);

    // A document that refuses to be made leaves nothing behind.
    accept = false;
    EXPECT_EQ(nullptr, documents.OpenDocumentFile(&frame));
    EXPECT_EQ(1, g_Documents);
    EXPECT_EQ(1u, documents.GetDocuments().size());
    EXPECT_EQ(nullptr, documents.OpenDocumentFile(nullptr));

    // Closing the frame takes view and document along.
    EXPECT_TRUE(frame.CloseChildFrame(child));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(0, g_Documents);
    EXPECT_TRUE(documents.GetDocuments().empty());
}
