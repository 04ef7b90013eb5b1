/*
 * Collects the channel choice and three output flags for reading a MIDI file. The channel box is
 * created empty in BuildDialog and filled by the first data exchange. Each entry carries its code
 * as item data, and m_Channels is always taken from that code, never from the text. m_Filled tells
 * both the exchange and the change handler whether the entries are ready.
 */
#include "app/ui/dialogs/CDialogFileReaderMIDI.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/ui/CComboBox.h"

CDialogFileReaderMIDI::CDialogFileReaderMIDI(CWnd* parent) : CDialog(IDD_FILE_READER, parent) {}

void CDialogFileReaderMIDI::BuildDialog()
{
    SetWindowText("MIDI File Reader");
    // A newly built box is empty, so the next exchange has to fill it again.
    m_Filled = false;
    auto* layout = new QVBoxLayout(this);
    auto* channels = AddControl<QGroupBox>(0, "MIDI channels to be read from file");
    auto* channelsLayout = new QVBoxLayout(channels);
    m_pChannels = AddControl<CComboBox>(IDC_READER_CHANNELS);
    channelsLayout->addWidget(m_pChannels);
    layout->addWidget(channels);
    auto* outputs = AddControl<QGroupBox>(0, "Outout Files");
    auto* outputsLayout = new QVBoxLayout(outputs);
    outputsLayout->addWidget(AddControl<QCheckBox>(IDC_READER_HEX_CSV, "*.csv File (Hexadecimal coding)"));
    outputsLayout->addWidget(AddControl<QCheckBox>(IDC_READER_DECIMAL_CSV, "*.csv File (Decimal coding)"));
    outputsLayout->addWidget(AddControl<QCheckBox>(IDC_READER_MESSAGES, "*.mmf File (MIDI Messages File)"));
    layout->addWidget(outputs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    // Qt also sends this signal while entries are added, before their codes are set, and with
    // index -1 when the box is emptied. Both cases are ignored.
    QObject::connect(m_pChannels, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_Filled && index >= 0)
            m_Channels = static_cast<int>(m_pChannels->GetItemData(index));
    });
}

// The box is filled once, so later exchanges keep the user's selection. Filling resets m_Channels
// to 0, so a channel choice preset by the caller does not survive opening; the three flags do.
void CDialogFileReaderMIDI::DoDataExchange(CDataExchange* dx)
{
    if (!m_Filled && m_pChannels) {
        m_pChannels->ResetContent();
        m_pChannels->AddString("Read all MIDI messages on all channels");
        // Codes 0 and 1 go to fixed positions, which relies on the box keeping the order of
        // adding.
        m_pChannels->SetItemData(0, 0);
        m_pChannels->AddString("Read only master channel");
        m_pChannels->SetItemData(1, 1);
        for (int channel = 1; channel <= 16; ++channel) {
            CString text;
            text.Format("Read messages of MIDI channel %d", channel);
            const int index = m_pChannels->AddString(text);
            // Channel 1 gets code 2 and channel 16 code 17, because 0 and 1 are taken by the
            // entries above.
            m_pChannels->SetItemData(index, static_cast<DWORD_PTR>(channel + 1));
        }
        m_pChannels->SetCurSel(0);
        m_Channels = 0;
        m_Filled = true;
    }
    DDX_Check(dx, IDC_READER_HEX_CSV, m_HexadecimalCsv);
    DDX_Check(dx, IDC_READER_DECIMAL_CSV, m_DecimalCsv);
    DDX_Check(dx, IDC_READER_MESSAGES, m_MessageFiles);
    // With nothing selected, m_Channels keeps its last value.
    if (dx->m_bSaveAndValidate && m_pChannels && m_pChannels->GetCurSel() >= 0)
        m_Channels = static_cast<int>(m_pChannels->GetItemData(m_pChannels->GetCurSel()));
}
