/*
 * Lists for the parts of an arranger whether MIDI data has come in, and reads the list anew on a
 * timer. The arranger is looked up by its id at each use. The first data exchange fills the texts,
 * starts the timer and has the input thread hold notes back; OnDestroy lets them pass again. A
 * restart asks the same thread to reset its counters and waits a limited time for the
 * acknowledgement.
 */
#include "app/ui/dialogs/CDialogSupervisorMIDI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/MidiCheckSteps.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/thread/CEvent.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 500;
// Limits the wait in OnRestart, so that a missing acknowledgement cannot block the dialog for
// good.
constexpr DWORD kRestartBoundMs = 5000;

} // namespace

BEGIN_MESSAGE_MAP(CDialogSupervisorMIDI, CDialog)
    ON_BN_CLICKED(IDC_SUPERVISOR_RESTART, OnRestart)
END_MESSAGE_MAP()

CDialogSupervisorMIDI::CDialogSupervisorMIDI(int part, int, int mode, int instrumentId, BYTE style,
                                             CInstrumentApplication* app, CWnd* parent)
    : CDialog(IDD_SUPERVISOR_MIDI, parent), m_PartFilter(part <= 0 ? -1 : part - 1), m_Mode(mode),
      m_InstrumentId(instrumentId), m_Style(style), m_pApp(app ? app : GetInstrumentApplication())
{
}

CInstrumentQL* CDialogSupervisorMIDI::Arranger() const
{
    // Looked up afresh on each call, so no pointer is kept between two timer ticks. The result can
    // be null.
    return FindArrangerQL(m_pApp, m_InstrumentId);
}

void CDialogSupervisorMIDI::BuildDialog()
{
    SetWindowText("MIDI Supervisor");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AddControl<QLabel>(IDC_SUPERVISOR_CAPTION, "MIDI OUT of Instrument"));
    m_pList = AddControl<CColumnList>(IDC_SUPERVISOR_LIST);
    m_pList->SetColumns({{"", 5}, {"Part/Track Description", 200}, {"MIDI Channel", 100}, {"Status", 200}});
    // The list displays m_Rows through this pointer, so a change to the rows needs a Reset of the
    // list afterwards, as in FillList.
    m_pList->SetRows(&m_Rows);
    m_pList->setMinimumSize(540, 300);
    layout->addWidget(m_pList, 1);
    auto* text = AddControl<QLabel>(IDC_SUPERVISOR_TEXT, "");
    text->setWordWrap(true);
    text->setMaximumWidth(560);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_SUPERVISOR_RESTART, "Re-Start Analysis"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);
}

void CDialogSupervisorMIDI::DoDataExchange(CDataExchange* dx)
{
    (void)dx;
    CInstrumentQL* arranger = Arranger();
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(m_InstrumentId) : nullptr;
    // Without an arranger or its settings record the title and caption from BuildDialog stay.
    if (arranger && record) {
        CString title;
        title.Format("Check MIDI Settings of %s %s", arranger->m_MakerName.GetString(),
                     arranger->m_ModelName.GetString());
        SetWindowText(title);
        CString caption;
        caption.Format("%s%s %s (\"%s\")", m_Mode == 1 ? "MIDI THRU:" : "MIDI OUT:", arranger->m_MakerName.GetString(),
                       arranger->m_ModelName.GetString(), record->m_MidiOutDeviceName.GetString());
        SetDlgItemText(IDC_SUPERVISOR_CAPTION, caption);
    }
    FillList();
    // The exchange can run more than once; the old timer is stopped first so that only one is
    // running.
    if (m_Timer)
        KillTimer(m_Timer);
    m_Timer = SetTimer(kRefreshTimer, kRefreshMs);
    const bool style = m_Style != 0;
    CString text;
    // The style flag chooses both the wording and the number of channels: 8 for a style, 16 for a
    // song.
    text.Format("Select a %s  in the QL and start the %s with the start button on the front panel of the QL (all %d "
                "MIDI channels of the %s should contain MIDI data).\n",
                style ? "Style" : "Song", style ? "Style" : "Song", style ? 8 : 16, style ? "Style" : "Song");
    text.AppendFormat("If all settings in the QL are correct and as the internal MIDI THRU of %s is disabled, the QL "
                      "should not send any audio signal to its audio outputs (i.e. silence, nothing to hear) and all "
                      "parts/tracks listed below should send/receive MIDI messages.\n",
                      "VEXA");
    SetDlgItemText(IDC_SUPERVISOR_TEXT, text);
    // m_Opened is still false in the first exchange, so that one turns the notes off; a later
    // exchange turns them on again.
    PassNotes(m_Opened);
    m_Opened = true;
}

void CDialogSupervisorMIDI::PassNotes(bool on)
{
    CInstrumentQL* arranger = Arranger();
    // Without an arranger or an input thread nothing is posted.
    if (arranger && arranger->GetInputThread())
        arranger->PostToInput(TM_IN_PRIORITY, 2, on ? 1 : 0);
}

void CDialogSupervisorMIDI::FillList()
{
    m_Rows.Clear();
    // The row count before the insertion serves as the row's item data, so the first row carries
    // 0, the second 1.
    for (const CString& row : MidiSupervisorRows(Arranger(), m_PartFilter, m_Style != 0, m_Mode == 1))
        m_Rows.AddTabbedRow(row, static_cast<DWORD_PTR>(m_Rows.RowCount()));
    if (m_pList)
        m_pList->Reset();
}

void CDialogSupervisorMIDI::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer)
        FillList();
}

void CDialogSupervisorMIDI::OnDestroy()
{
    // Closing in any way lets notes pass the internal THRU again.
    if (m_Opened)
        PassNotes(true);
    // Cleared so that a second call posts nothing and a newly opened window starts by holding
    // notes back again.
    m_Opened = false;
    m_Timer = 0;
}

void CDialogSupervisorMIDI::OnRestart()
{
    CInstrumentQL* arranger = Arranger();
    if (!arranger || !m_pApp)
        return;
    CEvent* acknowledged = m_pApp->GetInputAckEvent();
    // Must come before the post: a signal left from an earlier request would end the wait at once,
    // and a reset after the post could wipe out the new one.
    if (acknowledged)
        acknowledged->ResetEvent();
    const bool thru = m_Mode == 1;
    // THRU mode sends the pair 0, 1 and OUT mode 1, 0. If the post fails there is no wait, as no
    // acknowledgement would come.
    if (arranger->PostToInput(TM_IN_RESET_COUNTERS, thru ? 0 : 1, thru ? 1 : 0) && acknowledged)
        WaitForSingleObject(acknowledged, kRestartBoundMs);
}
