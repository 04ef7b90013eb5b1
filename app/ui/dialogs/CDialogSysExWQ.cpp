/*
 * Composes SysEx messages from typed address and data bytes, has them sent as a job on the message
 * thread and lists the messages recorded by the job. Message type and address mode live in the job
 * record, the typed texts in this dialog's members. StartSysExTransmission checks the fields,
 * copies them to the record, arms the control and posts the job. Reports come back through
 * OnJobProgress, which switches the buttons and has UpdateMonitorList copy new entries under the
 * record's lock. Closing destroys the window but keeps the object and its texts.
 */
#include "app/ui/dialogs/CDialogSysExWQ.h"

#include <cstdlib>
#include <mutex>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/SysExJob.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CProgressCtrl.h"

namespace {

// Status, ID and the twelve numbered columns; UpdateMonitorList cuts longer messages at this
// width.
constexpr int kMonitorColumns = 14;
constexpr COLORREF kGsColour = RGB(255, 0, 0);
constexpr COLORREF kWqColour = RGB(0, 0, 255);

// The fixed leading bytes of a type, and what row 0 shows for the types that do not use it.
const char* FixedBytes(int type)
{
    // A type other than the two GS ones falls through to the WQ header.
    switch (type) {
    case SYSEX_TYPE_GS_DT1:
        return "F0 41 10 42";
    case SYSEX_TYPE_GS_LONG_ADDRESS:
        return "F0 41 10 42 11 00";
    default:
        return "F0 41 10 00 00 54 12";
    }
}

const char* RowZeroFixed(int type)
{
    // Follows the fixed bytes on screen, so a GS DT1 line reads F0 41 10 42, then 12, then the
    // four bytes the user can type.
    return type == SYSEX_TYPE_GS_DT1 ? "12" : "00";
}

} // namespace

CDialogSysExWQ::CDialogSysExWQ(CInstrumentApplication* app)
    : CDialog(IDD_SYSEX_COMPOSER), m_pApp(app ? app : GetInstrumentApplication())
{
}

// Null without an application; the methods that use the record test for this before they touch it.
SYSEX_JOB_TYPE* CDialogSysExWQ::Job() const
{
    return m_pApp ? m_pApp->GetSysExJob() : nullptr;
}

SYSEX_JOB_CONTROL* CDialogSysExWQ::Control() const
{
    return m_pApp ? m_pApp->GetSysExJobControl() : nullptr;
}

BOOL CDialogSysExWQ::CreateModeless()
{
    return Create(IDD_SYSEX_COMPOSER);
}

void CDialogSysExWQ::BuildDialog()
{
    SetWindowText("Syss Ex Messages");
    // Until OnInitDialog sets the flag, UpdateAddressFields returns at once, so an exchange during
    // creation does not rearrange the controls.
    m_ControlsReady = false;
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QHBoxLayout;
    auto* types = AddControl<QGroupBox>(0, "Type of DT1 Message");
    auto* typesLayout = new QVBoxLayout(types);
    typesLayout->addWidget(AddControl<QRadioButton>(IDC_SYSEX_TYPE_GS, "GS SysEx DT1 Message"));
    typesLayout->addWidget(AddControl<QRadioButton>(IDC_SYSEX_TYPE_WQ, "WQ SysEx DT1 Message"));
    typesLayout->addWidget(AddControl<QRadioButton>(IDC_SYSEX_TYPE_GS_LONG, "GS SysEx DT1 with 4 Byte Address "));
    choices->addWidget(types);
    auto* modes = AddControl<QGroupBox>(0, "Adress Mode");
    auto* modesLayout = new QVBoxLayout(modes);
    modesLayout->addWidget(AddControl<QRadioButton>(IDC_SYSEX_SINGLE, "Single Address"));
    modesLayout->addWidget(AddControl<QRadioButton>(IDC_SYSEX_SCAN, "Scan/Loop multiple Addresses"));
    modesLayout->addStretch(1);
    choices->addWidget(modes);
    choices->addStretch(1);
    layout->addLayout(choices);

    auto* grid = new QGridLayout;
    // Both captions lie in grid row 0 and at most one is visible. The GS caption spans columns 3
    // to 6, above the four free bytes, the WQ caption columns 2 to 6, above all five.
    grid->addWidget(AddControl<QLabel>(IDC_SYSEX_CAPTION_ADDRESS_GS, "Address (3 Bytes) and Data"), 0, 3, 1, 4);
    grid->addWidget(AddControl<QLabel>(IDC_SYSEX_CAPTION_ADDRESS_WQ, "Address (4 Bytes) and Data"), 0, 2, 1, 5);
    grid->addWidget(AddControl<QLabel>(IDC_SYSEX_CAPTION_START, "Start Values"), 1, 0);
    grid->addWidget(AddControl<QLabel>(IDC_SYSEX_CAPTION_STOP, "Stop Values"), 2, 0);
    grid->addWidget(AddControl<QLabel>(IDC_SYSEX_CAPTION_INCREMENT, "Inkrement for each Step"), 3, 0);
    auto fixed = [&](int id, int row, int column) {
        auto* edit = AddControl<CEdit>(id);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        grid->addWidget(edit, row, column);
        return edit;
    };
    fixed(IDC_SYSEX_FIXED_START, 1, 1)->setMinimumWidth(150);
    fixed(IDC_SYSEX_FIXED_STOP, 2, 1)->setMinimumWidth(150);
    // Byte r sits in column 2 + r, and start, stop and increment lie in rows 1 to 3. The stop
    // value of byte 3, for example, is at row 2, column 5.
    for (int r = 0; r < 5; ++r) {
        for (int line = 0; line < 3; ++line) {
            const int id = line == 0 ? IDC_SYSEX_START[r] : line == 1 ? IDC_SYSEX_STOP[r] : IDC_SYSEX_INCREMENT[r];
            auto* edit = AddControl<CEdit>(id);
            edit->SetLimitText(3);
            edit->setMaximumWidth(44);
            edit->setAlignment(Qt::AlignCenter);
            grid->addWidget(edit, 1 + line, 2 + r);
        }
    }
    fixed(IDC_SYSEX_TAIL_START, 1, 7)->setMaximumWidth(60);
    fixed(IDC_SYSEX_TAIL_STOP, 2, 7)->setMaximumWidth(60);
    layout->addLayout(grid);

    auto* pause = new QHBoxLayout;
    pause->addWidget(AddControl<QLabel>(IDC_SYSEX_PAUSE_CAPTION, "Break between two messages:"));
    auto* pauseField = AddControl<CEdit>(IDC_SYSEX_PAUSE);
    pauseField->setMaximumWidth(70);
    pause->addWidget(pauseField);
    pause->addWidget(AddControl<QLabel>(IDC_SYSEX_PAUSE_UNIT, "ms"));
    pause->addStretch(1);
    layout->addLayout(pause);

    m_pMonitor = AddControl<CColumnList>(IDC_SYSEX_MONITOR);
    std::vector<COLUMN_LIST_COLUMN> columns = {{"Status", 50, Qt::AlignCenter}, {"ID", 33, Qt::AlignCenter}};
    for (int n = 1; n <= 12; ++n) {
        CString title;
        title.Format("#%2d", n);
        columns.push_back({title, n >= 10 ? 37 : 33, Qt::AlignCenter});
    }
    m_pMonitor->SetColumns(columns);
    // The list displays m_Monitor through this pointer; after a change to the rows it has to be
    // told by Append or Reset.
    m_pMonitor->SetRows(&m_Monitor);
    m_pMonitor->setMinimumSize(540, 220);
    layout->addWidget(m_pMonitor, 1);

    auto* progress = new QHBoxLayout;
    m_pProgress = AddControl<CProgressCtrl>(IDC_SYSEX_PROGRESS);
    m_pProgress->SetRange(0, 100);
    m_pProgress->SetBarColor(RGB(255, 100, 0));
    m_pProgress->SetBkColor(RGB(255, 255, 255));
    progress->addWidget(m_pProgress, 1);
    progress->addWidget(AddControl<QLabel>(IDC_SYSEX_PERCENT, "0%"));
    layout->addLayout(progress);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_SYSEX_SEND, "Send MIDI Message(s)"));
    buttons->addWidget(AddButton(IDC_SYSEX_CANCEL, "Cancel Transmission"));
    buttons->addWidget(AddButton(IDC_SYSEX_CLEAR, "Clear Monitor"));
    buttons->addWidget(AddButton(IDC_SYSEX_EXPORT, "Export Monitor"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close"));
    layout->addLayout(buttons);
}

BOOL CDialogSysExWQ::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before UpdateAddressFields, which would otherwise do nothing.
    m_ControlsReady = true;
    UpdateAddressFields();
    // Rebuilds the list from the record, so that messages recorded while there was no window
    // appear too. Passing m_Percent itself leaves the percentage as it is.
    UpdateMonitorList(false, m_Percent);
    return TRUE;
}

void CDialogSysExWQ::DoDataExchange(CDataExchange* dx)
{
    SYSEX_JOB_TYPE* job = Job();
    if (!job)
        return;
    if (!dx->m_bSaveAndValidate) {
        CheckDlgButton(IDC_SYSEX_TYPE_GS, job->messageType == SYSEX_TYPE_GS_DT1);
        CheckDlgButton(IDC_SYSEX_TYPE_WQ, job->messageType == SYSEX_TYPE_WQ_DT1);
        CheckDlgButton(IDC_SYSEX_TYPE_GS_LONG, job->messageType == SYSEX_TYPE_GS_LONG_ADDRESS);
        CheckDlgButton(IDC_SYSEX_SINGLE, job->addressMode == 0);
        CheckDlgButton(IDC_SYSEX_SCAN, job->addressMode == 1);
    } else {
        // WQ is the fallback when neither GS button is checked.
        job->messageType = IsDlgButtonChecked(IDC_SYSEX_TYPE_GS)        ? SYSEX_TYPE_GS_DT1
                           : IsDlgButtonChecked(IDC_SYSEX_TYPE_GS_LONG) ? SYSEX_TYPE_GS_LONG_ADDRESS
                                                                        : SYSEX_TYPE_WQ_DT1;
        job->addressMode = IsDlgButtonChecked(IDC_SYSEX_SCAN) ? 1 : 0;
    }
    for (int r = 0; r < 5; ++r) {
        // Row 0 of the GS types shows their fixed byte instead of its own values.
        if (!dx->m_bSaveAndValidate || r != 0 || job->messageType == SYSEX_TYPE_WQ_DT1) {
            // Saving row 0 under a GS type would replace the kept WQ texts in m_Start[0] and
            // m_Stop[0] with the displayed 12 or 00.
            DDX_Text(dx, IDC_SYSEX_START[r], m_Start[r]);
            DDX_Text(dx, IDC_SYSEX_STOP[r], m_Stop[r]);
        }
        DDX_Text(dx, IDC_SYSEX_INCREMENT[r], m_Increment[r]);
    }
    DDX_Text(dx, IDC_SYSEX_PAUSE, m_Pause);
    // The loop has just written row 0's own texts, so for a GS type the fixed byte has to be put
    // back over them.
    if (!dx->m_bSaveAndValidate)
        UpdateAddressFields();
}

void CDialogSysExWQ::Show(int id, bool shown)
{
    if (QWidget* control = GetDlgItem(id))
        control->setVisible(shown);
}

void CDialogSysExWQ::UpdateAddressFields()
{
    SYSEX_JOB_TYPE* job = Job();
    if (!job || !m_ControlsReady)
        return;
    // A single address needs only the start line, so the stop line, the increments and the pause
    // appear only for a scan.
    const bool scan = job->addressMode == 1;
    const int type = job->messageType;
    for (int id : {IDC_SYSEX_CAPTION_START, IDC_SYSEX_CAPTION_STOP, IDC_SYSEX_CAPTION_INCREMENT, IDC_SYSEX_FIXED_STOP,
                   IDC_SYSEX_TAIL_STOP, IDC_SYSEX_PAUSE, IDC_SYSEX_PAUSE_CAPTION, IDC_SYSEX_PAUSE_UNIT})
        Show(id, scan);
    for (int r = 0; r < 5; ++r) {
        Show(IDC_SYSEX_STOP[r], scan);
        // Under the GS types row 0 is a fixed byte, so there is nothing to step.
        Show(IDC_SYSEX_INCREMENT[r], scan && (r > 0 || type == SYSEX_TYPE_WQ_DT1));
    }
    const bool rowZero = type == SYSEX_TYPE_WQ_DT1;
    for (int id : {IDC_SYSEX_START[0], IDC_SYSEX_STOP[0]}) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(rowZero);
        // Back on the WQ type, row 0 gets the texts kept in the members; otherwise it shows the
        // type's fixed byte.
        if (rowZero)
            SetDlgItemText(id, id == IDC_SYSEX_START[0] ? m_Start[0] : m_Stop[0]);
        else
            SetDlgItemText(id, RowZeroFixed(type));
    }
    SetDlgItemText(IDC_SYSEX_FIXED_START, FixedBytes(type));
    SetDlgItemText(IDC_SYSEX_FIXED_STOP, FixedBytes(type));
    SetDlgItemText(IDC_SYSEX_TAIL_START, "CS  F7");
    SetDlgItemText(IDC_SYSEX_TAIL_STOP, "CS  F7");
    Show(IDC_SYSEX_CAPTION_ADDRESS_GS, type == SYSEX_TYPE_GS_DT1);
    Show(IDC_SYSEX_CAPTION_ADDRESS_WQ, type == SYSEX_TYPE_WQ_DT1);
    ShowProgress();
}

void CDialogSysExWQ::ShowProgress()
{
    if (!GetSafeHwnd())
        return;
    // The two groups of controls exclude each other: send, clear and export while idle, cancel and
    // the progress display while a job runs.
    const bool running = m_Running != 0;
    for (int id : {IDC_SYSEX_SEND, IDC_SYSEX_CLEAR, IDC_SYSEX_EXPORT})
        Show(id, !running);
    for (int id : {IDC_SYSEX_CANCEL, IDC_SYSEX_PROGRESS, IDC_SYSEX_PERCENT})
        Show(id, running);
    if (m_pProgress)
        m_pProgress->SetPos(m_Percent);
    CString percent;
    percent.Format("%d%%", m_Percent);
    SetDlgItemText(IDC_SYSEX_PERCENT, percent);
}

void CDialogSysExWQ::OnJobProgress(int code, int percent)
{
    switch (code) {
    case JOB_PROGRESS_PERCENT:
        UpdateMonitorList(true, percent);
        // Set here as well as on the start report, so that a percentage alone is enough to bring
        // up the progress controls.
        m_Running = 1;
        ShowProgress();
        break;
    case JOB_PROGRESS_STARTED:
        m_Running = 1;
        ShowProgress();
        break;
    case JOB_PROGRESS_ENDED:
        // Cleared before the list update, which calls ShowProgress itself when the percentage has
        // changed and would show the running state once more.
        m_Running = 0;
        UpdateMonitorList(true, percent);
        ShowProgress();
        break;
    // Both codes rebuild the list from the start and leave m_Running as it is.
    case JOB_PROGRESS_CLEARED:
    case 0:
        UpdateMonitorList(false, percent);
        break;
    default:
        break;
    }
}

void CDialogSysExWQ::UpdateMonitorList(bool append, int percent)
{
    // Done before the tests below, so the percentage is kept even when there is no record or no
    // list to fill.
    if (percent != m_Percent) {
        m_Percent = percent;
        ShowProgress();
    }
    SYSEX_JOB_TYPE* job = Job();
    if (!job || !GetSafeHwnd() || !m_pMonitor)
        return;
    // Held until the function returns, so that the counters and the entries copied below belong
    // together for everyone who takes this lock.
    std::lock_guard<std::mutex> lock(job->lock);
    if (!append) {
        m_Monitor.Clear();
        // Index of the first entry that has no row yet; 0 makes the loop copy the whole record.
        job->nextToShow = 0;
    }
    // With 12 rows shown and a record that now holds 3 entries, nextToShow is 12 and greater than
    // 3, so the list is rebuilt. A row count that differs from nextToShow leads to the same.
    if (job->nextToShow > job->entryCount || m_Monitor.RowCount() != job->nextToShow) {
        // The list and the record went apart (the record was emptied): all again.
        m_Monitor.Clear();
        job->nextToShow = 0;
        // The old rows are gone, so the list needs a Reset at the end and not an Append.
        append = false;
    }
    for (int i = job->nextToShow; i < job->entryCount; ++i) {
        const SYSEX_JOB_ENTRY& entry = job->entries[i];
        std::vector<CString> cells;
        for (int b = 0; b < entry.length && static_cast<int>(cells.size()) < kMonitorColumns; ++b) {
            CString cell;
            cell.Format("%02X", entry.bytes[b]);
            cells.push_back(cell);
            // F7 ends a SysEx message, and its cell has already been added. The first two bytes
            // fill the Status and ID columns and therefore do not end the row.
            if (b >= 2 && entry.bytes[b] == 0xF7)
                break;
        }
        const int row = m_Monitor.AddRow(std::move(cells), static_cast<DWORD_PTR>(i));
        // Byte 3 tells the families apart: F0 41 10 42 has 42 there and turns red, F0 41 10 00
        // turns blue. Entries of three bytes or fewer are blue too.
        m_Monitor.SetRowColour(row, entry.length > 3 && entry.bytes[3] == 0x42 ? kGsColour : kWqColour);
    }
    job->nextToShow = job->entryCount;
    if (append)
        m_pMonitor->Append();
    else
        m_pMonitor->Reset();
    // Keeps the newest message in view.
    if (m_pMonitor->GetItemCount() > 0)
        m_pMonitor->EnsureVisible(m_pMonitor->GetItemCount() - 1);
}

void CDialogSysExWQ::StartSysExTransmission()
{
    SYSEX_JOB_TYPE* job = Job();
    // The exchange brings the fields into the members and the type and mode into the record; if it
    // fails, nothing is sent.
    if (!job || !UpdateData(TRUE))
        return;
    const int type = job->messageType;
    // For the GS types row 0 is not parsed and goes into the record with these values: start 0,
    // stop 0, increment 1.
    BYTE start[5] = {0, 0, 0, 0, 0}, stop[5] = {0, 0, 0, 0, 0}, increment[5] = {1, 1, 1, 1, 1};
    // Skipping row 0 for the GS types also keeps a wrong text left there from the WQ type from
    // blocking the send.
    for (int r = type == SYSEX_TYPE_WQ_DT1 ? 0 : 1; r < 5; ++r) {
        if (!SysExJobParseField(m_Start[r], &start[r]) || !SysExJobParseField(m_Stop[r], &stop[r]) ||
            !SysExJobParseField(m_Increment[r], &increment[r])) {
            if (m_pApp)
                m_pApp->ShowMessageBox("Start, stop and increment values must be hexadecimal numbers (00 to 7F).\n"
                                       "Please correct accordingly!",
                                       MB_OK | MB_ICONERROR);
            return;
        }
    }
    // Copied only when every field has parsed, so a wrong entry leaves the record's earlier start,
    // stop and increment values in place.
    for (int r = 0; r < 5; ++r) {
        job->start[r] = start[r];
        job->stop[r] = stop[r];
        job->increment[r] = increment[r];
    }
    SYSEX_JOB_CONTROL* control = Control();
    if (control) {
        // Text without a leading number counts as 0 and a negative pause is raised to 0: "20"
        // gives 20, "abc" and "-5" give 0.
        control->pauseMs.store(std::max(std::atoi(m_Pause.GetString()), 0));
        // Armed before the post, because the job can begin as soon as the message is queued.
        SysExJobArm(control);
    }
    // Running only once the job is on its way.
    if (m_pApp && m_pApp->PostToMessageThread(TM_MSG_RUN_JOB, SYSEX_JOB_SEND, 0)) {
        m_Running = 1;
        m_Percent = 0;
    }
    // Also runs after a failed post; m_Running is then unchanged, so the send button stays
    // visible.
    ShowProgress();
}

BOOL CDialogSysExWQ::OnCommand(UINT id)
{
    SYSEX_JOB_TYPE* job = Job();
    switch (static_cast<int>(id)) {
    case IDC_SYSEX_TYPE_GS:
    case IDC_SYSEX_TYPE_WQ:
    case IDC_SYSEX_TYPE_GS_LONG:
        if (job) {
            // Row 0's own values are kept while a GS type shows its fixed byte there.
            if (job->messageType == SYSEX_TYPE_WQ_DT1) {
                // Read straight from the controls and before the type changes, because
                // UpdateAddressFields then overwrites both fields with the fixed byte.
                GetDlgItemText(IDC_SYSEX_START[0], m_Start[0]);
                GetDlgItemText(IDC_SYSEX_STOP[0], m_Stop[0]);
            }
            job->messageType = id == IDC_SYSEX_TYPE_GS        ? SYSEX_TYPE_GS_DT1
                               : id == IDC_SYSEX_TYPE_GS_LONG ? SYSEX_TYPE_GS_LONG_ADDRESS
                                                              : SYSEX_TYPE_WQ_DT1;
        }
        UpdateAddressFields();
        return TRUE;
    case IDC_SYSEX_SINGLE:
    case IDC_SYSEX_SCAN:
        if (job)
            job->addressMode = id == IDC_SYSEX_SCAN ? 1 : 0;
        UpdateAddressFields();
        return TRUE;
    case IDC_SYSEX_SEND:
        StartSysExTransmission();
        return TRUE;
    case IDC_SYSEX_CANCEL:
        // Goes through the shared control and not through a posted message. The buttons change
        // back only when the report of the job's end arrives.
        SysExJobCancel(Control());
        return TRUE;
    case IDC_SYSEX_CLEAR:
        // The list is not touched here; the report that the record was cleared makes
        // UpdateMonitorList empty it.
        if (m_pApp)
            m_pApp->PostToMessageThread(TM_MSG_RUN_JOB, SYSEX_JOB_CLEAR, 0);
        return TRUE;
    case IDC_SYSEX_EXPORT:
        if (m_pApp)
            m_pApp->PostToMessageThread(TM_MSG_RUN_JOB, SYSEX_JOB_EXPORT, 0);
        return TRUE;
    default:
        return CDialog::OnCommand(id);
    }
}

void CDialogSysExWQ::CloseWindow()
{
    // The fields stay for the next opening.
    UpdateData(TRUE);
    // The window is destroyed from the event loop, after the current handler has returned, so the
    // button whose click is being handled does not vanish under it. With this dialog as the
    // timer's context, the call is dropped if the dialog is deleted first.
    QTimer::singleShot(0, this, [this] {
        // Two close requests can queue two calls; the second finds no window and destroys nothing.
        if (GetSafeHwnd())
            DestroyWindow();
        m_ControlsReady = false;
    });
}

void CDialogSysExWQ::OnOK()
{
    CloseWindow();
}

void CDialogSysExWQ::OnCancel()
{
    CloseWindow();
}
