/*
 * Offers the ways to go on after a failed MIDI connection and hands the choice back in m_Result,
 * not in the value of DoModal. The texts must be given through SetTexts before the dialog opens,
 * because OnInitDialog copies them into the controls. Choices are stored by Finish, which also
 * closes the dialog.
 */
#include "app/ui/dialogs/CDialogDisconnected.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/dialogs/DeviceDialogIds.h"

BEGIN_MESSAGE_MAP(CDialogDisconnected, CDialog)
    ON_BN_CLICKED(IDC_DISCONNECTED_RECONNECT, OnReconnect)
    ON_BN_CLICKED(IDC_DISCONNECTED_SELECT, OnSelect)
    ON_BN_CLICKED(IDC_DISCONNECTED_DISABLE, OnDisable)
END_MESSAGE_MAP()

CDialogDisconnected::CDialogDisconnected(CWnd* parent) : CDialog(IDD_DISCONNECTED, parent) {}

// A null pointer leaves the stored text as it was, so one text can be replaced alone. OnInitDialog
// shows both without a test: an empty caption also replaces the title set in BuildDialog.
void CDialogDisconnected::SetTexts(const CString* message, const CString* caption)
{
    if (message)
        m_Message = *message;
    if (caption)
        m_Caption = *caption;
}

void CDialogDisconnected::BuildDialog()
{
    SetWindowText("Problem with MIDI Connection");
    auto* layout = new QVBoxLayout(this);
    auto* text = AddControl<QLabel>(IDC_DISCONNECTED_TEXT);
    text->setMinimumHeight(70);
    text->setWordWrap(true);
    layout->addWidget(text);
    struct Row {
        int id;
        const char* button;
        const char* explanation;
    };
    // The order here is the order on screen: each entry becomes a grid row with its button in
    // column 0 and its explanation in column 1.
    const Row rows[] = {
        {IDC_DISCONNECTED_RECONNECT, "Re-connect\nagain",
         "Check the cables and the power supplies of the device(s) and try to connect again "},
        {IDC_DISCONNECTED_LATER, "Connect later",
         "Continue with instrument disconnected and re-connenct later via the menue \"MIDI\""},
        {IDC_DISCONNECTED_SELECT, "Select new\nMIDI device", "Select a new MIDI device for the connection to the instrument"},
        {IDC_DISCONNECTED_DISABLE, "Disable instrument",
         "Disable the instrument (the instrument can be re-enabled later via the menue \"Global Settings\")"},
    };
    auto* grid = new QGridLayout;
    int line = 0;
    for (const Row& row : rows) {
        CButton* button = AddButton(row.id, row.button, row.id == IDC_DISCONNECTED_RECONNECT);
        button->setMinimumSize(130, 44);
        grid->addWidget(button, line, 0);
        auto* explanation = AddControl<QLabel>(0, row.explanation);
        explanation->setWordWrap(true);
        explanation->setMinimumWidth(320);
        grid->addWidget(explanation, line, 1);
        ++line;
    }
    layout->addLayout(grid);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

BOOL CDialogDisconnected::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetDlgItemText(IDC_DISCONNECTED_TEXT, m_Message);
    SetWindowText(m_Caption);
    raise();
    activateWindow();
    return result;
}

// The result is stored before the dialog ends, and the dialog always ends with IDOK. A caller must
// therefore test m_Result: Escape gives IDOK with m_Result 1.
void CDialogDisconnected::Finish(int result)
{
    m_Result = result;
    EndDialog(IDOK);
}

// Leaves out the base class, which would end the dialog with IDCANCEL.
void CDialogDisconnected::OnCancel()
{
    Finish(DISCONNECTED_LATER);
}
