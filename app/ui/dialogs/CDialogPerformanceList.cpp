/*
 * Shows the rows of a performance list, or the names of the arranger's list, and turns the buttons
 * into calls on the list, the arranger and the application. Setup binds these objects and the
 * mode, and the handlers check for missing ones before using them. The selection is cached in
 * m_SelectedIndex and m_SelectionCount, from which UpdateControls derives the state of the
 * buttons. Handlers that change the list end by rebuilding the rows, because row numbers kept from
 * before the change no longer hold.
 */
#include "app/ui/dialogs/CDialogPerformanceList.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application/CMiruvoApp.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/CPerformanceList.h"
#include "app/arranger/PerformanceListManager.h"
#include "app/ui/dialogs/PerformanceDialogIds.h"
#include "app/ui/dialogs/CDialogParaNamePerform.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CListBox.h"

namespace {

// The buttons of the operations, in the order of MANAGER_BUTTON.
constexpr int kButtonIds[MANAGER_BUTTONS] = {
    IDC_MANAGER_SEND,        IDC_MANAGER_ADD,        IDC_MANAGER_COPY,      IDC_MANAGER_MOVE,
    IDC_MANAGER_RENAME,      IDC_MANAGER_DELETE,     IDC_MANAGER_EXPORT_SELECTED, IDC_MANAGER_LOAD_LIST,
    IDC_MANAGER_SAVE_LIST,   IDC_MANAGER_IMPORT_LIST, IDC_MANAGER_EXPORT_LIST, IDC_MANAGER_RELOAD,
    IDC_MANAGER_LOAD_IN_ARRANGER,
};

const char kLoadQuestion[] = "If a  new performance list is loaded into the Performance List Manager, all former data "
                             "in the Performance List Manager will be deleted.\n\nDo you really want to continue and "
                             "delete all data in the Performance List Manager?";

} // namespace

CDialogPerformanceList::CDialogPerformanceList() : CDialog(IDD_PERFORMANCE_LIST) {}

CDialogPerformanceList::~CDialogPerformanceList() = default;

// Refuses a second window while one exists.
BOOL CDialogPerformanceList::Create(CWnd* owner)
{
    if (GetSafeHwnd())
        return FALSE;
    // A new window has an empty list box, so its first exchange must fill it again.
    m_Filled = 0;
    return CDialog::Create(IDD_PERFORMANCE_LIST, owner);
}

void CDialogPerformanceList::BuildDialog()
{
    SetWindowText("Performance List Manager");
    auto* layout = new QHBoxLayout(this);

    auto* listGroup = AddControl<QGroupBox>(0, "Performances in cuurrent Performance List");
    auto* listLayout = new QVBoxLayout(listGroup);
    auto* list = AddControl<CListBox>(IDC_PERFORMANCE_LIST);
    // Extended selection allows several rows for copy, move, delete and export; the tab stops line
    // up the columns where row texts contain tabs.
    list->ModifyStyle(0, LBS_EXTENDEDSEL | LBS_USETABSTOPS);
    static const int kStops[2] = {6, 25};
    list->SetTabStops(2, kStops);
    list->setMinimumSize(300, 380);
    // The two list events come as Qt signals and bypass OnCommand, unlike the buttons.
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // Outside the names mode a double click has no effect, as the handler checks the mode itself.
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnLoadPerformanceInArranger(); });
    listLayout->addWidget(list);
    layout->addWidget(listGroup, 1);

    auto* side = new QVBoxLayout;
    auto group = [this, side](const char* title, std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* box = AddControl<QGroupBox>(0, title);
        auto* inside = new QVBoxLayout(box);
        for (const auto& [id, text] : buttons) {
            CButton* button = AddButton(id, text);
            // Adding the button to the box's layout also makes it a child of the box.
            // UpdateControls depends on this when it looks for the buttons of each group.
            inside->addWidget(button);
        }
        side->addWidget(box);
    };
    group("Operations on the selected performances of the current performance list",
          {{IDC_MANAGER_MOVE, "Move all selected performances"},
           {IDC_MANAGER_COPY, "Copy all selected performances"},
           {IDC_MANAGER_RENAME, "Rename all seledted performances"},
           {IDC_MANAGER_DELETE, "Delete all selected performances"},
           {IDC_MANAGER_EXPORT_SELECTED, "Export all selected performances\ninto a new performance list"},
           {IDC_MANAGER_ADD, "Add a new performance to the list - based on the current settings of VEXA"}});
    group("Operations on the Performance List",
          {{IDC_MANAGER_LOAD_LIST, "Load List"},
           {IDC_MANAGER_SAVE_LIST, "Save List"},
           {IDC_MANAGER_IMPORT_LIST, "Import List"},
           {IDC_MANAGER_EXPORT_LIST, "Export List"}});
    group("Transfer (Exchange) of settings between PC and QL with MIDI/USB Messages",
          {{IDC_MANAGER_SEND, "Send the settings of the selected performance via MIDI/USB to the QL "},
           {IDC_MANAGER_RELOAD, "Re-Load Performance List from QL"},
           {IDC_MANAGER_LOAD_IN_ARRANGER, "Load Performance in QL"}});
    side->addStretch(1);
    auto* close = new QHBoxLayout;
    close->addStretch(1);
    // Sits outside the group boxes, so hiding a group never takes it along. Its IDOK ends in
    // DestroyWindow through OnCommand.
    close->addWidget(AddButton(IDOK, "Close", true));
    side->addLayout(close);
    layout->addLayout(side);
}

void CDialogPerformanceList::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Only the first exchange of a window fills the rows; later changes go through FillList or
    // Refill.
    if (!m_Filled) {
        m_Filled = 1;
        FillList();
    }
    if (QWidget* exportList = GetDlgItem(IDC_MANAGER_EXPORT_LIST))
        exportList->setVisible(false);
    UpdateControls();
}

// Returns TRUE for a command handled here, even if the handler found nothing to do; unknown ids go
// to the base class.
BOOL CDialogPerformanceList::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDOK:
    case IDCANCEL:
        // A modeless window has no modal loop to end, so both ids destroy it.
        DestroyWindow();
        return TRUE;
    case IDC_MANAGER_LOAD_IN_ARRANGER:
        OnLoadPerformanceInArranger();
        return TRUE;
    case IDC_MANAGER_SEND:
        OnSendPerformance();
        return TRUE;
    case IDC_MANAGER_ADD:
        OnAddPerformance();
        return TRUE;
    case IDC_MANAGER_COPY:
        OnCopySelected();
        return TRUE;
    case IDC_MANAGER_MOVE:
        OnMoveSelected();
        return TRUE;
    case IDC_MANAGER_RENAME:
        OnRenamePerformance();
        return TRUE;
    case IDC_MANAGER_DELETE:
        OnDeleteSelected();
        return TRUE;
    case IDC_MANAGER_EXPORT_SELECTED:
        OnExportSelected();
        return TRUE;
    case IDC_MANAGER_EXPORT_LIST:
        OnExportList();
        return TRUE;
    case IDC_MANAGER_IMPORT_LIST:
        OnImportList();
        return TRUE;
    case IDC_MANAGER_LOAD_LIST:
        OnLoadList();
        return TRUE;
    case IDC_MANAGER_SAVE_LIST:
        OnSaveList();
        return TRUE;
    case IDC_MANAGER_RELOAD:
        OnReloadFromArranger();
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}

// Keeps the pointers without owning them, so it must be called again when the list or instrument
// behind them is replaced. With a null application both lookups give null and the handlers that
// need them do nothing.
void CDialogPerformanceList::Setup(CPerformanceList* list, int instrumentId, int mode, CMiruvoApp* app)
{
    m_pList = list;
    m_InstrumentId = static_cast<std::int16_t>(instrumentId);
    m_Mode = mode;
    m_pApp = app;
    // Row numbers of the former list mean nothing in the new one, so this comes before the
    // controls are updated from the count.
    m_SelectedIndex = -1;
    m_SelectionCount = 0;
    m_pInstrument = app ? app->FindInstrument(instrumentId) : nullptr;
    m_pArranger = app ? app->FindArrangerQL(instrumentId) : nullptr;
    UpdateControls();
    FillList();
}

// Rebuilds the rows and leaves the cached selection alone; the caller has to reset or restore it.
void CDialogPerformanceList::FillList()
{
    CListBox* box = GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST);
    if (!box)
        return;
    // Emptying the box would otherwise run OnSelectionChanged in the middle of the fill and
    // overwrite the cached selection, which OnRenamePerformance sets on purpose.
    const QSignalBlocker quiet(box);
    box->ResetContent();
    // The arranger's lists are passed as null without an arranger; ManagerRows picks the source by
    // the mode.
    const std::vector<CString> rows =
        ManagerRows(m_Mode, m_pList, m_pArranger ? &m_pArranger->m_PerformanceLists : nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int index = box->AddString(rows[i]);
        // Keeps the number of the source row with the item.
        box->SetItemData(index, i);
    }
}

void CDialogPerformanceList::UpdateControls()
{
    MANAGER_BUTTON_STATE states[MANAGER_BUTTONS];
    // The states come back in the order of MANAGER_BUTTON, which kButtonIds must match, or a
    // button would get the state of another one.
    GetManagerButtonStates(m_Mode, m_SelectionCount, states);
    for (int b = 0; b < MANAGER_BUTTONS; ++b)
        if (QWidget* button = GetDlgItem(kButtonIds[b])) {
            button->setEnabled(states[b].enabled);
            button->setVisible(states[b].shown);
        }
    // A group whose operations the mode does not offer goes with them.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        const QList<QPushButton*> buttons = group->findChildren<QPushButton*>();
        // Asks isHidden and not isVisible: a button also counts as not visible while its parent is
        // hidden or the window is not yet shown. With isVisible, a group once hidden would never
        // come back.
        if (!buttons.isEmpty())
            group->setVisible(std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return !b->isHidden(); }));
    }
    if (GetSafeHwnd())
        SetWindowText(ManagerCaption(m_pList));
}

// Gives an empty selection when there is no list box, so callers need no test of their own for the
// window.
std::vector<int> CDialogPerformanceList::GetSelection() const
{
    const CListBox* box = GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST);
    return box ? box->GetSelectedIndices() : std::vector<int>();
}

// The fill is silent, so the cached selection is cleared by hand, and before UpdateControls, which
// reads the count.
void CDialogPerformanceList::Refill()
{
    m_SelectedIndex = -1;
    m_SelectionCount = 0;
    FillList();
    UpdateControls();
}

void CDialogPerformanceList::OnSelectionChanged()
{
    const std::vector<int> selection = GetSelection();
    m_SelectionCount = static_cast<int>(selection.size());
    // An index is kept only for exactly one row. With three rows selected the count is 3 and the
    // index -1, which stops the handlers meant for a single performance.
    m_SelectedIndex = m_SelectionCount == 1 ? selection.front() : -1;
    UpdateControls();
}

void CDialogPerformanceList::OnLoadPerformanceInArranger()
{
    if (m_Mode != MANAGER_MODE_NAMES || m_SelectedIndex < 0 || !m_pArranger)
        return;
    // Splits the row into a number from 0 to 127 and a block of 128: row 300 gives 300 % 128 = 44
    // and 300 / 128 = 2.
    m_pArranger->SelectPerformance(m_SelectedIndex % 128, m_SelectedIndex / 128, m_pApp);
}

void CDialogPerformanceList::OnSendPerformance()
{
    if (!m_pArranger || !m_pList || m_SelectedIndex < 0)
        return;
    // LoadPerformance returns 0 on success. The configuration is sent only then, so a failed load
    // transmits nothing.
    if (m_pArranger->LoadPerformance(m_pList, m_SelectedIndex, false, m_pApp) == 0)
        m_pArranger->SendConfiguration(QL_SEND_ALL, -1, -1, 0, m_pApp, 0, nullptr, false);
}

void CDialogPerformanceList::OnAddPerformance()
{
    // The arranger may have been missing when Setup ran, so it is looked up once more by the
    // stored id.
    if (!m_pArranger && m_pApp)
        m_pArranger = m_pApp->FindArrangerQL(m_InstrumentId);
    if (m_pArranger && m_pList)
        AddCurrentPerformance(m_pList, m_pArranger, m_pApp);
    Refill();
}

// Shared by copy and move. The name is shown for information only, as the dialog is opened with
// the name not editable.
void CDialogPerformanceList::CopyOrMoveSelected(bool move)
{
    const std::vector<int> selection = GetSelection();
    if (!m_pList || !m_pApp || selection.empty())
        return;
    if (selection.size() == 1) {
        // A result other than 0 means that the name could not be read, and the placeholder takes
        // its place.
        if (m_pList->GetFieldText(selection.front(), &m_WorkingText, PERFORMANCE_FIELD_NAME) != 0)
            m_WorkingText = " --- Original Name is kept ---";
    } else {
        m_WorkingText = " --- Original Names are kept ---";
    }
    // Suggests the place of the first selected row. Positions are 0-based here and 1-based on
    // screen: row 4 is shown as 5, and GetPosition turns it back into 4.
    CDialogParaNamePerform ask(m_WorkingText, INSERT_AT_POSITION, selection.front(), m_pList->GetCount(), false, this);
    if (ask.DoModal() != IDOK)
        return;
    // Mode and position are read from the dialog after it closed, since the user may have changed
    // the suggested ones.
    if (CopyOrMovePerformances(m_pList, selection, move, ask.m_Mode, ask.GetPosition(), m_pApp) != 0)
        m_SelectedIndex = -1;
    Refill();
}

void CDialogPerformanceList::OnRenamePerformance()
{
    if (!m_pList || m_SelectedIndex < 0)
        return;
    // Returns the row where the performance is found afterwards, or a negative value. The old
    // index can't be reused, because a rename may move the entry.
    const int renamed = m_pList->RenamePerformance(m_SelectedIndex, m_pApp);
    // Not Refill, which would drop the selection that is to stay on the renamed performance.
    FillList();
    m_SelectedIndex = renamed;
    m_SelectionCount = renamed >= 0 ? 1 : 0;
    if (CListBox* box = GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST); box && renamed >= 0) {
        // The cached selection is already set, so SetSel need not report the change back.
        const QSignalBlocker quiet(box);
        box->SetSel(renamed, TRUE);
    }
    UpdateControls();
}

void CDialogPerformanceList::OnDeleteSelected()
{
    if (!m_pList)
        return;
    const std::vector<int> selection = GetSelection();
    // Goes from the last row to the first, because a deletion moves up the rows after it. With
    // rows 2 and 5 selected, deleting 2 first would turn 5 into 4 and the wrong entry would go.
    // This relies on GetSelection being ascending.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        m_pList->Delete(*it);
    Refill();
}

void CDialogPerformanceList::OnExportSelected()
{
    const std::vector<int> selection = GetSelection();
    if (!m_pList || !m_pApp || selection.empty())
        return;
    // The selected rows stay as they are in this list, so nothing is refilled.
    ExportSelectedPerformances(m_pList, selection, m_pArranger, m_pApp);
}

void CDialogPerformanceList::OnExportList()
{
    if (!m_pList || !m_pApp)
        return;
    bool single = false;
    // The question makes sense only for one selected row. Otherwise single stays false and the
    // whole list is exported.
    if (m_SelectedIndex >= 0 && m_SelectedIndex < m_pList->GetCount()) {
        CString name;
        m_pList->GetFieldText(m_SelectedIndex, &name, PERFORMANCE_FIELD_NAME);
        CString text;
        text.Format("Do you want to export only the performance\n\"%s\"?", name.GetString());
        single = m_pApp->ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    // A result other than 0 is reported to the user as an error.
    if (m_pList->ExportText(m_pArranger, single, m_SelectedIndex, true, m_pApp) != 0)
        m_pApp->ShowMessageBox("Error during the export of the data!", MB_OK | MB_ICONERROR);
}

void CDialogPerformanceList::OnImportList()
{
    // No question is asked here, unlike in OnLoadList; the first argument is what tells the two
    // calls apart.
    if (m_pArranger && m_pApp)
        m_pArranger->OpenPerformanceListFile(true, m_pApp, m_pApp->GetApplicationPerformanceLists(), true, 0, 0);
    Refill();
}

// An empty or unbound list is replaced without asking; otherwise any answer but Yes leaves it as
// it is.
void CDialogPerformanceList::OnLoadList()
{
    if (!m_pArranger || !m_pApp)
        return;
    // The list goes only after the same question as the menu's loading.
    if (m_pList && m_pList->GetCount() > 0 && m_pApp->ShowMessageBox(kLoadQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_pArranger->OpenPerformanceListFile(false, m_pApp, m_pApp->GetApplicationPerformanceLists(), true, 0, 0);
    Refill();
}

void CDialogPerformanceList::OnSaveList()
{
    if (m_pArranger && m_pApp && m_pList)
        m_pArranger->SavePerformanceListFile(true, m_pApp, m_pList);
    // Saving leaves the rows alone, so only the buttons and the caption taken from the list are
    // renewed.
    UpdateControls();
}

// Empties the box before the request, so that old names are not taken for the arranger's current
// ones. The handler does not fill it again itself; that is left to a later Setup or FillList.
void CDialogPerformanceList::OnReloadFromArranger()
{
    if (CListBox* box = GetDlgItemAs<CListBox>(IDC_PERFORMANCE_LIST))
        box->ResetContent();
    // Set after the box was emptied, as its signals are not blocked here and may have run
    // OnSelectionChanged.
    m_SelectedIndex = -1;
    m_SelectionCount = 0;
    UpdateControls();
    if (m_pApp)
        m_pApp->RequestPerformances(1, m_InstrumentId, 1, 0, 0);
}
