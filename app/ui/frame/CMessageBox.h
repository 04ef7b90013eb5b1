// A message box whose OK and Cancel buttons carry texts of the caller's and are made wider by a
// number of pixels: the first text goes on the OK button (id 1), the second on the Cancel button
// (id 2); types without those buttons keep their own. It runs on the UI thread (another thread
// waits for the answer).
#pragma once

#include <QMessageBox>

#include "platform/ui/CWndT.h"

class CMessageBox : public CWndT<QMessageBox> {
public:
    CMessageBox();

    // Returns the id of the button pressed (IDOK, IDCANCEL, ...).
    int Show(const char* message, const char* firstText, const char* secondText, int widening, UINT type,
             UINT helpId = 0);

    CString m_FirstText;
    CString m_SecondText;
    int m_Widening = 0;
    UINT m_Type = 0;

protected:
    // Relabels and widens the buttons once the box has its buttons.
    BOOL OnInitDialog();

private:
    int ShowOnUiThread(const char* message);
};
