/*
 * Shows the Local Control, MIDI THRU and sound patch settings of each part for a mode and lets the
 * user change them. The values live in m_Settings; the list and the radio buttons are only views,
 * redrawn from it. Selecting a row sets m_SelectedPart and redraws the buttons. Clicking a button
 * goes through OnCommand into m_Settings, after which list and buttons are both redrawn.
 */
#include "app/ui/dialogs/CDialogInstrumentModeChanges.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ui/dialogs/SettingsDialogIds.h"
#include "platform/base/MessageBox.h"

namespace {

// The six setting buttons: the column and the value each sets.
struct SETTING_BUTTON {
    int Id;
    // A MODE_COLUMN_ constant, used both to read the setting and to write it.
    int Column;
    int Value;
};

// Each column has one button for 1 and one for 0, so a stored 0 or 1 matches exactly one of the
// pair. A MIDI THRU value of 0 checks IDC_CHANGES_THRU_OFF.
constexpr SETTING_BUTTON kSettingButtons[] = {
    {IDC_CHANGES_LOCAL_ON, MODE_COLUMN_LOCAL_SONG, 1},    {IDC_CHANGES_LOCAL_OFF, MODE_COLUMN_LOCAL_SONG, 0},
    {IDC_CHANGES_THRU_ON, MODE_COLUMN_THRU, 1},           {IDC_CHANGES_THRU_OFF, MODE_COLUMN_THRU, 0},
    {IDC_CHANGES_SUBSTITUTION, MODE_COLUMN_SUBSTITUTION, 1}, {IDC_CHANGES_USE_RECEIVED, MODE_COLUMN_SUBSTITUTION, 0},
};

} // namespace

CDialogInstrumentModeChanges::CDialogInstrumentModeChanges(CInstrument* instrument, int mode,
                                                           const CWorkspaceSettings* settings, bool /*flag*/,
                                                           CWnd* parent)
    : CDialog(IDD_MODE_CHANGES, parent), m_Settings(instrument, mode, settings)
{
}

void CDialogInstrumentModeChanges::BuildDialog()
{
    SetWindowText("Settings for new Mode");
    auto* layout = new QVBoxLayout(this);

    auto* all = AddControl<QGroupBox>(IDC_CHANGES_ALL_GROUP, "Settings for all Parts (Channels)");
    auto* allLayout = new QVBoxLayout(all);
    auto* captions = new QHBoxLayout;
    captions->addSpacing(220);
    captions->addWidget(AddControl<QLabel>(IDC_CHANGES_THRU_CAPTION, "MIDI THRU in MIRUVO"));
    captions->addWidget(AddControl<QLabel>(IDC_CHANGES_LOCAL_CAPTION, "Local Control in instrum"));
    captions->addStretch(1);
    // Over the sound patch column.
    captions->addWidget(AddControl<QLabel>(IDC_CHANGES_PATCHES_CAPTION, "Sound Patches receivevd"));
    captions->addSpacing(60);
    allLayout->addLayout(captions);
    m_pList = AddControl<CColumnList>(IDC_CHANGES_LIST);
    // RowText supplies each row as one tabbed text, so a column added or moved here, the narrow
    // untitled ones included, must be matched there.
    m_pList->SetColumns({{"Part ", 120},
                         {"Channel", 60},
                         {"", 6},
                         {"MIDI THRU", 90},
                         {"Local Control", 120},
                         {"", 6},
                         {"", 120},
                         {"", 6},
                         {"Sound Patches", 110}});
    // The list works on the member m_Rows through this pointer, which is why FillList changes
    // m_Rows and then resets the list.
    m_pList->SetRows(&m_Rows);
    m_pList->setMinimumSize(760, 300);
    allLayout->addWidget(m_pList);
    layout->addWidget(all);

    auto* part = AddControl<QGroupBox>(IDC_CHANGES_PART_GROUP, "Settings for Part");
    auto* pairs = new QHBoxLayout(part);
    const int pairIds[3][2] = {{IDC_CHANGES_LOCAL_ON, IDC_CHANGES_LOCAL_OFF},
                               {IDC_CHANGES_THRU_ON, IDC_CHANGES_THRU_OFF},
                               {IDC_CHANGES_SUBSTITUTION, IDC_CHANGES_USE_RECEIVED}};
    const char* pairTexts[3][2] = {{"LOCAL ON", "LOCAL OFF"},
                                   {"MIDI THRU enabled", "MIDI THRU disabled"},
                                   {"Substitution enabled", "Use received patch"}};
    for (int k = 0; k < 3; ++k) {
        // Each pair in a box of its own: its two buttons exclude each other.
        auto* pair = new QWidget(part);
        auto* inside = new QVBoxLayout(pair);
        for (int b = 0; b < 2; ++b) {
            // Adding the button to this layout makes pair its parent, and Qt applies automatic
            // exclusion among buttons with the same parent.
            inside->addWidget(AddControl<QRadioButton>(pairIds[k][b], pairTexts[k][b]));
        }
        pairs->addWidget(pair);
    }
    layout->addWidget(part);

    auto* info = AddControl<QGroupBox>(IDC_CHANGES_INFO_GROUP, "Information");
    auto* infoLayout = new QVBoxLayout(info);
    auto* text = AddControl<QLabel>(IDC_CHANGES_INFO, "Statisch");
    text->setWordWrap(true);
    infoLayout->addWidget(text);
    layout->addWidget(info);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Change Mode"));
    layout->addLayout(buttons);
    // Connected after SetRows, because a Qt view gets a new selection model when its model is set,
    // and a connection to the former one would miss later selections.
    QObject::connect(m_pList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { OnSelectionChanged(); });
}

BOOL CDialogInstrumentModeChanges::OnInitDialog()
{
    // The exchange fills the list and shows the first part.
    return CDialog::OnInitDialog();
}

// Does the same in both directions: it only redraws. On OK there is nothing to collect, since
// OnCommand has already put each change into m_Settings. The captions from m_Settings replace the
// texts set in BuildDialog.
void CDialogInstrumentModeChanges::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    FillList();
    ShowSelectedPart();
    SetWindowText(m_Settings.Title());
    SetDlgItemText(IDC_CHANGES_ALL_GROUP, m_Settings.PartsCaption());
    SetDlgItemText(IDC_CHANGES_THRU_CAPTION, m_Settings.ThruCaption());
    SetDlgItemText(IDC_CHANGES_LOCAL_CAPTION, m_Settings.LocalCaption());
    SetDlgItemText(IDC_CHANGES_INFO_GROUP, m_Settings.InformationCaption());
    SetDlgItemText(IDC_CHANGES_INFO, m_Settings.InformationText());
    // Leaves OK as the only visible button; the hidden one still exists under IDCANCEL.
    if (QWidget* change = GetDlgItem(IDCANCEL))
        change->hide();
}

void CDialogInstrumentModeChanges::FillList()
{
    // Resetting and reselecting can change the selection. Without this flag OnSelectionChanged
    // would run in the middle of the refill and could report that no part is selected.
    m_Filling = true;
    m_Rows.Clear();
    // The row number is stored as row data, from which OnSelectionChanged gets the part back.
    for (int row = 0; row < MODE_ROWS; ++row)
        m_Rows.AddTabbedRow(m_Settings.RowText(row), static_cast<DWORD_PTR>(row));
    m_pList->Reset();
    // Puts the selection back on the current part, so a changed setting does not move the user to
    // another row.
    m_pList->SelectRow(m_SelectedPart);
    m_Filling = false;
}

void CDialogInstrumentModeChanges::ShowSelectedPart()
{
    // Settings are looked up by channel, not by part, so the part is translated first; a negative
    // result means it has no channel. The selection can be any of MODE_ROWS rows, hence the
    // separate test against MODE_PARTS.
    const int channel = m_Settings.PartChannel(m_SelectedPart);
    const bool has = channel >= 0 && m_SelectedPart < MODE_PARTS;
    // A part without a channel has no settings: its buttons stay off.
    SetDlgItemText(IDC_CHANGES_PART_GROUP, has ? m_Settings.ChannelCaption(m_SelectedPart) : CString("Settings for Part"));
    for (const SETTING_BUTTON& button : kSettingButtons) {
        auto* radio = GetDlgItemAs<QRadioButton>(button.Id);
        if (!radio)
            continue;
        radio->setEnabled(has);
        // Qt refuses to uncheck the checked button of an exclusive group. Moving from a part with
        // a channel to one without would leave the old choice showing, so exclusion is off while
        // the state is set.
        radio->setAutoExclusive(false);
        // Testing has first keeps Value from being called with a negative channel.
        radio->setChecked(has && m_Settings.Value(button.Column, channel) == button.Value);
        radio->setAutoExclusive(true);
    }
}

void CDialogInstrumentModeChanges::OnSelectionChanged()
{
    if (m_Filling)
        return;
    const int row = m_pList->GetSelectedRow();
    // m_SelectedPart keeps the last part, so the buttons go on showing and changing that one.
    if (row < 0) {
        AfxMessageBox("No part selected!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Takes the low 24 bits of the row data; FillList stores plain row numbers, so row 5 gives
    // part 5.
    m_SelectedPart = static_cast<int>(m_Rows.RowData(row) & 0xFFFFFF);
    ShowSelectedPart();
}

// Looks the id up in the button table and hands anything else, such as OK, to the base class. With
// part 3 selected, "MIDI THRU disabled" calls SetPartValue(3, MODE_COLUMN_THRU, 0). Only a true
// result redraws the views, but the command counts as handled either way.
BOOL CDialogInstrumentModeChanges::OnCommand(UINT id)
{
    for (const SETTING_BUTTON& button : kSettingButtons) {
        if (static_cast<UINT>(button.Id) == id) {
            if (m_Settings.SetPartValue(m_SelectedPart, button.Column, button.Value)) {
                FillList();
                ShowSelectedPart();
            }
            return TRUE;
        }
    }
    return CDialog::OnCommand(id);
}
