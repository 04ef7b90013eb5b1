// For tests: answers file and folder dialogs in order while it lives and records the requests.
// A dialog beyond the script is cancelled.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/ui/FileDialogs.h"

class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void PushChoice(std::vector<std::string> paths);
    void PushChoice(const std::string& path) { PushChoice(std::vector<std::string>{path}); }
    void PushCancel();
    std::vector<FileDialogRequest> Requests() const;

private:
    FileDialogAnswer Answer(const FileDialogRequest& request);

    mutable std::mutex m_Lock;
    std::deque<FileDialogAnswer> m_Answers;
    std::vector<FileDialogRequest> m_Requests;
    FileDialogHandler m_Previous;
};
