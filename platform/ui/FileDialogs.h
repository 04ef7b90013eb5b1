// The file and folder dialog service. Dialogs asked for by any thread run on the UI thread while
// the asking thread waits; tests answer them by script (ScriptedFileDialogs).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FileDialogRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    std::string title;        // 8-bit; empty: the dialog's own title
    std::string initialPath;  // the proposed file, or the start folder
    // Pairs of description and patterns, each ended by '|': "CSV File (*.csv)|*.csv|".
    std::string filter;
    std::string defaultExt;   // appended to a saved name without extension
    bool multiSelect = false;
    bool mustExist = false;
    bool overwritePrompt = false;
};

struct FileDialogAnswer {
    bool ok = false;
    std::vector<std::string> paths;  // 8-bit, native paths
};

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

// Installs a handler (empty: Qt's dialogs) and returns the previous one.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
FileDialogAnswer ShowFileDialog(const FileDialogRequest& request);

// Qt name filters of a filter text: "CSV File (*.csv)|*.csv|" gives "CSV File (*.csv)".
std::vector<std::string> FileDialogNameFilters(const std::string& filter);
