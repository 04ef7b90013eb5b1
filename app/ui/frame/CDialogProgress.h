// The progress window (dialog 716): a modeless window with a progress bar over a picture, driven
// by long file operations (ProgressDialogUpdate).
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CProgressCtrl.h"

class CDialogProgress : public CDialog {
public:
    CDialogProgress();

    // Creates the window; the last position shown becomes 0.
    BOOL Open();
    // Stores the picture-only flag (used when the window is next created) and moves the bar when
    // the percentage differs from the last one shown.
    void SetProgress(int position, BYTE pictureOnly);

    CProgressCtrl m_Bar;  // control 1417
    CBitmap m_Picture;
    CBitmap m_Frame;
    CBitmap m_BkBitmap;
    int m_LastPosition = 0;
    BYTE m_bPictureOnly = 0;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};
