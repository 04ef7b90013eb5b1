// The no-device dialog of DriverSettings (dialog 136): asks the user to connect the device and
// start the program again, and offers the readme.
#pragma once

#include "platform/ui/CDialog.h"

class CDrvPropNoDevDlg : public CDialog {
public:
    explicit CDrvPropNoDevDlg(CWnd* parent = nullptr);

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
};
