/*
 * Carries the driver's settings block from a control device into a check box and back.
 * OnInitDialog reads the block into m_Settings, or ends the dialog when no device answers; OnOK
 * sends it out through ApplySettings, and a busy answer leaves the rest to OnTimer, which tries
 * once more. m_bRetryPending holds off OK and Cancel during that pause, and m_bDone keeps FinishOK
 * from ending the dialog a second time. m_Devices needs its paths before the dialog starts;
 * SetDefaultDevices supplies them, the constructor does not.
 */
#include "drvsettings/CDrvPropDlg.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "drvsettings/CDrvPropNoDevDlg.h"
#include "drvsettings/DriverControl.h"
#include "drvsettings/DrvDialogSupport.h"
#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "drvsettings/InstallValues.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// The pause before the second write after a busy answer.
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryDelayMs = 100;

// Shows the string in a warning box with the application title as caption.
void ShowDrvMessage(UINT stringId)
{
    const std::string text = DrvString(stringId).toStdString();
    const std::string caption = DrvString(AFX_IDS_APP_TITLE).toStdString();
    ShowMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION, caption.c_str());
}

}  // namespace

CDrvPropDlg::CDrvPropDlg(CWnd* parent, CDriverControl* control)
    : CDialog(IDD_DRVPROP_DIALOG, parent), m_pControl(control)
{
    SetDefaultSettings(&m_Settings);
}

void CDrvPropDlg::SetDefaultDevices()
{
    for (int n = 1; n <= 4; ++n) {
        // n = 1 gives Index 0 and a link ending in 4402001, n = 4 gives Index 3 and 4402004.
        // Adding n to the character '0' works for a single digit only.
        m_Devices[n - 1].Index = n - 1;
        m_Devices[n - 1].Path = u"\\\\.\\Tqmx440200" + std::u16string(1, static_cast<char16_t>(u'0' + n));
    }
}

QString CDrvPropDlg::MakeTitle()
{
    std::u16string title;
    if (!LoadDrvString(IDS_TITLE, &title))
        return QString();
    return QString::fromStdU16String(ReplaceAll(std::move(title), u"__MODEL__", kDrvModelName));
}

BOOL CDrvPropDlg::SetCaption(CWnd* dialog, int controlId, UINT stringId)
{
    QWidget* control = dialog ? dialog->GetDlgItem(controlId) : nullptr;
    QString text = DrvString(stringId);
    // A null text means there is no such string; the control then keeps the text it was built
    // with.
    if (!control || text.isNull())
        return FALSE;
    return SetControlText(control, text) ? TRUE : FALSE;
}

CDriverControl& CDrvPropDlg::Control()
{
    return m_pControl ? *m_pControl : GetDriverControl();
}

// The English captions given here are what the user sees if a string cannot be loaded, as
// SetCaption then changes nothing.
void CDrvPropDlg::BuildDialog()
{
    SetDrvDialogFrame(this);
    setWindowIcon(DrvPropIcon());
    // Centred from top to bottom: the group with the check box, the readme button, the version and
    // notice lines, then OK and Cancel side by side.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(DluX(this, 12), DluY(this, 6), DluX(this, 12), DluY(this, 6));
    layout->setSpacing(DluY(this, 4));

    auto* group = AddControl<QGroupBox>(IDC_MIDI_IN_GROUP, "MIDI IN Setting");
    group->setMinimumWidth(DluX(this, 150));
    auto* inside = new QVBoxLayout(group);
    inside->setContentsMargins(DluX(this, 12), DluY(this, 4), DluX(this, 12), DluY(this, 4));
    inside->addWidget(AddControl<QCheckBox>(IDC_LIGHT_LOAD, "Light Load"));
    layout->addWidget(group, 0, Qt::AlignHCenter);

    CButton* readme = AddButton(IDC_SHOW_README, "Show \"README\"");
    readme->setMinimumWidth(DluX(this, 90));
    layout->addWidget(readme, 0, Qt::AlignHCenter);

    auto* version = AddControl<CStatic>(IDC_VERSION, "__MODEL__ Driver Ver.x.x.x");
    version->setAlignment(Qt::AlignHCenter);
    version->setMinimumWidth(DluX(this, 174));
    layout->addWidget(version);
    auto* notice = AddControl<CStatic>(IDC_NOTICE);
    notice->setAlignment(Qt::AlignHCenter);
    layout->addWidget(notice);

    layout->addSpacing(DluY(this, 4));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CButton* ok = AddButton(IDOK, "OK", true);
    ok->setMinimumWidth(DluX(this, 60));
    buttons->addWidget(ok);
    buttons->addSpacing(DluX(this, 30));
    CButton* cancel = AddButton(IDCANCEL, "Cancel");
    cancel->setMinimumWidth(DluX(this, 60));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// UpdateData runs this in both directions: FALSE moves m_bLightLoad to the check box, TRUE reads
// it back. DDX_Control binds m_btnReadme to its button, which has to happen before OnInitDialog
// enables or disables it.
void CDrvPropDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHOW_README, m_btnReadme);
    DDX_Check(dx, IDC_LIGHT_LOAD, m_bLightLoad);
}

BOOL CDrvPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_bDone = false;
    m_bRetryPending = false;

    int present = 0;
    for (const DRIVER_DEVICE& device : m_Devices)
        present += IsPresent(device) ? 1 : 0;
    if (present == 0) {
        EndWithNoDevice();
        return TRUE;
    }

    // The block starts out with defaults because SendSettingsRequest overwrites only the bytes
    // that came back; after a short reply the remaining fields still hold defaults.
    DRIVER_SETTINGS_IO io{};
    SetDefaultSettings(&io.Block);
    io.Status = 0;
    bool read = GetSettings(&io);
    m_Settings = io.Block;
    // A request that succeeded but left Status at 0 counts as no answer, just like a failed one.
    if (!read || io.Status == 0) {
        EndWithNoDevice();
        return TRUE;
    }

    setWindowTitle(MakeTitle());
    ShowVersion();
    ShowNotice();
    SetCaption(this, IDC_MIDI_IN_GROUP, IDS_MIDI_IN_SETTING);
    SetCaption(this, IDC_LIGHT_LOAD, IDS_LIGHT_LOAD);
    SetCaption(this, IDC_SHOW_README, IDS_SHOW_README);
    SetCaption(this, IDOK, IDS_OK);
    SetCaption(this, IDCANCEL, IDS_CANCEL);
    SettingsToControls();
    m_btnReadme.EnableWindow(ReadmeExists() ? TRUE : FALSE);
    return TRUE;
}

BOOL CDrvPropDlg::OnCommand(UINT id)
{
    if (id == static_cast<UINT>(IDC_SHOW_README)) {
        OnShowReadme();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CDrvPropDlg::OnShowReadme()
{
    ShowReadme();
}

// DoModal returns once the user has closed the message, and only then does this dialog end.
// m_bDone is set so that a caller still on the stack, OnOK or OnTimer, goes on to a FinishOK that
// does nothing.
void CDrvPropDlg::EndWithNoDevice()
{
    CDrvPropNoDevDlg noDevice;
    noDevice.DoModal();
    m_bDone = true;
    EndDialog(IDCANCEL);
}

bool CDrvPropDlg::IsPresent(const DRIVER_DEVICE& device)
{
    return Control().Open(device.Path) != nullptr;
}

// Two results are checked: the request must get through, and the status in the reply must be a
// success. On failure io is left untouched, so the caller can go on to the next device with the
// same buffer.
bool CDrvPropDlg::SendSettingsRequest(const DRIVER_DEVICE& device, uint32_t code, DRIVER_SETTINGS_IO* io)
{
    std::unique_ptr<CDriverDevice> open = Control().Open(device.Path);
    if (!open)
        return false;
    DriverIoReply reply;
    std::span<const uint8_t> input(reinterpret_cast<const uint8_t*>(io), sizeof(*io));
    if (!open->DeviceIoControl(code, input, sizeof(*io), &reply))
        return false;
    if (!NtSuccess(reply.Status)) {
        LogWrite(LogCategory::Driver, "Settings request 0x%X to device %d failed: 0x%08X", code, device.Index + 1,
                 reply.Status);
        return false;
    }
    // The bytes that came back replace the buffer's; the rest stays as it went out.
    std::memcpy(io, reply.Output.data(), std::min(reply.Output.size(), sizeof(*io)));
    return true;
}

// Asks the devices in order and stops at the first that answers; one that opens but fails the
// request is passed over.
bool CDrvPropDlg::GetSettings(DRIVER_SETTINGS_IO* io)
{
    for (const DRIVER_DEVICE& device : m_Devices) {
        if (!IsPresent(device))
            continue;
        if (SendSettingsRequest(device, IOCTL_READ_SETTINGS, io))
            return true;
    }
    return false;
}

// True when at least one device answered, with the answers merged into io->Status. A needed power
// switch (2, or 3 folded into 2) outranks busy (1), which outranks 0: answers of 1, 3 and 1 give
// 2, while 0, 1 and 0 give 1. A device that fails does not keep the others from being written.
bool CDrvPropDlg::SetSettings(DRIVER_SETTINGS_IO* io)
{
    bool answered = false;
    uint32_t merged = 0;
    for (const DRIVER_DEVICE& device : m_Devices) {
        if (!IsPresent(device))
            continue;
        // Each device gets the buffer as the one before returned it.
        if (!SendSettingsRequest(device, IOCTL_WRITE_SETTINGS, io))
            continue;
        answered = true;
        if (io->Status == 1) {
            if (merged != 2)
                merged = 1;
        } else if (io->Status == 2 || io->Status == 3) {
            merged = 2;
        }
    }
    if (!answered)
        return false;
    io->Status = merged;
    return true;
}

// Also returns 0 when no device took the block; EndWithNoDevice has then set m_bDone, so the
// FinishOK that follows leaves the dialog alone.
int CDrvPropDlg::ApplySettings()
{
    ControlsToSettings();
    DRIVER_SETTINGS_IO io{};
    io.Block = m_Settings;
    io.Status = 0;
    if (!SetSettings(&io)) {
        EndWithNoDevice();
        return 0;
    }
    switch (io.Status) {
    case 1:
        // In use: once more after a pause, without holding up the window meanwhile.
        m_bRetryPending = true;
        for (int id : {IDOK, IDCANCEL, IDC_LIGHT_LOAD, IDC_SHOW_README})
            if (QWidget* control = GetDlgItem(id))
                control->setEnabled(false);
        // OnTimer goes on from here after 100 ms. The controls are not enabled again, since the
        // dialog ends after the retry.
        SetTimer(kRetryTimer, kRetryDelayMs);
        return kApplyPending;
    case 2:
        ShowDrvMessage(IDS_SWITCH_POWER);
        return 2;
    default:
        return 0;
    }
}

// m_Settings still holds what ApplySettings took from the controls, and a fresh request carries it
// with Status back at 0. A second busy answer is shown to the user and not tried again.
int CDrvPropDlg::ApplyRetry()
{
    DRIVER_SETTINGS_IO io{};
    io.Block = m_Settings;
    io.Status = 0;
    if (!SetSettings(&io)) {
        EndWithNoDevice();
        return 0;
    }
    if (io.Status == 1) {
        ShowDrvMessage(IDS_DEVICE_BUSY);
        return 1;
    }
    return 0;
}

void CDrvPropDlg::OnTimer(UINT_PTR id)
{
    if (id != kRetryTimer || !m_bRetryPending)
        return;
    // Stopped first, because a message box in ApplyRetry can let timer events run while it is
    // open. m_bRetryPending stays set until the retry is over, so OK and Cancel do nothing in that
    // time.
    KillTimer(kRetryTimer);
    ApplyRetry();
    m_bRetryPending = false;
    FinishOK();
}

void CDrvPropDlg::OnOK()
{
    if (m_bRetryPending || m_bDone)
        return;
    if (ApplySettings() == kApplyPending)
        return;
    FinishOK();
}

void CDrvPropDlg::FinishOK()
{
    // The no-device dialog has ended this one already.
    if (m_bDone)
        return;
    m_bDone = true;
    CDialog::OnOK();
}

void CDrvPropDlg::OnCancel()
{
    // The write has gone out; its retry finishes before the dialog ends.
    if (m_bRetryPending)
        return;
    m_bDone = true;
    CDialog::OnCancel();
}

void CDrvPropDlg::SettingsToControls()
{
    m_bLightLoad = static_cast<int>(m_Settings.MidiInLite);
    UpdateData(FALSE);
}

void CDrvPropDlg::ControlsToSettings()
{
    UpdateData(TRUE);
    // Whatever else the block holds goes back to the driver as it was read.
    m_Settings.MidiInLite = static_cast<uint32_t>(m_bLightLoad);
}

void CDrvPropDlg::ShowVersion()
{
    std::u16string version;
    std::u16string line;
    if (ReadClsidDefault(&version, u"version") && LoadDrvString(IDS_VERSION_LINE, &line)) {
        line = ReplaceAll(std::move(line), u"__MODEL__", kDrvModelName);
        line = ReplaceAll(std::move(line), u"__VERSION__", version);
        SetControlText(GetDlgItem(IDC_VERSION), QString::fromStdU16String(line));
    } else {
        // Emptied so that the built-in text with its marker and x.x.x does not stay visible.
        SetControlText(GetDlgItem(IDC_VERSION), QString());
    }
}

void CDrvPropDlg::ShowNotice()
{
    std::u16string notice;
    if (ReadClsidDefault(&notice, u"copyright"))
        SetControlText(GetDlgItem(IDC_NOTICE), QString::fromStdU16String(notice));
    else
        SetCaption(this, IDC_NOTICE, IDS_NOTICE);
}
