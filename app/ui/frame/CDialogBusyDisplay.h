// The busy window (dialog 649): a modeless window that shows one status text over a picture while
// the application works.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/ui/CDialog.h"

class CDialogBusyDisplay : public CDialog {
public:
    CDialogBusyDisplay();

    // Stores the text and, unless the id is -1, the background bitmap; creates the window.
    BOOL Open(const char* text, int bitmapId);
    // On the open window: a new background (ids -1 and -2 keep it), then the text.
    void SetText(const char* text, int bitmapId);
    // Loads the background bitmap of the id (-1 and -2 are ignored) and hides the pictures.
    void SetBitmap(int bitmapId);
    // Shows the status text as the only line of list box 1175, drawn at once.
    void ShowText();

    CBitmap m_Background;
    CString m_Text;
    int m_BitmapId = 651;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};
