// The file and folder dialog service. Dialogs asked for by any thread run on the UI thread while
// the asking thread waits; tests answer them by script (ScriptedFileDialogs).
//
// Paths are the file system's bytes: the proposed path goes in and the chosen paths come back as
// they are (UTF-8), never converted to the program's 8-bit text.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct FileDialogRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    std::string title;        // 8-bit; empty: the dialog's own title
    std::string initialPath;  // the proposed file, or the start folder (the file system's bytes)
    // The window that asks; the dialog opens over it (null: over the window the user works in).
    // It must live while the dialog runs.
    QWidget* owner = nullptr;
    // Pairs of description and patterns, each ended by '|': "CSV File (*.csv)|*.csv|".
    std::string filter;
    std::string defaultExt;   // appended to a saved name without extension
    bool multiSelect = false;
    bool mustExist = false;
    bool overwritePrompt = false;
};

struct FileDialogAnswer {
    bool ok = false;
    std::vector<std::string> paths;  // native paths, the file system's bytes
};

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Installs a handler (empty: Qt's dialogs) and returns the previous one.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
FileDialogAnswer ShowFileDialog(const FileDialogRequest& request);

// Qt name filters of a filter text: "CSV File (*.csv)|*.csv|" gives "CSV File (*.csv)".
std::vector<std::string> FileDialogNameFilters(const std::string& filter);
