/*
 * Takes over the process's file dialog handler for the object's lifetime and answers from a
 * first-in, first-out script. The pushes fill the queue, and the handler records the request and
 * takes the front answer, under one mutex, so the two sides may run on different threads.
 */
#include "platform/ui/ScriptedFileDialogs.h"

ScriptedFileDialogs::ScriptedFileDialogs()
{
    // The handler keeps a pointer to this object, so the object must stay in place until the
    // destructor removes it.
    m_Previous = SetFileDialogHandler([this](const FileDialogRequest& r) { return Answer(r); });
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    // Nested instances must end in reverse order, or an outdated handler is put back.
    SetFileDialogHandler(std::move(m_Previous));
}

void ScriptedFileDialogs::PushChoice(std::vector<std::string> paths)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    FileDialogAnswer answer;
    // An empty list counts as not ok, like a cancel.
    answer.ok = !paths.empty();
    answer.paths = std::move(paths);
    m_Answers.push_back(std::move(answer));
}

void ScriptedFileDialogs::PushCancel()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answers.emplace_back();
}

std::vector<FileDialogRequest> ScriptedFileDialogs::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

FileDialogAnswer ScriptedFileDialogs::Answer(const FileDialogRequest& request)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.push_back(request);
    if (m_Answers.empty())
        return FileDialogAnswer();
    FileDialogAnswer answer = std::move(m_Answers.front());
    m_Answers.pop_front();
    return answer;
}
