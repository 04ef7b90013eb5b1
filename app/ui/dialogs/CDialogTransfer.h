// The transfer progress window (dialog 750): a modeless window with a picture of the direction of
// a transfer between VEXA and the arranger, the last line of its log and a progress bar. It has
// three states: 0 and 2 for transfers to the arranger (an orange or a blue bar counting up), 1 for
// a transfer from the arranger (a white bar on blue counting down).
#pragma once

#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CProgressCtrl.h"

class CDialogTransfer : public CDialog {
public:
    static constexpr int kRange = 10000;

    CDialogTransfer();
    ~CDialogTransfer() override;

    // Makes the window; the position becomes 0 (-1 when the window cannot be made).
    BOOL CreateModeless();
    // The state from two flags (the second set: 0; else the first set: 1; else 2), with its
    // colours and start position, repainted.
    void SetDirection(bool first, bool second);
    // The bar at value * 100 (value in per cent) while the window exists; the position is kept.
    void SetProgress(int value);
    // A step of n: up (states 0 and 2, past 9999 taken modulo 10000) or down (state 1, at 0 or
    // below it starts at 10000 again).
    void StepProgress(int n);
    // The line shown alone in the list, at once.
    void AddLogLine(const char* text);
    BOOL DestroyWindow() override;

    int GetState() const { return m_State; }
    int GetPosition() const { return m_Position; }

    CString m_LastLine;
    CProgressCtrl m_Bar;  // control 1432, range 0 to 10000
    CBitmap m_Bitmaps[3];  // the pictures of states 1, 2 and 0 (751, 762, 790)
    int m_Position = -1;   // -1 while the window does not exist
    int m_State = 0;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void ApplyState();
    CBitmap* StateBitmap();
};
