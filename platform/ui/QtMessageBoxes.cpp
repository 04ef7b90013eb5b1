/*
 * Builds a Qt message box from Win32-style type flags and turns the button that closed it back
 * into a Win32 answer id. The handler moves the request to the UI thread, where the box is set up,
 * run modally and then asked for its answer. The link between the two halves is the control id:
 * setup stores the answer on each button, and the lookup afterwards reads it from the clicked one.
 * The type's default answer stands in when there is no UI thread or no button id.
 */
#include "platform/ui/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/gdi/Text1252.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PathText.h"

namespace {

struct ButtonOf {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of each type, left to right.
std::vector<ButtonOf> ButtonsOf(UINT type)
{
    // The order matters: SetUpMessageBox uses the position in this list as the default-button
    // index.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

}  // namespace

void SetUpMessageBox(QMessageBox& box, const char* text, const char* caption, UINT type)
{
    CWinApp* app = AfxGetApp();
    const char* title = caption && *caption ? caption : (app ? app->m_pszAppName : "VEXA");
    box.setWindowTitle(FromWindows1252(title));
    box.setText(DisplayText(text ? std::string_view(text) : std::string_view()));
    // Without this, Qt guesses the format and would render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<ButtonOf> buttons = ButtonsOf(type);
    QMessageBox::StandardButtons set;
    for (const ButtonOf& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    // The button objects exist only once setStandardButtons has made them, so ids are attached
    // afterwards.
    for (const ButtonOf& b : buttons) {
        QAbstractButton* button = box.button(b.button);
        CWnd::SetControlId(button, b.answer);
        // Escape and the close box mean Cancel where there is one; a lone OK serves as its own
        // escape button.
        if (b.answer == IDCANCEL || (buttons.size() == 1))
            box.setEscapeButton(button);
    }
    // The default-button bits hold a zero-based index from bit 8 up: MB_DEFBUTTON3 is 0x200, so
    // the index is 2, which is Cancel for MB_YESNOCANCEL. MB_YESNO has two buttons, so the same
    // index falls back to 0, Yes.
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def >= buttons.size())
        def = 0;
    box.setDefaultButton(buttons[def].button);
}

int MessageBoxAnswer(const QMessageBox& box, UINT type)
{
    QAbstractButton* clicked = box.clickedButton();
    int id = CWnd::GetControlId(clicked);
    // The answer ids start at 1, so 0 can stand for a button without one.
    return id != 0 ? id : MessageBoxDefaultAnswer(type);
}

int ShowQtMessageBox(const MessageBoxRequest& request)
{
    QMessageBox box;
    SetUpMessageBox(box, request.text.c_str(), request.caption.c_str(), request.type);
    RunModalDialog(&box);
    return MessageBoxAnswer(box, request.type);
}

int QtMessageBoxHandler(const MessageBoxRequest& request)
{
    int fallback = MessageBoxDefaultAnswer(request.type);
    if (!GetUIThread())
        return fallback;
    // The request is captured by reference, which relies on the caller waiting until the box is
    // answered.
    return UIThreadCall([&request] { return ShowQtMessageBox(request); }, fallback);
}
