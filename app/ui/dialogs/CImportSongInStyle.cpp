/*
 * Connects passages of a MIDI song with tracks of a style, either one marker at a time or through
 * a proposal for the style that is then confirmed or ignored. FillMarkerList lists the song's
 * markers, OnMarkerChosen stores the data of the picked one in m_ChosenMarker, and OnAssign passes
 * that on to AssignStyleMarker. The proposal and reset handlers work on the same m_pStyle through
 * helper functions. After a change the handlers call BuildList, so that the element list shows the
 * new state of the style.
 */
#include "app/ui/dialogs/CImportSongInStyle.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrumentApplication.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/dialogs/CImportStyleDefault.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CListBox.h"

// Nothing here frees the song, and the marker list, assignments and proposals all go back to it,
// so it has to stay alive as long as the dialog.
CImportSongInStyle::CImportSongInStyle(CSongApplication* app, CEditorStyle* style, CSongMIDI* song, const char* fileName,
                                       CWnd* parent)
    : CStyleElementDialog(IDD_STYLE_IMPORT, app, style, parent), m_pSong(song), m_FileName(StyleImportFileName(fileName))
{
}

void CImportSongInStyle::BuildDialog()
{
    SetWindowText("Style Import");
    auto* layout = new QHBoxLayout(this);

    auto* file = AddControl<QGroupBox>(0, "MIDI File");
    auto* fileLayout = new QVBoxLayout(file);
    CEdit* name = AddControl<CEdit>(IDC_IMPORT_FILE_NAME);
    name->setEnabled(false);
    fileLayout->addWidget(name);
    fileLayout->addWidget(AddControl<QLabel>(0, "__ Bar __     MIDI"));
    fileLayout->addWidget(AddControl<QLabel>(0, "Begin  End   Ch.    Marker"));
    CListBox* markers = AddControl<CListBox>(IDC_IMPORT_MARKERS);
    // The tab stops set below put the parts of each entry under the "Begin  End   Ch.    Marker"
    // heading. Sorting means that a new entry need not land at the end of the list.
    markers->ModifyStyle(0, LBS_SORT | LBS_USETABSTOPS);
    static const int kStops[3] = {25, 50, 70};
    markers->SetTabStops(3, kStops);
    markers->setMinimumSize(240, 300);
    connect(markers, &QListWidget::itemSelectionChanged, this, [this] { OnMarkerChosen(); });
    // Double-clicking a row that is already selected changes no selection, so this signal is
    // needed to choose the same marker again.
    connect(markers, &QListWidget::itemDoubleClicked, this, [this] { OnMarkerChosen(); });
    fileLayout->addWidget(markers, 1);
    auto* individual = AddControl<QCheckBox>(IDC_DISPLAY_TRACKS, "Display individual tracks");
    connect(individual, &QCheckBox::toggled, this, [this](bool) { OnDisplayIndividualTracks(); });
    fileLayout->addWidget(individual);
    layout->addWidget(file);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(AddButton(IDC_IMPORT_ASSIGN, "==>  Assign   ==>"));
    middle->addStretch(1);
    layout->addLayout(middle);

    auto* right = new QVBoxLayout;
    auto* filters = AddControl<QGroupBox>(0, "Display Filter");
    auto* filterLayout = new QVBoxLayout(filters);
    AddFilters(filterLayout, true);
    right->addWidget(filters);
    auto* style = AddControl<QGroupBox>(0, "Style");
    auto* styleLayout = new QVBoxLayout(style);
    styleLayout->addWidget(AddElementList({{"Division", 100},
                                           {"Var.", 40},
                                           {"Chord", 60},
                                           {"Track", 45},
                                           {"Bars", 45},
                                           {"SMF Marker", 80},
                                           {"SMF MIDI Ch.", 80}}));
    right->addWidget(style, 1);
    auto* operations = new QHBoxLayout;
    auto* proposal = AddControl<QGroupBox>(0, "Automatically Determined Proposal");
    auto* proposalLayout = new QHBoxLayout(proposal);
    proposalLayout->addWidget(AddButton(IDC_IMPORT_SHOW, "Show"));
    proposalLayout->addWidget(AddButton(IDC_IMPORT_CONFIRM, "Confirm"));
    proposalLayout->addWidget(AddButton(IDC_IMPORT_IGNORE, "Ignore"));
    operations->addWidget(proposal);
    auto* reset = AddControl<QGroupBox>(0, "Reset Assignment");
    auto* resetLayout = new QHBoxLayout(reset);
    resetLayout->addWidget(AddButton(IDC_IMPORT_RESET_SELECTED, "Selected"));
    resetLayout->addWidget(AddButton(IDC_IMPORT_RESET_ALL, "All"));
    operations->addWidget(reset);
    right->addLayout(operations);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Ok", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    right->addLayout(buttons);
    layout->addLayout(right, 1);
}

BOOL CImportSongInStyle::OnInitDialog()
{
    // The base class initialises first; the file name and the markers then go into controls that
    // already exist.
    CStyleElementDialog::OnInitDialog();
    SetDlgItemText(IDC_IMPORT_FILE_NAME, m_FileName);
    FillMarkerList();
    return TRUE;
}

BOOL CImportSongInStyle::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_IMPORT_ASSIGN:
        OnAssign();
        return TRUE;
    case IDC_IMPORT_SHOW:
        OnShowProposal();
        return TRUE;
    case IDC_IMPORT_CONFIRM:
        OnConfirm();
        return TRUE;
    case IDC_IMPORT_IGNORE:
        OnIgnore();
        return TRUE;
    case IDC_IMPORT_RESET_SELECTED:
        OnResetSelected();
        return TRUE;
    case IDC_IMPORT_RESET_ALL:
        OnResetAll();
        return TRUE;
    default:
        return CStyleElementDialog::OnCommand(id);
    }
}

// Rebuilds the list from the song and restores the choice by its entry data rather than by row,
// because sorting and the display of individual tracks can move a marker to another row.
void CImportSongInStyle::FillMarkerList()
{
    CListBox* list = GetDlgItemAs<CListBox>(IDC_IMPORT_MARKERS);
    if (!list)
        return;
    // Clearing and reselecting would otherwise emit itemSelectionChanged and run OnMarkerChosen,
    // which shows its "select a marker" message whenever nothing is selected.
    const QSignalBlocker quiet(list);
    list->ResetContent();
    for (const STYLE_MARKER_ENTRY& entry : BuildStyleMarkerEntries(m_pSong, m_Filter.DisplayTracks)) {
        const int index = list->AddString(entry.Text);
        // The data must go to the index AddString returned. In a sorted list, an entry added third
        // may land at index 0, and a running counter would attach its data to another marker.
        list->SetItemData(index, static_cast<DWORD_PTR>(entry.Data));
    }
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<int>(list->GetItemData(i)) == m_ChosenMarker)
            list->SetCurSel(i);
}

void CImportSongInStyle::OnMarkerChosen()
{
    CListBox* list = GetDlgItemAs<CListBox>(IDC_IMPORT_MARKERS);
    const int index = list ? list->GetCurSel() : -1;
    // In Qt a row can be current without being selected, for example after the selection was
    // cleared, so the current index alone does not prove a choice.
    if (index < 0 || !list->item(index)->isSelected()) {
        if (m_pApp)
            m_pApp->Instruments()->ShowMessageBox("Please select a marker first!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_ChosenMarker = static_cast<int>(list->GetItemData(index));
    list->viewport()->update();
}

// The marker entries are built according to m_Filter.DisplayTracks, so the base class handles the
// toggle before the list is refilled.
void CImportSongInStyle::OnDisplayIndividualTracks()
{
    OnDisplayTracks();
    FillMarkerList();
}

// The display flag goes along with the marker because the entries were built under it. Only a
// result of 0 rebuilds the element list; any other leaves it as it is.
void CImportSongInStyle::OnAssign()
{
    if (AssignStyleMarker(m_pStyle, m_pSong, m_ChosenMarker, m_Filter.DisplayTracks, m_pApp) == 0)
        BuildList();
}

// The default dialog opens with the values of the last accepted run, since they are kept in
// members. Cancel returns before anything is stored or proposed.
void CImportSongInStyle::OnShowProposal()
{
    CImportStyleDefault defaults(m_DefaultDivision, m_DefaultVariation, m_DefaultChordType, this);
    if (defaults.DoModal() == IDCANCEL)
        return;
    defaults.GetValues(&m_DefaultDivision, &m_DefaultVariation, &m_DefaultChordType);
    const STYLE_PROPOSAL_COUNTS counts =
        ProposeStyleAssignments(m_pStyle, m_pSong, m_DefaultDivision, m_DefaultVariation, m_DefaultChordType);
    // Only the message depends on the application object; without one the proposals are still made
    // and the list is still rebuilt.
    if (m_pApp)
        m_pApp->Instruments()->ShowMessageBox(StyleProposalMessage(counts), MB_OK | MB_ICONINFORMATION);
    BuildList();
}

void CImportSongInStyle::OnConfirm()
{
    ConfirmStyleProposals(m_pStyle);
    BuildList();
}

void CImportSongInStyle::OnIgnore()
{
    IgnoreStyleProposals(m_pStyle);
    BuildList();
}

// Like OnAssign, this rebuilds the list only on a result of 0, whereas OnResetAll gets no result
// to test and always rebuilds.
void CImportSongInStyle::OnResetSelected()
{
    if (ResetSelectedStyleTracks(m_pStyle, m_pApp) == 0)
        BuildList();
}

void CImportSongInStyle::OnResetAll()
{
    ResetAllStyleTracks(m_pStyle);
    BuildList();
}
