// "Performance" (dialog 586): the name of a performance and where it goes in its list: at the head,
// at the tail, alphabetically or at a position (1 to the list's count). In mode 4 only the name is
// asked (a rename); the name can be shown without being editable (a copy or move of several).
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/ui/CDialog.h"

struct PERFORMANCE_NAME_REQUEST;

class CDialogParaNamePerform : public CDialog {
public:
    // position: 0-based index; the dialog shows it 1-based.
    CDialogParaNamePerform(const char* name, int mode, int position, int count, bool nameEditable,
                           CWnd* parent = nullptr);

    // The chosen position, 0-based.
    int GetPosition() const { return m_Position - 1; }

    CString m_Name;
    std::int32_t m_Mode;
    BYTE m_NameEditable;
    std::int32_t m_Position;  // 1-based
    std::int32_t m_Count;     // upper bound of the position

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The controls of the mode: the insert choices hidden in mode 4, the position only in mode 3.
    void UpdateControls();
    void OnModeChosen(int mode);
};

// Runs the dialog for a request (on the user-interface thread); true on OK, the request then
// holding the name, mode and 0-based position chosen.
bool RunPerformanceNameDialog(PERFORMANCE_NAME_REQUEST* request, CWnd* parent = nullptr);
