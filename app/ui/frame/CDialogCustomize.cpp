/*
 * Lets the user tick toolbars in a left list and the buttons of the selected one in a right list,
 * and passes each tick straight to the toolbar, so closing has nothing left to apply. The frame
 * owns the state: both lists are rebuilt from it, FillToolBars first and FillButtons after it for
 * the current row. Filling sets check marks too, which raises the same signals as a click, so
 * m_bFilling must be true while items are made or the handlers would write back to the toolbars.
 */
#include "app/ui/frame/CDialogCustomize.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/ui/frame/CDialogEditName.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/FrameIcons.h"
#include "app/ui/frame/MainFrameIds.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CToolBar.h"

BEGIN_MESSAGE_MAP(CDialogCustomize, CDialog)
    ON_BN_CLICKED(IDC_TOOLBAR_NEW, OnNewToolBar)
    ON_BN_CLICKED(IDC_TOOLBAR_DELETE, OnDeleteToolBar)
END_MESSAGE_MAP()

CDialogCustomize::CDialogCustomize(CMainFrame* frame) : CDialog(IDD_CUSTOMIZE, frame), m_pFrame(frame)
{
}

void CDialogCustomize::BuildDialog()
{
    SetWindowText("Customize");
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;

    auto* toolbarGroup = AddControl<QGroupBox>(0, "Toolbars");
    auto* toolbarLayout = new QVBoxLayout(toolbarGroup);
    m_pToolBars = AddControl<QListWidget>(IDC_TOOLBAR_LIST);
    m_pToolBars->setMinimumSize(200, 220);
    toolbarLayout->addWidget(m_pToolBars);
    auto* toolbarButtons = new QHBoxLayout;
    toolbarButtons->addWidget(AddButton(IDC_TOOLBAR_NEW, "&New..."));
    toolbarButtons->addWidget(AddButton(IDC_TOOLBAR_DELETE, "&Delete"));
    toolbarLayout->addLayout(toolbarButtons);
    lists->addWidget(toolbarGroup);

    auto* buttonGroup = AddControl<QGroupBox>(0, "Buttons");
    auto* buttonLayout = new QVBoxLayout(buttonGroup);
    m_pButtons = AddControl<QListWidget>(IDC_TOOLBAR_BUTTONS);
    m_pButtons->setMinimumSize(280, 220);
    buttonLayout->addWidget(m_pButtons);
    lists->addWidget(buttonGroup);
    layout->addLayout(lists);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);

    QObject::connect(m_pToolBars, &QListWidget::currentRowChanged, this, [this](int) { FillButtons(); });
    // A row of this list is an index into GetCustomizableToolBars, so the list must be refilled
    // whenever toolbars are added or deleted.
    QObject::connect(m_pToolBars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_bFilling)
            return;
        std::vector<CToolBar*> toolbars = m_pFrame->GetCustomizableToolBars();
        int row = m_pToolBars->row(item);
        if (row >= 0 && row < static_cast<int>(toolbars.size()))
            toolbars[static_cast<size_t>(row)]->setVisible(item->checkState() == Qt::Checked);
    });
    QObject::connect(m_pButtons, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        CToolBar* toolbar = GetSelectedToolBar();
        if (m_bFilling || !toolbar)
            return;
        UINT id = item->data(Qt::UserRole).toUInt();
        bool on = item->checkState() == Qt::Checked;
        // Only a ticked command that the toolbar does not have yet is added, with its text and
        // icon; in the other cases the visibility of the button is switched.
        if (on && !toolbar->FindButton(id)) {
            QAction* action = toolbar->AddButton(id, FrameCommandText(id));
            action->setIcon(FrameIcon(id));
        } else {
            toolbar->SetButtonVisible(id, on);
        }
    });
}

BOOL CDialogCustomize::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillToolBars();
    return TRUE;
}

// Null when the list is not built yet, no row is current or the row lies past the toolbars. The
// toolbar is looked up anew at each call, so no pointer is kept that a deletion could leave
// dangling.
CToolBar* CDialogCustomize::GetSelectedToolBar() const
{
    if (!m_pToolBars)
        return nullptr;
    std::vector<CToolBar*> toolbars = m_pFrame->GetCustomizableToolBars();
    int row = m_pToolBars->currentRow();
    return row >= 0 && row < static_cast<int>(toolbars.size()) ? toolbars[static_cast<size_t>(row)] : nullptr;
}

void CDialogCustomize::FillToolBars()
{
    m_bFilling = true;
    // Read before clear() loses the current row; -1 (no current row) becomes 0.
    int row = std::max(0, m_pToolBars->currentRow());
    m_pToolBars->clear();
    for (CToolBar* toolbar : m_pFrame->GetCustomizableToolBars()) {
        auto* item = new QListWidgetItem(toolbar->windowTitle(), m_pToolBars);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(toolbar->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilling = false;
    // After the last of five toolbars is deleted, row 4 becomes min(4, 3) = 3; an empty list gives
    // -1, no selection.
    m_pToolBars->setCurrentRow(std::min(row, m_pToolBars->count() - 1));
    // setCurrentRow signals only a changed row, so the button list is refilled here in any case.
    FillButtons();
    // Enabled as soon as one user toolbar exists, whichever toolbar is selected; OnDeleteToolBar
    // checks the selected one.
    if (QWidget* remove = GetDlgItem(IDC_TOOLBAR_DELETE))
        remove->setEnabled(!m_pFrame->GetUserToolBars().empty());
    if (QWidget* add = GetDlgItem(IDC_TOOLBAR_NEW))
        add->setEnabled(static_cast<int>(m_pFrame->GetUserToolBars().size()) < MaxUserToolbars);
}

std::vector<UINT> CDialogCustomize::AllCommands() const
{
    std::vector<UINT> ids;
    for (UINT resource : {IDR_MAINFRAME, IDR_TOOLBAR_MIDI, IDR_TOOLBAR_PERFORMANCES, IDR_TOOLBAR_SONGS, IDR_TOOLBAR_STYLES,
                          IDR_TOOLBAR_IMAGES}) {
        CToolBar* toolbar = m_pFrame->GetToolBarByResource(resource);
        if (!toolbar)
            continue;
        // The linear search keeps the order of first appearance, which a sorted set would lose:
        // toolbars with 5, 6 and 6, 7 give 5, 6, 7.
        for (UINT id : toolbar->GetButtonIds()) {
            // Combo boxes stay on their toolbars.
            if (!toolbar->FindControl(id) && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    return ids;
}

void CDialogCustomize::FillButtons()
{
    m_bFilling = true;
    m_pButtons->clear();
    CToolBar* toolbar = GetSelectedToolBar();
    if (toolbar) {
        // begin and end come from separate calls, so GetUserToolBars must hand out the same vector
        // each time, not a copy.
        bool user = std::find(m_pFrame->GetUserToolBars().begin(), m_pFrame->GetUserToolBars().end(), toolbar) !=
                    m_pFrame->GetUserToolBars().end();
        std::vector<UINT> ids = toolbar->GetButtonIds();
        // A user toolbar lists its own buttons first, in their order, then the other commands:
        // with 7, 5 on it and 5, 6, 7 in AllCommands the list reads 7, 5, 6. Other toolbars list
        // just their own buttons.
        if (user) {
            for (UINT id : AllCommands()) {
                if (std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
            }
        }
        for (UINT id : ids) {
            QString text = FromWindows1252(FrameCommandText(id));
            if (text.isEmpty())
                text = QStringLiteral("Command %1").arg(id);
            auto* item = new QListWidgetItem(FrameIcon(id), text, m_pButtons);
            item->setData(Qt::UserRole, id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(toolbar->IsButtonVisible(id) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_bFilling = false;
}

void CDialogCustomize::OnNewToolBar()
{
    // The proposed name takes the count plus one: with two user toolbars it is "User Toolbar 3".
    int number = static_cast<int>(m_pFrame->GetUserToolBars().size()) + 1;
    CDialogEditName name(this);
    name.m_Text.Format("User Toolbar %d", number);
    if (name.DoModal() != IDOK || name.m_Text.IsEmpty())
        return;
    if (!m_pFrame->CreateUserToolBar(name.m_Text))
        return;
    FillToolBars();
    // Selects the new toolbar, which needs GetCustomizableToolBars to list it last.
    m_pToolBars->setCurrentRow(m_pToolBars->count() - 1);
}

void CDialogCustomize::OnDeleteToolBar()
{
    CToolBar* toolbar = GetSelectedToolBar();
    const std::vector<CToolBar*>& users = m_pFrame->GetUserToolBars();
    if (!toolbar || std::find(users.begin(), users.end(), toolbar) == users.end())
        return;
    m_pFrame->DeleteUserToolBar(toolbar);
    // The rows must match the frame's toolbars again before the next click uses a row as an index.
    FillToolBars();
}
