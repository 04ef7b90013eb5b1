/*
 * Lets the user choose which parts of the configuration are sent, by turning a 32-bit mask into
 * check boxes and back. The table kBoxes drives everything: BuildDialog creates one check box per
 * entry in the group box the entry names, and DoDataExchange uses the entry's bits in both
 * directions. RunTransferSettingsDialog wraps one run of the dialog and passes the mask back only
 * on OK.
 */
#include "app/ui/dialogs/CDialogTransferSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <map>
#include <string>

#include "app/ui/dialogs/ArrangerDialogIds.h"

// Each group text must match a title given to group() in BuildDialog character for character,
// spelling included, or the lookup there yields a null layout. No two entries share a bit. Bits
// that belong to no entry, 0x3000E020 together, pass through the dialog unchanged.
const CDialogTransferSettings::Box CDialogTransferSettings::kBoxes[16] = {
    {IDC_SEND_SETUP, "Tune, Transpose, Volume", "Master Settings", 0x80000000},
    {IDC_SEND_HARMONY, "Settings ", "Harmovia", 0x40000000},
    {IDC_SEND_TONE_SETTINGS, "Tone Settings", "Setings for Tone Parts", 0x1},
    {IDC_SEND_TONE_OUTPUT, "MFX and Output Assignment ", "Setings for Tone Parts", 0x2},
    {IDC_SEND_TONE_MFX, "Settings of MFX 1, 2", "Setings for Tone Parts", 0x4},
    {IDC_SEND_TONE_REVERB_CHORUS, "Settings of Reverb/Chorus", "Setings for Tone Parts", 0x8},
    {IDC_SEND_TONE_EQUALIZERS, "Settings of Equalizers", "Setings for Tone Parts", 0x10},
    {IDC_SEND_SONG_SETTINGS, "Tone Settings", "Settings for Song/Style Parts", 0x100},
    {IDC_SEND_SONG_OUTPUT, "NFX and Output Assignment", "Settings for Song/Style Parts", 0x200},
    {IDC_SEND_SONG_MFX, "Settings of MFX A, B, C", "Settings for Song/Style Parts", 0x400},
    {IDC_SEND_SONG_REVERB_CHORUS, "Settings of Reverb/Chorus", "Settings for Song/Style Parts", 0x800},
    {IDC_SEND_SONG_EQUALIZERS, "Settings of Equalizers", "Settings for Song/Style Parts", 0x1000},
    {IDC_SEND_MASTERING_EQUALIZER, "Settings of Equalizer", "Mastering of Tone Parts", 0x40},
    {IDC_SEND_MASTERING_COMPRESSOR, "Settings of Compressor", "Mastering of Tone Parts", 0x80},
    {IDC_SEND_STYLES, "Settings of Styles", "Arranger and Styles", 0xF000000},
    {IDC_SEND_ARRANGER, "Settings of Arranger", "Arranger and Styles", 0xFF0000},
};

CDialogTransferSettings::CDialogTransferSettings(CWnd* parent) : CDialog(IDD_TRANSFER_SETTINGS, parent)
{
}

void CDialogTransferSettings::BuildDialog()
{
    SetWindowText("Transfer current configuration of VEXA to the instrument");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the settings to be sent to the instrument:"), this));

    // The group boxes in two columns: the parts on the left, the instrument-wide settings right.
    auto* columns = new QGridLayout;
    // Keyed by std::string so that titles are compared by their text and not by the address of the
    // literal.
    std::map<std::string, QVBoxLayout*> groups;
    auto group = [&](const char* title, int row, int column) {
        auto* box = AddControl<QGroupBox>(0, title);
        auto* inside = new QVBoxLayout(box);
        groups[title] = inside;
        columns->addWidget(box, row, column);
    };
    group("Setings for Tone Parts", 0, 0);
    group("Settings for Song/Style Parts", 1, 0);
    group("Master Settings", 0, 1);
    group("Mastering of Tone Parts", 1, 1);
    group("Arranger and Styles", 2, 0);
    group("Harmovia", 2, 1);
    for (const Box& box : kBoxes)
        groups[box.group]->addWidget(AddControl<QCheckBox>(box.id, box.text));
    // Keeps the check boxes at the top of a group that is taller than its contents need.
    for (auto& [title, inside] : groups)
        inside->addStretch(1);
    layout->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogTransferSettings::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate) {
        // A later filling exchange would put back the ticks from m_Mask over what the user has
        // changed. The flag is never reset, so each run needs a new dialog object.
        if (m_FirstExchangeDone)
            return;
        m_FirstExchangeDone = true;
        for (const Box& box : kBoxes) {
            // One set bit is enough for a tick. If only 0x3000000 of the styles' 0xF000000 is set,
            // the box is ticked, and taking it back sets all four bits.
            int ticked = (m_Mask & box.bits) != 0 ? 1 : 0;
            DDX_Check(dx, box.id, ticked);
            // A box that starts unticked is disabled and so cannot be switched on; with
            // kDefaultMask this concerns the bits 0x40000000, 0x2 and 0x10.
            if (QWidget* control = GetDlgItem(box.id))
                control->setEnabled(ticked != 0);
        }
        return;
    }
    for (const Box& box : kBoxes) {
        int ticked = 0;
        DDX_Check(dx, box.id, ticked);
        // Only the entry's own bits change, so the other boxes and the bits without a box are
        // kept.
        if (ticked)
            m_Mask |= box.bits;
        else
            m_Mask &= ~box.bits;
    }
}

// Returns false for a null mask and when the dialog is not closed with OK; *mask is then
// unchanged, because the dialog edits its own copy.
bool RunTransferSettingsDialog(DWORD* mask, CWnd* parent)
{
    if (!mask)
        return false;
    CDialogTransferSettings dialog(parent);
    dialog.m_Mask = *mask;
    if (dialog.DoModal() != IDOK)
        return false;
    *mask = dialog.m_Mask;
    return true;
}
