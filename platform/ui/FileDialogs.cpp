/*
 * Answers a file dialog request through the installed handler or, with none, through a Qt dialog.
 * ShowFileDialog picks the way and hands the Qt case to the UI thread, where RunQtDialog turns the
 * request's fields into dialog settings, runs the dialog modally and collects the chosen paths.
 * Title, extension and filters are converted from Windows-1252, while paths go through PathText as
 * UTF-8.
 */
#include "platform/ui/FileDialogs.h"

#include <mutex>

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include "platform/gdi/Text1252.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PathText.h"

namespace {

std::mutex g_Lock;
FileDialogHandler g_Handler;

FileDialogAnswer RunQtDialog(const FileDialogRequest& request)
{
    QFileDialog dialog;
    // The column setup below looks for a QTreeView child, which only Qt's own dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.title.empty())
        dialog.setWindowTitle(FromWindows1252(request.title));
    QString initial = PathToQString(request.initialPath);
    switch (request.kind) {
    case FileDialogRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!initial.isEmpty())
            dialog.setDirectory(initial);
        break;
    case FileDialogRequest::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        if (!initial.isEmpty())
            dialog.selectFile(initial);
        break;
    case FileDialogRequest::Open:
        // multiSelect wins over mustExist: ExistingFiles already accepts existing files only.
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                               : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        if (!initial.isEmpty())
            dialog.selectFile(initial);
        break;
    }
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(FromWindows1252(request.defaultExt));
    QStringList filters;
    for (const std::string& f : FileDialogNameFilters(request.filter))
        filters << FromWindows1252(f);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);

    // The list's size, type and date columns as wide as their texts; the name takes the rest.
    if (auto* list = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 440)));

    FileDialogAnswer answer;
    // A cancelled dialog gives the default answer: ok false and no paths.
    if (RunModalDialog(&dialog, request.owner) != QDialog::Accepted)
        return answer;
    for (const QString& path : dialog.selectedFiles())
        answer.paths.push_back(PathFromQString(path));
    answer.ok = !answer.paths.empty();
    return answer;
}

}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    FileDialogHandler previous = std::move(g_Handler);
    g_Handler = std::move(handler);
    return previous;
}

FileDialogAnswer ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        // The handler runs from a copy after the lock is released; one that called
        // SetFileDialogHandler under the lock would deadlock, as the mutex is not recursive.
        handler = g_Handler;
    }
    if (handler)
        return handler(request);
    // Without a UI thread the caller gets the same answer as for a cancelled dialog.
    if (!GetUIThread())
        return FileDialogAnswer();
    FileDialogAnswer answer;
    // The lambda holds references to this call's request and answer, so it depends on the asking
    // thread waiting until it has run.
    UIThreadCall([&] {
        answer = RunQtDialog(request);
        return 0;
    });
    return answer;
}

std::vector<std::string> FileDialogNameFilters(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find('|', start);
        // A last part without its closing bar runs to the end of the text.
        if (bar == std::string::npos)
            bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> result;
    // Parts are taken in twos, so a description left without patterns is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& description = parts[i];
        std::string patterns = parts[i + 1];
        if (description.empty() && patterns.empty())
            break;
        for (char& c : patterns) {
            if (c == ';')
                c = ' ';
        }
        // Qt reads the patterns from the parentheses, separated by spaces: "Images|*.png;*.jpg|"
        // gives "Images (*.png *.jpg)", while a description that already contains the patterns
        // stays as it is.
        if (description.find(patterns) != std::string::npos)
            result.push_back(description);
        else
            result.push_back(description + " (" + patterns + ")");
    }
    return result;
}
