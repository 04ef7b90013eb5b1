// Answers modal windows in tests. While a script is installed (one at a time, on the UI thread),
// each modal window that opens gets the next action, which runs inside the window's modal loop once
// it shows (click a button, type, send a key, check what it shows). A window for which the script
// has no action is closed with IDCANCEL and counted as unanswered; a window that is still open
// after the bound is closed the same way and counted as overrun, so that no test blocks.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class QDialog;
class QWidget;

class ModalScript {
public:
    using Action = std::function<void(QDialog*)>;

    explicit ModalScript(int boundMs = 5000);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Push(Action action);
    // Presses the button of the id in the next window.
    void PushClick(int id);

    int Shown() const { return m_Shown; }
    int Unanswered() const { return m_Unanswered; }
    int Overrun() const { return m_Overrun; }
    int Pending() const { return static_cast<int>(m_Actions.size()); }
    // Titles (8-bit) of the windows shown, in order.
    const std::vector<std::string>& Titles() const { return m_Titles; }

    // For RunModalDialog.
    static ModalScript* Current();
    Action Next(QDialog* dialog);
    int Bound() const { return m_Bound; }
    void CountUnanswered() { ++m_Unanswered; }
    void CountOverrun() { ++m_Overrun; }

private:
    std::deque<Action> m_Actions;
    std::vector<std::string> m_Titles;
    int m_Bound;
    int m_Shown = 0;
    int m_Unanswered = 0;
    int m_Overrun = 0;
    ModalScript* m_Previous = nullptr;
};

// Helpers for actions: press the button of the control id (FALSE when the window has no visible,
// enabled button of that id), send a key press to the window, find a control, read a control's
// text as the user sees it (a label, an edit, a button; "" for none).
BOOL ClickDlgItem(QWidget* window, int id);
void SendKey(QWidget* window, int qtKey);
QWidget* FindDlgItem(QWidget* window, int id);
std::string DlgItemText(QWidget* window, int id);
