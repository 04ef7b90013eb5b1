// The message-box service. Library and program code show boxes only through it; the program's
// UI installs a handler that shows real boxes, tests install a ScriptedMessageBoxes, and without
// either the headless default writes the text to stderr and returns the default answer.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Types.h"

// Buttons (low nibble), icons and default button, as the code passes them.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
    std::string text;
    std::string caption;  // empty: the program's name
    UINT type = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// The answer of the default button of a box of this type.
int MessageBoxDefaultAnswer(UINT type);

// Installs a handler (empty: the headless default) and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box through the installed handler and returns the button pressed.
int ShowMessageBox(const char* text, UINT type = MB_OK, const char* caption = nullptr);
int AfxMessageBox(const char* text, UINT type = MB_OK);

// Answers boxes from a script while it lives, and records every box shown. Boxes beyond the
// script get the default answer.
class ScriptedMessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::vector<int> answers = {});
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Push(int answer);
    std::vector<MessageBoxRequest> Shown() const;
    size_t Count() const;
    std::string LastText() const;
    void Clear();

private:
    int Answer(const MessageBoxRequest& request);

    mutable std::mutex m_Lock;
    std::deque<int> m_Answers;
    std::vector<MessageBoxRequest> m_Shown;
    MessageBoxHandler m_Previous;
};
