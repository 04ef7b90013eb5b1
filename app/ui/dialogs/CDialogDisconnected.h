// "Problem with MIDI Connection" (dialog 686): what to do about an instrument whose ports did not
// connect. Each of its four buttons stores its result and ends the dialog with OK: 0 re-connect
// (the default, Enter), 1 connect later (also Escape and the close box), 2 select new devices,
// 3 disable the instrument.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

constexpr int DISCONNECTED_RECONNECT = 0;
constexpr int DISCONNECTED_LATER = 1;
constexpr int DISCONNECTED_SELECT = 2;
constexpr int DISCONNECTED_DISABLE = 3;

class CDialogDisconnected : public CDialog {
public:
    explicit CDialogDisconnected(CWnd* parent = nullptr);

    // Copies each text given.
    void SetTexts(const CString* message, const CString* caption);

    CString m_Message;
    CString m_Caption;
    int m_Result = DISCONNECTED_RECONNECT;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnReconnect() { Finish(DISCONNECTED_RECONNECT); }
    void OnSelect() { Finish(DISCONNECTED_SELECT); }
    void OnDisable() { Finish(DISCONNECTED_DISABLE); }

private:
    void Finish(int result);

    DECLARE_MESSAGE_MAP()
};
