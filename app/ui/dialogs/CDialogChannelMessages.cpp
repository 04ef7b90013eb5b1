/*
 * Lets the user tick MIDI channels and sends one controller message to each ticked channel. The
 * ticks live in m_Channels: the constructor sets them, DoDataExchange moves them to and from the
 * check boxes, and OnOK reads them. Select All and Select None touch only the boxes, so OnOK needs
 * its UpdateData call before it looks at the array. m_Sending spans the whole send loop and bars
 * both a second start and a cancel until the dialog ends.
 */
#include "app/ui/dialogs/CDialogChannelMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/UiWait.h"

BEGIN_MESSAGE_MAP(CDialogChannelMessages, CDialog)
    ON_BN_CLICKED(IDC_CHANNEL_ALL, OnSelectAll)
    ON_BN_CLICKED(IDC_CHANNEL_NONE, OnSelectNone)
END_MESSAGE_MAP()

CDialogChannelMessages::CDialogChannelMessages(CInstrument* instrument, int kind, CInstrumentApplication* app,
                                               CWnd* parent)
    : CDialog(IDD_CHANNEL_MESSAGES, parent), m_pInstrument(instrument), m_Kind(kind), m_pApp(app)
{
    for (int& channel : m_Channels)
        channel = 1;
}

void CDialogChannelMessages::BuildDialog()
{
    SetWindowText(m_Kind == 0 ? "Reset All Controllers" : "All Sounds Off");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int c = 0; c < 16; ++c) {
        CString text;
        text.Format("Channel %d", c + 1);
        // The grid fills column by column, eight channels each: c = 9, channel 10, lands in row 1
        // of the second column.
        grid->addWidget(AddControl<QCheckBox>(IDC_CHANNEL_FIRST + c, text), c % 8, c / 8);
    }
    layout->addLayout(grid);
    auto* selection = new QHBoxLayout;
    selection->addWidget(AddButton(IDC_CHANNEL_ALL, "Select All"));
    selection->addWidget(AddButton(IDC_CHANNEL_NONE, "Select None"));
    selection->addStretch(1);
    layout->addLayout(selection);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Send", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogChannelMessages::DoDataExchange(CDataExchange* dx)
{
    for (int c = 0; c < 16; ++c)
        DDX_Check(dx, IDC_CHANNEL_FIRST + c, m_Channels[c]);
}

void CDialogChannelMessages::OnSelectAll()
{
    for (int c = 0; c < 16; ++c)
        CheckDlgButton(IDC_CHANNEL_FIRST + c, BST_CHECKED);
}

void CDialogChannelMessages::OnSelectNone()
{
    for (int c = 0; c < 16; ++c)
        CheckDlgButton(IDC_CHANNEL_FIRST + c, BST_UNCHECKED);
}

void CDialogChannelMessages::OnOK()
{
    // m_Sending is tested first, so that a second call during the loop returns before UpdateData
    // could change m_Channels under it.
    if (m_Sending || !UpdateData(TRUE))
        return;
    m_Sending = true;
    // The buttons rest while the messages go out.
    setEnabled(false);
    if (m_pApp)
        m_pApp->ShowProgressDialog(true);
    for (int c = 0; c < 16; ++c) {
        if (m_pApp)
            m_pApp->UpdateProgressDialog(c, 16);
        if (m_Channels[c] && m_pInstrument) {
            MIDI_MESSAGE message;
            message.Length = 3;
            // Control change status with the channel in the low four bits: c = 9 gives 0xB9,
            // channel 10.
            message.Data[0] = static_cast<BYTE>(0xB0 + c);
            message.Data[1] = static_cast<BYTE>(m_Kind == 0 ? 121 : 120);
            message.Data[2] = 0;
            m_pInstrument->SendMessage(&message, 0, -1, -1, 0);
        }
        // The wait follows unticked channels too, so a run asks for 16 * 50 = 800 ms whatever is
        // ticked.
        UiWait(50);
    }
    if (m_pApp)
        m_pApp->ShowProgressDialog(false);
    setEnabled(true);
    m_Sending = false;
    EndDialog(IDOK);
}

void CDialogChannelMessages::OnCancel()
{
    if (!m_Sending)
        CDialog::OnCancel();
}
