/*
 * Gives a Qt widget the calls of a classic window object: texts, visibility, position, painting
 * requests, timers and commands. The calls work on the widget in m_pWidget, while m_hWnd is set by
 * MarkCreated and cleared by DestroyWindow, so the widget can exist while the window counts as not
 * created. Dialog items are found through an id stored as a property on their widget.
 * SubclassDlgItem puts this control in the place of a placeholder and routes a button's clicks to
 * the parent's OnCommand. Invalidate, UpdateWindow and RedrawWindow do nothing while m_bPainting
 * is set.
 */
#include "platform/ui/CWnd.h"

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/gdi/CFont.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CWinApp.h"

namespace {

constexpr const char* kControlId = "vexaControlId";

// Plain containers whose children are controls of the same window.
bool IsContainer(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    // The exact class is compared, because a QLabel, for one, derives from QFrame and would pass
    // an inheritance test.
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           meta == &QGroupBox::staticMetaObject;
}

}  // namespace

CWnd::CWnd(QWidget* self) : m_pWidget(self)
{
}

CWnd::~CWnd()
{
    KillAllTimers();
}

CWnd* CWnd::FromWidget(QWidget* widget)
{
    return dynamic_cast<CWnd*>(widget);
}

void CWnd::SetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlId, id);
}

int CWnd::GetControlId(const QWidget* control)
{
    if (!control)
        return 0;
    QVariant id = control->property(kControlId);
    // 0 also stands for a widget without an id, which is why FindControl refuses to match it.
    return id.isValid() ? id.toInt() : 0;
}

QWidget* CWnd::FindControl(QWidget* window, int id)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A child that is a window of its own, such as a dialog, keeps its controls out of this
        // search.
        if (!widget || widget->isWindow())
            continue;
        if (id != 0 && GetControlId(widget) == id)
            return widget;
        // The search goes depth first, so the first match in child order wins. A container that is
        // itself a CWnd is not entered, as its children are its own controls.
        if (IsContainer(widget) && !FromWidget(widget)) {
            if (QWidget* found = FindControl(widget, id))
                return found;
        }
    }
    return nullptr;
}

void CWnd::SetWidgetText(QWidget* widget, const char* text)
{
    if (!widget)
        return;
    QString string = FromWindows1252(text);
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(string);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(string);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(string);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(string);
    else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
        combo->setEditText(string);
    else
        widget->setWindowTitle(string);
}

CString CWnd::GetWidgetText(const QWidget* widget)
{
    if (!widget)
        return CString();
    QString string;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        string = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        string = button->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        string = edit->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(widget))
        string = group->title();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        string = combo->currentText();
    else
        string = widget->windowTitle();
    return CString(ToWindows1252(string));
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    SetWidgetText(GetDlgItem(id), text);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text = GetWidgetText(GetDlgItem(id));
    return text.GetLength();
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (auto* button = GetDlgItemAs<QAbstractButton>(id)) {
        // Qt ignores setChecked on a button that is not checkable.
        button->setCheckable(true);
        button->setChecked(check != BST_UNCHECKED);
    }
}

UINT CWnd::IsDlgButtonChecked(int id) const
{
    auto* button = GetDlgItemAs<QAbstractButton>(id);
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CWnd::SetWindowText(const char* text)
{
    SetWidgetText(m_pWidget, text);
}

void CWnd::GetWindowText(CString& text) const
{
    text = GetWidgetText(m_pWidget);
}

BOOL CWnd::ShowWindow(int command)
{
    BOOL wasVisible = m_pWidget->isVisible();
    m_pWidget->setVisible(command != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    // The result is the earlier disabled state, not the enabled one: enabling a disabled window
    // gives TRUE.
    BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget->isVisible();
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget->isEnabled();
}

void CWnd::Invalidate(BOOL /*erase*/)
{
    if (!m_bPainting)
        m_pWidget->update();
}

void CWnd::UpdateWindow()
{
    // repaint runs the paint at once, so calling it from inside a paint would recurse.
    if (!m_bPainting && m_pWidget->isVisible())
        m_pWidget->repaint();
}

BOOL CWnd::RedrawWindow(const RECT* rect, UINT flags)
{
    if (m_bPainting)
        return TRUE;
    if (flags & RDW_INVALIDATE) {
        if (rect)
            m_pWidget->update(CRect(*rect).ToQRect());
        else
            m_pWidget->update();
    }
    if ((flags & RDW_UPDATENOW) && m_pWidget->isVisible())
        m_pWidget->repaint();
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (rect)
        *rect = CRect(0, 0, m_pWidget->width(), m_pWidget->height());
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    // A top-level window counts with its title bar and borders. A child's position is relative to
    // its parent, so its origin has to be mapped to the screen.
    if (m_pWidget->isWindow()) {
        QRect frame = m_pWidget->frameGeometry();
        *rect = CRect(frame);
    } else {
        QPoint origin = m_pWidget->mapToGlobal(QPoint(0, 0));
        *rect = CRect(QRect(origin, m_pWidget->size()));
    }
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!(flags & SWP_NOMOVE))
        m_pWidget->move(x, y);
    if (!(flags & SWP_NOSIZE))
        m_pWidget->resize(cx, cy);
    if (!(flags & SWP_NOZORDER) && !insertAfter)
        m_pWidget->raise();
    if (flags & SWP_SHOWWINDOW)
        m_pWidget->show();
    if (flags & SWP_HIDEWINDOW)
        m_pWidget->hide();
    // Activation needs a visible top-level window, so this test comes after the show and hide
    // steps.
    if (!(flags & SWP_NOACTIVATE) && m_pWidget->isWindow() && m_pWidget->isVisible())
        m_pWidget->activateWindow();
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL /*repaint*/)
{
    m_pWidget->setGeometry(x, y, width, height);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    QRect area;
    CWnd* owner = alternateOwner ? alternateOwner : AfxGetMainWnd();
    // Without a visible owner other than this window, the screen's available area serves instead.
    if (owner && owner != this && owner->GetSafeHwnd() && owner->GetWidget()->isVisible())
        area = owner->GetWidget()->frameGeometry();
    else if (QScreen* screen = m_pWidget->screen() ? m_pWidget->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QSize size = m_pWidget->frameGeometry().size();
    // Half the spare room goes on each side: an area at x = 100 that is 800 wide puts a window 300
    // wide at 100 + 250 = 350. A window larger than the area sticks out on both sides.
    m_pWidget->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    if (!font || !font->IsCreated() || m_pWidget->font() == font->GetQFont())
        return;  // the same font needs no redraw
    m_pWidget->setFont(font->GetQFont());
    if (redraw && !m_bPainting)
        m_pWidget->update();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* /*procedure*/)
{
    if (!m_hWnd)
        return 0;
    // An unknown id gets a null entry here, filled below; a known one keeps its timer, which start
    // runs anew with the new period.
    QTimer*& timer = m_Timers[id];
    if (!timer) {
        timer = new QTimer(m_pWidget);
        QObject::connect(timer, &QTimer::timeout, m_pWidget, [this, id] { OnTimer(id); });
    }
    // A period of zero would make Qt fire on every pass of the event loop, so the shortest is 1
    // ms.
    timer->start(static_cast<int>(std::max<UINT>(elapse, 1)));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto found = m_Timers.find(id);
    if (found == m_Timers.end())
        return FALSE;
    // Deleting the timer also ends its connection and takes it off its parent widget.
    delete found->second;
    m_Timers.erase(found);
    return TRUE;
}

void CWnd::KillAllTimers()
{
    for (auto& [id, timer] : m_Timers)
        delete timer;
    m_Timers.clear();
}

BOOL CWnd::OnEraseBkgnd(CDC* dc)
{
    // Only a top-level window fills its background here; FALSE tells the caller that nothing was
    // erased.
    if (!m_pWidget->isWindow() || !dc || !dc->GetPainter())
        return FALSE;
    dc->GetPainter()->fillRect(m_pWidget->rect(), m_pWidget->palette().window());
    return TRUE;
}

void CWnd::MarkCreated(bool ownedByParent)
{
    m_hWnd = m_pWidget;
    m_bOwnedByParent = ownedByParent;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Runs while m_hWnd is still set, so the handler finds a live window; timers it starts are
    // removed just after.
    OnDestroy();
    KillAllTimers();
    QObject::disconnect(m_CommandLink);
    DestroyChildren();
    m_pWidget->hide();
    // From here on a second DestroyWindow returns FALSE and SetTimer refuses.
    m_hWnd = nullptr;
    // Left in place, the widget would be deleted by its Qt parent along with the other children.
    if (!m_bOwnedByParent && !m_pWidget->isWindow() && m_pWidget->parentWidget())
        m_pWidget->setParent(nullptr);  // the control stays with its C++ owner
    PostNcDestroy();  // may delete this
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    // Works on a control not yet created, under a parent that already is.
    if (m_hWnd || !parent || !parent->GetSafeHwnd())
        return FALSE;
    QWidget* placeholder = parent->GetDlgItem(static_cast<int>(id));
    if (!placeholder || placeholder == m_pWidget)
        return FALSE;
    QWidget* host = placeholder->parentWidget();
    QWidget* self = m_pWidget;
    TakeOver(placeholder);
    self->setParent(host);
    // Only a font set on the placeholder itself is copied; an inherited one comes from the new
    // parent.
    if (placeholder->testAttribute(Qt::WA_SetFont))
        self->setFont(placeholder->font());
    self->setSizePolicy(placeholder->sizePolicy());
    self->setMinimumSize(placeholder->minimumSize());
    self->setMaximumSize(placeholder->maximumSize());
    self->setGeometry(placeholder->geometry());
    self->setEnabled(placeholder->isEnabled());
    self->setToolTip(placeholder->toolTip());
    // replaceWidget hands back the old layout item, which the caller must delete; it is null when
    // the layout does not hold the placeholder, and deleting null does nothing.
    if (QLayout* layout = host->layout())
        delete layout->replaceWidget(placeholder, self);
    SetControlId(self, static_cast<int>(id));
    if (auto* button = qobject_cast<QAbstractButton*>(self)) {
        // The id is read at click time, so a later SetControlId takes effect. The link is kept so
        // that DestroyWindow can cut it.
        m_CommandLink = QObject::connect(button, &QAbstractButton::clicked, self, [parent, self] {
            parent->OnCommand(static_cast<UINT>(GetControlId(self)));
        });
    }
    // isHidden is asked rather than isVisible, since in a dialog not yet shown no control is
    // visible. setParent has hidden this widget, so its visibility has to be set again after the
    // swap.
    bool visible = !placeholder->isHidden();
    delete placeholder;
    self->setVisible(visible);
    // False marks the widget as not owned by its parent, so DestroyWindow later detaches it.
    MarkCreated(false);
    return TRUE;
}

BOOL CWnd::OnCommand(UINT id)
{
    return OnCmdMsg(id);
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
