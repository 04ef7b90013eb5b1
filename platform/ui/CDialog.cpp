/*
 * Runs dialogs whose controls are built in code, modally or modelessly. DoModal and Create both go
 * through Build and OnInitDialog, then fit the window to its contents. Button clicks, Enter,
 * Escape and Qt's accept and reject lead to OnCommand, which tries the command table before OnOK
 * and OnCancel. EndDialog leaves its outcome in m_nResult and m_bEnded, which Build resets and
 * DoModal reads back.
 */
#include "platform/ui/CDialog.h"

#include <vector>

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "platform/ui/CButton.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/Modal.h"

namespace {

// Compares the exact class: a QLabel is a QFrame too, but does not count as a plain container, so
// the search stays out of the inner widgets of such controls.
bool IsContainer(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           meta == &QGroupBox::staticMetaObject;
}

// The controls of the window that are CWnd objects, also inside plain containers.
void CollectWindowControls(QWidget* window, std::vector<QPointer<QWidget>>& out)
{
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        if (CWnd::FromWidget(widget))
            out.emplace_back(widget);
        else if (IsContainer(widget))
            CollectWindowControls(widget, out);
    }
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog() = default;

void CDialog::InitControl(QWidget* control, int id, const char* text)
{
    SetControlId(control, id);
    if (text)
        SetWidgetText(control, text);
    if (CWnd* wnd = FromWidget(control))
        wnd->MarkCreated(true);
    if (auto* push = qobject_cast<QPushButton*>(control)) {
        // Push buttons in a QDialog are auto-default, which makes a focused one the default. With
        // that off, Enter stays with the button AddButton marks.
        push->setAutoDefault(false);
        push->setDefault(false);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(button, &QAbstractButton::clicked, this, [this, control] {
            // The id is looked up at each click, so a later change of the control's id takes
            // effect.
            OnCommand(static_cast<UINT>(GetControlId(control)));
        });
    }
}

CButton* CDialog::AddButton(int id, const char* text, bool isDefault)
{
    CButton* button = AddControl<CButton>(id, text);
    // Must follow AddControl, because InitControl clears the default flag.
    button->setDefault(isDefault);
    return button;
}

CStatic* CDialog::AddPicture(int id, UINT bitmapId)
{
    CStatic* picture = AddControl<CStatic>(id);
    picture->SetBitmapResource(bitmapId);
    return picture;
}

void CDialog::FitToContents()
{
    if (!layout())
        return;
    // The controls of a window not shown yet do not tell their layouts that their sizes changed.
    for (QWidget* control : findChildren<QWidget*>())
        control->updateGeometry();
    for (QLayout* inner : findChildren<QLayout*>())
        inner->invalidate();
    layout()->invalidate();
    layout()->activate();
    // Takes the larger value in each direction, up to the maximum size: a 300 by 200 window with a
    // hint of 280 by 240 becomes 300 by 240.
    const QSize grown = size().expandedTo(sizeHint()).boundedTo(maximumSize());
    if (grown == size())
        return;
    resize(grown);
    // A window on the screen stays where the user sees it.
    if (!isVisible())
        CenterWindow(m_pParentWnd);
}

void CDialog::Build(CWnd* parent)
{
    if (parent)
        m_pParentWnd = parent;
    // A widget accepts only one layout, so what an earlier creation built has to go before
    // BuildDialog sets a new one.
    if (layout())
        DestroyChildren();
    // Reset before OnInitDialog runs, since that may already call EndDialog.
    m_bEnded = false;
    m_nResult = -1;
    BuildDialog();
    MarkCreated(false);
    if (layout())
        layout()->activate();
    adjustSize();
    CenterWindow(m_pParentWnd);
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    m_bModal = true;
    Build(nullptr);
    OnInitDialog();
    FitToContents();
    int result;
    // When OnInitDialog has ended the dialog, the modal loop is not entered at all.
    if (m_bEnded) {
        result = m_nResult;
    } else {
        int shown = RunModalDialog(this, m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr);
        // The value given to EndDialog wins; the loop's own return value counts only when it
        // stopped without EndDialog.
        result = m_bEnded ? m_nResult : shown;
    }
    DestroyWindow();
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    m_nIDTemplate = templateId;
    m_bModal = false;
    Build(parent);
    // Comes before the window is shown, because setWindowFlags hides a visible widget.
    KeepAboveParent();
    OnInitDialog();
    // OnInitDialog may have destroyed the window or ended the dialog; neither is shown afterwards.
    if (m_hWnd && !m_bEnded) {
        FitToContents();
        show();
    }
    return m_hWnd != nullptr;
}

void CDialog::KeepAboveParent()
{
    QWidget* owner = m_pParentWnd && m_pParentWnd->GetWidget() ? m_pParentWnd->GetWidget()->window() : nullptr;
    if (!owner || owner == this)
        return;
    // No Qt parent: the C++ owner deletes the dialog. The window system keeps it above its owner.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // winId forces the native windows into being; until then windowHandle can be null and there is
    // nothing to tie together.
    winId();
    owner->winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(owner->windowHandle());
}

void CDialog::EndDialog(int result)
{
    m_nResult = result;
    m_bEnded = true;
    // Calls done directly, as accept and reject are overridden here to go through OnCommand and
    // would lead back to OnOK or OnCancel.
    QDialog::done(result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFail ? FALSE : TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange keeps the dialog open, so the user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(UINT id)
{
    // A command the table handles stops here, so a handler for IDOK or IDCANCEL takes the place of
    // OnOK or OnCancel.
    if (OnCmdMsg(id))
        return TRUE;
    if (id == static_cast<UINT>(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (id == static_cast<UINT>(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::accept()
{
    OnCommand(IDOK);
}

void CDialog::reject()
{
    OnCommand(IDCANCEL);
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        // A default button that is hidden or disabled counts as none, so Enter sends IDOK then
        // too.
        OnCommand(IDOK);
        return;
    case Qt::Key_Escape:
        OnCommand(IDCANCEL);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CDialog::DestroyChildren()
{
    // Destroying one control may delete others in the list; the QPointers turn null for those and
    // the loop skips them.
    std::vector<QPointer<QWidget>> controls;
    CollectWindowControls(this, controls);
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        CWnd* wnd = FromWidget(control.data());
        if (wnd && wnd->GetSafeHwnd())
            wnd->DestroyWindow();
    }
    // Deleting a layout does not delete the widgets it arranged, so the remaining children are
    // deleted one by one below. Child windows are kept.
    delete layout();
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!child->isWindow())
            delete child;
    }
}
