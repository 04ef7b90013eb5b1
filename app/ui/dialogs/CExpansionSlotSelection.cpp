/*
 * Works out, for each expansion slot of the sound module, which board it holds and how many parts
 * depend on it, and lets the user pick one. The constructor calls Prepare, which builds the slot
 * texts and the preselection from SoundModuleData and the instrument, so SlotText and
 * SlotDescription work before a window exists. BuildDialog creates the slot controls without
 * texts; DoDataExchange fills them when loading and reads the checked button into m_Slot when
 * saving.
 */
#include "app/ui/dialogs/CExpansionSlotSelection.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/ui/dialogs/DeviceDialogIds.h"

namespace {

// Null for a row outside the bank table. Prepare shows such a slot as "---", so an empty slot
// needs no check of its own.
const SOUND_BANK_TYPE* Board(int row)
{
    return row >= 0 && row < SOUND_BANK_COUNT ? &SOUND_BANK[row] : nullptr;
}

} // namespace

CExpansionSlotSelection::CExpansionSlotSelection(CInstrument* module, int board, CWnd* parent)
    : CDialog(IDD_EXPANSION_SLOT, parent), m_pModule(module), m_Board(board)
{
    Prepare();
}

CString CExpansionSlotSelection::SlotText(int slot) const
{
    return slot >= 0 && slot < SOUND_MODULE_SLOTS ? m_Texts[slot] : CString();
}

CString CExpansionSlotSelection::SlotDescription(int slot) const
{
    return slot >= 0 && slot < SOUND_MODULE_SLOTS ? m_Descriptions[slot] : CString();
}

void CExpansionSlotSelection::Prepare()
{
    // -1 means that no unused slot has been found yet; the loop only sets m_Slot while it is
    // negative, so the first match wins.
    m_Slot = -1;
    const SOUND_MODULE_DATA& data = SoundModuleData();
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot) {
        const int row = data.Slots[slot];
        const SOUND_BANK_TYPE* board = Board(row);
        const char* name = board ? board->ShortName : "---";
        int count = 0;
        if (board) {
            int first = 0;
            // Without an instrument the count is 0, and every board reads as unassigned. The count
            // includes the part returned in first: a count of 3 with first 2 gives "Part 2 and 2
            // further parts".
            count = m_pModule ? m_pModule->CountPartsOnBoard(row, &first) : 0;
            if (count == 0)
                m_Descriptions[slot].Format("Sounds of \"%s\" currently not assigned to any part", name);
            else if (count == 1)
                m_Descriptions[slot].Format("Part %d is using the board %s", first, name);
            else
                m_Descriptions[slot].Format("Part %d and %d further parts are using the board %s", first, count - 1,
                                            name);
        } else {
            m_Descriptions[slot] = "      ";
        }
        m_Texts[slot].Format("Expansion Slot %c: \"%s\"", 'A' + slot, name);
        // An empty slot also has count 0, so it ranks equally with a slot whose board no part
        // uses. With slot 0 in use, slot 1 holding an unused board and slot 2 empty, slot 1 is
        // preselected.
        if (count == 0 && m_Slot < 0)
            m_Slot = slot;
    }
    if (m_Slot < 0)
        m_Slot = 0;
}

void CExpansionSlotSelection::BuildDialog()
{
    SetWindowText("Expansion Slot");
    auto* layout = new QVBoxLayout(this);
    const SOUND_BANK_TYPE* board = Board(m_Board);
    CString caption;
    caption.Format("Select Slot for Board \"%s\"", board ? board->LongName : "");
    auto* frame = AddControl<QGroupBox>(IDC_SLOT_CAPTION, caption);
    auto* grid = new QGridLayout(frame);
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot) {
        auto* radio = AddControl<QRadioButton>(IDC_SLOT_RADIO[slot], "");
        radio->setMinimumWidth(220);
        // Adding the buttons to the frame's grid gives them the same parent, and Qt keeps radio
        // buttons with one parent mutually exclusive.
        grid->addWidget(radio, slot, 0);
        auto* text = AddControl<QLabel>(IDC_SLOT_TEXT[slot]);
        text->setMinimumWidth(380);
        grid->addWidget(text, slot, 1);
    }
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CExpansionSlotSelection::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate) {
        for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot)
            if (IsDlgButtonChecked(IDC_SLOT_RADIO[slot]) == BST_CHECKED)
                m_Slot = slot;
        return;
    }
    for (int slot = 0; slot < SOUND_MODULE_SLOTS; ++slot) {
        SetDlgItemText(IDC_SLOT_RADIO[slot], m_Texts[slot]);
        SetDlgItemText(IDC_SLOT_TEXT[slot], m_Descriptions[slot]);
        CheckDlgButton(IDC_SLOT_RADIO[slot], slot == m_Slot ? BST_CHECKED : BST_UNCHECKED);
    }
}
