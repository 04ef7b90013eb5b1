/*
 * Lets the user pick a sound mode for the tone, song and style parts and sends all three to the
 * arranger together. A table describes the three groups, and both building and data exchange walk
 * it. The modes are held in m_Modes, indexed by the SOUND_MODE constants; DoDataExchange moves
 * them to and from the radio buttons, and OnOK reads them back before sending.
 */
#include "app/ui/dialogs/CDialogSoundMode.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/arranger/CInstrumentQL.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CEdit.h"

namespace {

// The position in this array is the mode number and also the position of the radio button within
// its group.
const char* const kModeNames[5] = {"Mode 0: Off", "Mode 1: On", "Mode 2: General MIDI", "Mode 3: General MIDI 2",
                                   "Mode 4: GS"};

struct ModeGroup {
    const char* title;
    int mode;      // index in the triple
    int address;   // the display address
    int edit;
    // Must point to at least five ids, as the loops run over all five modes although only the
    // first two are shown.
    const int* radios;
};
// Rows are in screen order. The index into m_Modes comes from the mode field, not from the row
// number.
const ModeGroup kModeGroups[3] = {
    {"Tone Parts", SOUND_MODE_TONE, 0x0C, IDC_SOUND_MODE_ADDRESS_TONE, IDC_SOUND_MODE_TONE},
    {"Song Parts", SOUND_MODE_SONG, 0x00, IDC_SOUND_MODE_ADDRESS_SONG, IDC_SOUND_MODE_SONG},
    {"Style Parts", SOUND_MODE_STYLE, 0x18, IDC_SOUND_MODE_ADDRESS_STYLE, IDC_SOUND_MODE_STYLE},
};

} // namespace

CDialogSoundMode::CDialogSoundMode(CInstrumentQL* arranger, const int modes[3], CInstrumentApplication* app,
                                   CWnd* parent)
    : CDialog(IDD_SOUND_MODE, parent), m_pArranger(arranger), m_pApp(app)
{
    // A null pointer skips the copy. The 3 in the parameter is not enforced by the language, so
    // the caller must really pass three values.
    for (int i = 0; i < 3 && modes; ++i)
        m_Modes[i] = modes[i];
}

void CDialogSoundMode::BuildDialog()
{
    SetWindowText("Sound Mode");
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    for (const ModeGroup& group : kModeGroups) {
        auto* box = AddControl<QGroupBox>(0, group.title);
        auto* inside = new QGridLayout(box);
        inside->addWidget(new QLabel(QStringLiteral("Address (Hex)"), box), 0, 0);
        inside->addWidget(AddControl<CEdit>(group.edit, ""), 1, 0);
        inside->addWidget(new QLabel(QStringLiteral("Sound Mode"), box), 2, 0);
        // One radio group per box: the buttons of a box are exclusive among themselves.
        for (int m = 0; m < 5; ++m)
            inside->addWidget(AddControl<QRadioButton>(group.radios[m], kModeNames[m]), 3 + m, 0);
        groups->addWidget(box);
    }
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Send", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so it cannot be resized by hand and takes no room
    // for the hidden radio buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogSoundMode::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (const ModeGroup& group : kModeGroups) {
        if (dx->m_bSaveAndValidate) {
            // The checked button's position is the mode; none checked keeps the stored mode.
            for (int m = 0; m < 5; ++m) {
                auto* button = GetDlgItemAs<QAbstractButton>(group.radios[m]);
                if (button && button->isChecked())
                    m_Modes[group.mode] = m;
            }
            continue;
        }
        CString address;
        // Hexadecimal without prefix or padding: 0x0C shows as "C" and 0x18 as "18".
        address.Format("%X", group.address);
        SetDlgItemText(group.edit, address);
        if (QWidget* edit = GetDlgItem(group.edit))
            edit->setEnabled(false);
        for (int m = 0; m < 5; ++m) {
            auto* button = GetDlgItemAs<QAbstractButton>(group.radios[m]);
            if (!button)
                continue;
            // Without exclusivity for a moment, so that no button is checked for a hidden mode.
            button->setAutoExclusive(false);
            // A stored mode of 2 or more checks no button. With mode 3 and no click, the reading
            // branch finds nothing checked and 3 is what gets sent.
            button->setChecked(m == m_Modes[group.mode] && m < 2);
            button->setAutoExclusive(true);
            button->setVisible(m < 2);
        }
    }
}

void CDialogSoundMode::OnOK()
{
    // Brings the clicked buttons into m_Modes; sending before this would transmit the old modes.
    if (!UpdateData(TRUE))
        return;
    // The call takes tone, style, song, which is not the screen order. Without an arranger nothing
    // is sent, yet the dialog still ends with IDOK.
    if (m_pArranger)
        m_pArranger->SendSoundMode(m_Modes[SOUND_MODE_TONE], m_Modes[SOUND_MODE_STYLE], m_Modes[SOUND_MODE_SONG], m_pApp);
    EndDialog(IDOK);
}
