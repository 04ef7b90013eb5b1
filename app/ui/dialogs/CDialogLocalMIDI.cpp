/*
 * Edits one Local On/Off flag per MIDI channel through sixteen rows of radio buttons. The
 * constructor reads the flags from the instrument, and BuildChannelMap decides which channel each
 * row stands for in the current part group. DoDataExchange moves flags between m_Local and the
 * buttons through that map, so the map must be current before any exchange. Changing the group
 * rebuilds the map and starts again with all flags on.
 */
#include "app/ui/dialogs/CDialogLocalMIDI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/MidiCheckSteps.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"
#include "stylelib/StyleTables.h"

BEGIN_MESSAGE_MAP(CDialogLocalMIDI, CDialog)
    ON_BN_CLICKED(IDC_LOCAL_ALL_OFF, OnAllOff)
    ON_BN_CLICKED(IDC_LOCAL_ALL_ON, OnAllOn)
END_MESSAGE_MAP()

CDialogLocalMIDI::CDialogLocalMIDI(CInstrument* instrument, CWnd* parent)
    : CDialog(IDD_LOCAL_MIDI, parent), m_pInstrument(instrument)
{
    // The song parts' Local flags of the instrument (bit 0 of its channel flags).
    BYTE flags[16] = {};
    // The arranger's flags are copied under its data lock. Without an instrument the flags stay 0,
    // which means Local Off on all channels.
    if (CInstrumentQL* arranger = AsArrangerQL(instrument)) {
        auto data = arranger->LockData();
        std::copy(std::begin(arranger->m_ChannelFlags), std::end(arranger->m_ChannelFlags), flags);
    } else if (instrument) {
        std::copy(std::begin(instrument->m_ChannelFlags), std::end(instrument->m_ChannelFlags), flags);
    }
    // Just bit 0 counts: a flag byte of 3 gives 1, a byte of 2 gives 0.
    for (int c = 0; c < 16; ++c)
        m_Local[c] = flags[c] & 1;
    BuildChannelMap();
}

// Works on members alone, so the constructor can call it before there are any controls. All rows
// are cleared first, which leaves the rows after the last style part at -1.
void CDialogLocalMIDI::BuildChannelMap()
{
    for (int r = 0; r < 16; ++r) {
        m_ChannelOfRow[r] = -1;
        m_RowNames[r].Empty();
    }
    if (m_PartGroup == 2) {
        for (int r = 0; r < STYLE_PARTS; ++r) {
            // Channels count from 0 here and from 1 in the text: channel 9 is shown as "(Ch 10)".
            const int channel = MidiCheckPartChannel(m_pInstrument, PART_INDEX_STYLE[r], false);
            if (channel >= 0 && channel <= 15) {
                m_ChannelOfRow[r] = channel;
                m_RowNames[r].Format("%s (Ch %02d)", PART_NAME_STYLE[r], channel + 1);
            } else {
                // A style part whose channel is off has no flag to set.
                m_RowNames[r].Format("%s (Ch Off)", PART_NAME_STYLE[r]);
            }
        }
        return;
    }
    for (int r = 0; r < 16; ++r) {
        m_ChannelOfRow[r] = r;
        m_RowNames[r].Format("Channel %02d", r + 1);
    }
}

void CDialogLocalMIDI::BuildDialog()
{
    SetWindowText("MIDI Local Control");
    auto* layout = new QVBoxLayout(this);
    m_pGroup = AddControl<CComboBox>(IDC_LOCAL_GROUP);
    m_pGroup->AddString("Send Local On/Off for Song Parts (all MIDI Channels)");
    m_pGroup->SetItemData(0, 1);
    m_pGroup->AddString("Send Local On/Off for Style Parts (Style Channels)");
    m_pGroup->SetItemData(1, 2);
    layout->addWidget(m_pGroup);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 16; ++r) {
        // Each row's pair of radio buttons is a group of its own.
        auto* row = new QWidget(this);
        auto* pair = new QHBoxLayout(row);
        pair->setContentsMargins(0, 0, 0, 0);
        auto* off = new QRadioButton(row);
        auto* on = new QRadioButton(row);
        SetControlId(off, IDC_LOCAL_OFF[r]);
        SetControlId(on, IDC_LOCAL_ON[r]);
        SetWidgetText(off, "Local Off");
        SetWidgetText(on, "Local On");
        pair->addWidget(off);
        pair->addWidget(on);
        // Two blocks of eight rows stand side by side: r = 10 lands in grid row 2, with the
        // caption in column 2 and the buttons in column 3.
        grid->addWidget(AddControl<QLabel>(IDC_LOCAL_CAPTION[r], ""), r % 8, (r / 8) * 2);
        grid->addWidget(row, r % 8, (r / 8) * 2 + 1);
    }
    layout->addLayout(grid);
    auto* all = new QHBoxLayout;
    all->addWidget(AddButton(IDC_LOCAL_ALL_OFF, "All Off"));
    all->addWidget(AddButton(IDC_LOCAL_ALL_ON, "All On"));
    all->addStretch(1);
    all->addWidget(AddButton(IDOK, "OK", true));
    all->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(all);
    // Connected after the entries are added, so that adding them cannot run OnGroupChanged, which
    // would replace the instrument's flags with Local On.
    QObject::connect(m_pGroup, &QComboBox::currentIndexChanged, this, [this](int) { OnGroupChanged(); });
}

BOOL CDialogLocalMIDI::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowRows();
    return TRUE;
}

void CDialogLocalMIDI::ShowRows()
{
    for (int r = 0; r < 16; ++r) {
        const bool shown = m_PartGroup == 1 || r < STYLE_PARTS;
        const bool usable = m_ChannelOfRow[r] >= 0;
        SetDlgItemText(IDC_LOCAL_CAPTION[r], m_RowNames[r]);
        for (int id : {IDC_LOCAL_CAPTION[r], IDC_LOCAL_OFF[r], IDC_LOCAL_ON[r]})
            if (QWidget* control = GetDlgItem(id)) {
                control->setVisible(shown);
                // The caption stays enabled even for a style part without a channel, so that its
                // "Ch Off" text is not greyed.
                control->setEnabled(usable || id == IDC_LOCAL_CAPTION[r]);
            }
    }
}

void CDialogLocalMIDI::DoDataExchange(CDataExchange* dx)
{
    if (!dx->m_bSaveAndValidate) {
        const bool filled = m_pGroup && m_pGroup->GetCurSel() >= 0;
        if (!filled && m_pGroup) {
            // Selecting the group from code must not count as a change by the user, or
            // OnGroupChanged would discard the flags just read.
            QSignalBlocker block(m_pGroup);
            m_pGroup->SetCurSel(m_PartGroup == 2 ? 1 : 0);
        }
    } else if (m_pGroup && m_pGroup->GetCurSel() >= 0) {
        m_PartGroup = static_cast<int>(m_pGroup->GetItemData(m_pGroup->GetCurSel()));
    }
    for (int r = 0; r < 16; ++r) {
        // m_Local is indexed by channel, not by row: a style part in row 0 on channel 9 uses
        // m_Local[9]. Channels without a row keep their value.
        const int channel = m_ChannelOfRow[r];
        if (channel < 0)
            continue;
        int on = m_Local[channel] ? 1 : 0;
        int off = on ? 0 : 1;
        if (!dx->m_bSaveAndValidate) {
            CheckDlgButton(IDC_LOCAL_ON[r], on ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(IDC_LOCAL_OFF[r], off ? BST_CHECKED : BST_UNCHECKED);
        } else {
            m_Local[channel] = IsDlgButtonChecked(IDC_LOCAL_ON[r]) == BST_CHECKED ? 1 : 0;
        }
    }
}

// Changes the buttons alone; m_Local follows at the next saving exchange. Rows without a channel
// are skipped.
void CDialogLocalMIDI::SetAllRows(bool on)
{
    for (int r = 0; r < 16; ++r) {
        if (m_ChannelOfRow[r] < 0)
            continue;
        CheckDlgButton(on ? IDC_LOCAL_ON[r] : IDC_LOCAL_OFF[r], BST_CHECKED);
        CheckDlgButton(on ? IDC_LOCAL_OFF[r] : IDC_LOCAL_ON[r], BST_UNCHECKED);
    }
}

void CDialogLocalMIDI::OnAllOff()
{
    SetAllRows(false);
}

void CDialogLocalMIDI::OnAllOn()
{
    SetAllRows(true);
}

void CDialogLocalMIDI::OnGroupChanged()
{
    if (!m_pGroup || m_pGroup->GetCurSel() < 0)
        return;
    // The order matters: the group selects the map, and SetAllRows and ShowRows both read the map.
    // Going back to the song parts also gives Local On everywhere, not the flags first read from
    // the instrument.
    m_PartGroup = static_cast<int>(m_pGroup->GetItemData(m_pGroup->GetCurSel()));
    BuildChannelMap();
    // Every row starts as Local On in the new group.
    for (int& flag : m_Local)
        flag = 1;
    SetAllRows(true);
    ShowRows();
}
