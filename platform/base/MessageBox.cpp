/*
 * Sends each message box to the installed handler, or answers it with its default button when
 * there is none. ShowMessageBox copies the handler under the global lock and calls it after
 * releasing the lock. ScriptedMessageBoxes installs a handler bound to itself that records each
 * request and takes its answers from a queue in order.
 */
#include "platform/base/MessageBox.h"

#include <cstdio>

namespace {

std::mutex g_HandlerLock;
MessageBoxHandler g_Handler;

int Headless(const MessageBoxRequest& request)
{
    int answer = MessageBoxDefaultAnswer(request.type);
    std::fprintf(stderr, "[message box%s%s] %s -> %d\n", request.caption.empty() ? "" : ": ",
                 request.caption.c_str(), request.text.c_str(), answer);
    return answer;
}

} // namespace

int MessageBoxDefaultAnswer(UINT type)
{
    // One row for each kind of box, one column for the default button; rows with fewer than three
    // buttons repeat their last one.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},              // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},             // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
    };
    UINT kind = type & MB_TYPEMASK;
    // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124: kind 4 and def 1, which gives IDNO.
    UINT def = (type & MB_DEFMASK) >> 8;
    // A kind outside the table counts as MB_OK and a default beyond the third button as the first,
    // which keeps both indexes in range.
    if (kind > 5)
        kind = 0;
    if (def > 2)
        def = 0;
    return buttons[kind][def];
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_HandlerLock);
    MessageBoxHandler previous = std::move(g_Handler);
    g_Handler = std::move(handler);
    return previous;
}

int ShowMessageBox(const char* text, UINT type, const char* caption)
{
    MessageBoxRequest request{text ? text : "", caption ? caption : "", type};
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_HandlerLock);
        // The copy lets the box run without the lock; a handler that shows another box or installs
        // a handler would otherwise block on it.
        handler = g_Handler;
    }
    return handler ? handler(request) : Headless(request);
}

int AfxMessageBox(const char* text, UINT type)
{
    return ShowMessageBox(text, type, nullptr);
}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<int> answers)
    : m_Answers(answers.begin(), answers.end())
{
    m_Previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return Answer(r); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // Drops the handler that points to this object. Nested scripts must end in reverse order.
    SetMessageBoxHandler(std::move(m_Previous));
}

void ScriptedMessageBoxes::Push(int answer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answers.push_back(answer);
}

std::vector<MessageBoxRequest> ScriptedMessageBoxes::Shown() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown;
}

size_t ScriptedMessageBoxes::Count() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown.size();
}

std::string ScriptedMessageBoxes::LastText() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown.empty() ? std::string() : m_Shown.back().text;
}

void ScriptedMessageBoxes::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Only the record goes; answers still queued stay.
    m_Shown.clear();
}

int ScriptedMessageBoxes::Answer(const MessageBoxRequest& request)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Recorded before the answer is chosen, so boxes beyond the script count as shown too.
    m_Shown.push_back(request);
    if (m_Answers.empty())
        return MessageBoxDefaultAnswer(request.type);
    int answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
}
