// The settings dialog of DriverSettings (dialog 102): reads the driver's settings block from the
// first control device that answers, shows its MidiInLite as the check box "Light Load", shows
// the driver's version and notice, and opens the readme. OK writes the block to every present
// device and says when the change needs the device switched off and on, or when the device is in
// use; Cancel writes nothing. Without a device, the no-device dialog says so instead.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "drvsettings/DriverSettingsBlock.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CDialog.h"

class CDriverControl;

struct DRIVER_DEVICE {
    int32_t Index = 0;    // 0 to 3
    std::u16string Path;  // the control device's link, "\\.\Tqmx4402001" to "\\.\Tqmx4402004"
};

class CDrvPropDlg : public CDialog {
public:
    // control: the driver's control devices (null: the one DriverSettings uses).
    explicit CDrvPropDlg(CWnd* parent = nullptr, CDriverControl* control = nullptr);

    // Fills the four devices with their indexes and links.
    void SetDefaultDevices();
    // The title of both dialogs: string 33088 with the model's name.
    static QString MakeTitle();
    // Sets the control's text to the string; FALSE when there is no such control or string.
    static BOOL SetCaption(CWnd* dialog, int controlId, UINT stringId);

    DRIVER_DEVICE m_Devices[4];

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(UINT id) override;

    // The device answers an open; it is closed again at once.
    bool IsPresent(const DRIVER_DEVICE& device);
    // One settings request to the device: open, the request with the buffer as input and output,
    // close. True when the request succeeded; the buffer then holds what came back.
    bool SendSettingsRequest(const DRIVER_DEVICE& device, uint32_t code, DRIVER_SETTINGS_IO* io);
    bool GetSettings(DRIVER_SETTINGS_IO* io);
    bool SetSettings(DRIVER_SETTINGS_IO* io);
    // The OK step: 0, 1 or 2 as the answer was; kApplyPending while the retry after a busy answer
    // waits for its timer (ApplyRetry finishes it).
    int ApplySettings();
    int ApplyRetry();
    void SettingsToControls();
    void ControlsToSettings();
    void ShowVersion();
    void ShowNotice();
    void OnShowReadme();
    // The no-device dialog, then the end of this one with result 2.
    void EndWithNoDevice();

    static constexpr int kApplyPending = -1;

    DRIVER_SETTINGS m_Settings{};
    int m_bLightLoad = 0;
    CButton m_btnReadme;

private:
    CDriverControl& Control();
    void FinishOK();

    CDriverControl* m_pControl;
    bool m_bRetryPending = false;
    bool m_bDone = false;
};
