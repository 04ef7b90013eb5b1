/*
 * Lists the frame's child windows and activates one or closes several. Each list item carries its
 * window as a QObject pointer, which the handlers cast back to the child class. Activating ends
 * the dialog, while closing keeps it open and fills the list again from the frame.
 */
#include "app/ui/frame/CDialogWindows.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/MainFrameIds.h"
#include "platform/ui/CMDIChildWndEx.h"

BEGIN_MESSAGE_MAP(CDialogWindows, CDialog)
    ON_BN_CLICKED(IDC_WINDOW_ACTIVATE, OnActivate)
    ON_BN_CLICKED(IDC_WINDOW_CLOSE, OnCloseWindows)
END_MESSAGE_MAP()

CDialogWindows::CDialogWindows(CMainFrame* frame) : CDialog(IDD_WINDOWS, frame), m_pFrame(frame)
{
}

void CDialogWindows::BuildDialog()
{
    SetWindowText("Windows");
    auto* layout = new QHBoxLayout(this);
    m_pList = AddControl<QListWidget>(IDC_WINDOW_LIST);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setMinimumSize(280, 200);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QVBoxLayout;
    // The default button, so Enter activates the current window; OK only ends the dialog.
    buttons->addWidget(AddButton(IDC_WINDOW_ACTIVATE, "&Activate", true));
    buttons->addWidget(AddButton(IDOK, "OK"));
    buttons->addWidget(AddButton(IDC_WINDOW_CLOSE, "&Close Window(s)"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnActivate(); });
}

BOOL CDialogWindows::OnInitDialog()
{
    CDialog::OnInitDialog();
    Fill();
    return TRUE;
}

void CDialogWindows::Fill()
{
    m_pList->clear();
    CMDIChildWndEx* active = m_pFrame->MDIGetActive();
    for (CMDIChildWndEx* child : m_pFrame->GetChildFrames()) {
        auto* item = new QListWidgetItem(child->windowTitle(), m_pList);
        // Stored as QObject* because QVariant handles that type without registration; readers must
        // ask for exactly QObject* and cast down.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(child)));
        if (child == active)
            m_pList->setCurrentItem(item);
    }
}

void CDialogWindows::OnActivate()
{
    // With no current item the dialog stays open.
    QListWidgetItem* item = m_pList->currentItem();
    if (!item)
        return;
    if (auto* child = dynamic_cast<CMDIChildWndEx*>(item->data(Qt::UserRole).value<QObject*>()))
        m_pFrame->MDIActivate(child);
    EndDialog(IDOK);
}

void CDialogWindows::OnCloseWindows()
{
    // The windows are collected first and held by QPointer: should closing one destroy another,
    // its pointer turns null, the cast gives null and the entry is skipped instead of being used
    // after deletion.
    std::vector<QPointer<QObject>> chosen;
    for (QListWidgetItem* item : m_pList->selectedItems())
        chosen.emplace_back(item->data(Qt::UserRole).value<QObject*>());
    for (const QPointer<QObject>& object : chosen) {
        if (auto* child = dynamic_cast<CMDIChildWndEx*>(object.data()))
            m_pFrame->CloseChildFrame(child);
    }
    // Rebuilt from the frame, so a window that did not close is listed again.
    Fill();
}
