// A panel page of an instrument in the started program: opened, its window sized so that the
// whole page shows, laid out and drawn once.
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QWidget>

#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelValue.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/panel/PanelDrawing.h"
#include "platform/thread/UIThread.h"

// Null when the page cannot be had.
inline CMiruvoView* OpenPanelPage(CPanelWindows* panels, int instrumentId, int kind, int part, int subPart = -1)
{
    if (!panels)
        return nullptr;
    panels->OpenInstrumentPage(instrumentId, kind, part, subPart);
    for (int i = 0; i < 5; ++i) {
        PumpUIThread();
        QApplication::processEvents();
    }
    CMiruvoView* view = panels->FindInstrumentView(instrumentId, kind, part, subPart);
    if (view) {
        view->parentWidget()->resize(1300, 900);
        view->BindPage();
        QImage image(view->viewport()->size(), QImage::Format_RGB32);
        view->viewport()->render(&image);
    }
    return view;
}

// A press and release of the left button at a panel point of the view, as the mouse gives them.
inline void ClickPanel(CMiruvoView* view, int x, int y)
{
    const CPoint scroll = view->GetScrollPosition();
    const QPoint at(PanelScale(x, view->GetZoom()) - scroll.x, PanelScale(y, view->GetZoom()) - scroll.y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

// The view's viewport drawn anew, as the user sees it now.
inline QImage RenderPanel(CMiruvoView* view)
{
    view->InvalidatePanel();
    QApplication::processEvents();
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
    return image;
}

// The pixels of a panel rectangle of the drawn view for which the test holds.
template <typename Test>
int CountPanelPixels(const QImage& image, CMiruvoView* view, const RECT& r, Test test)
{
    const CPoint scroll = view->GetScrollPosition();
    const double z = view->GetZoom();
    int count = 0;
    for (int y = PanelScale(r.top, z) - scroll.y; y < PanelScale(r.bottom, z) - scroll.y; ++y)
        for (int x = PanelScale(r.left, z) - scroll.x; x < PanelScale(r.right, z) - scroll.x; ++x)
            count += image.valid(x, y) && test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The value of a part's table entry as the pages read it (the table the part plays); -1 when it
// cannot be read.
inline int PartTableValue(CInstrument* instrument, int part, int entry)
{
    CPanelValue value;
    value.BindPart(instrument, part, PANEL_SUBPART_ACTIVE, entry);
    int v = -1;
    value.Read(&v);
    return v;
}

// A text the view draws: the panel point of its baseline's left end, and the text.
struct PANEL_TEXT {
    QPointF at;
    std::string text;
};

// The texts of the view's viewport drawn anew, in drawing order: a device that keeps each text
// drawn on it (and draws nothing) takes the viewport's painting.
inline std::vector<PANEL_TEXT> PanelTexts(CMiruvoView* view)
{
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_Transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            texts.push_back({m_Transform.map(at), item.text().toStdString()});
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<PANEL_TEXT> texts;

    private:
        QTransform m_Transform;
    };
    class Device : public QPaintDevice {
    public:
        explicit Device(const QWidget* like) : m_Size(like->size()), m_Dpi(like->logicalDpiX()) {}
        QPaintEngine* paintEngine() const override { return &engine; }
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth:
                return m_Size.width();
            case PdmHeight:
                return m_Size.height();
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return m_Dpi;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
            }
        }
        mutable Engine engine;

    private:
        QSize m_Size;
        int m_Dpi;
    };
    view->InvalidatePanel();
    QApplication::processEvents();
    Device device(view->viewport());
    view->viewport()->render(&device);
    const CPoint scroll = view->GetScrollPosition();
    const double z = view->GetZoom();
    std::vector<PANEL_TEXT> texts = device.engine.texts;
    for (PANEL_TEXT& t : texts)
        t.at = QPointF((t.at.x() + scroll.x) / z, (t.at.y() + scroll.y) / z);
    return texts;
}
