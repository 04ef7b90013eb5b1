/*
 * Turns the dialog's settings into a FileDialogRequest, has ShowFileDialog answer it and keeps the
 * chosen paths in m_Paths, which the getters cut up as plain strings. DoModal must come first:
 * before it, or after a cancel, the getters return empty strings and GetStartPosition null. Except
 * for the position loop, they look at the first path only.
 */
#include "platform/ui/CFileDialog.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/FileDialogs.h"

namespace {

// Index of the first character after the last slash of either kind, or 0 when the path is a bare
// name.
size_t NameStart(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_Open(openFileDialog != FALSE), m_Flags(flags), m_pParentWnd(parent),
      m_DefaultExt(defaultExt ? defaultExt : ""), m_FileName(fileName ? fileName : ""), m_Filter(filter ? filter : "")
{
}

INT_PTR CFileDialog::DoModal()
{
    FileDialogRequest request;
    request.kind = m_Open ? FileDialogRequest::Open : FileDialogRequest::Save;
    request.title = m_Title;
    request.initialPath = m_FileName;
    request.filter = m_Filter;
    request.defaultExt = m_DefaultExt;
    request.owner = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    request.multiSelect = (m_Flags & OFN_ALLOWMULTISELECT) != 0;
    request.mustExist = (m_Flags & OFN_FILEMUSTEXIST) != 0;
    request.overwritePrompt = (m_Flags & OFN_OVERWRITEPROMPT) != 0;
    FileDialogAnswer answer = ShowFileDialog(request);
    if (!answer.ok || answer.paths.empty()) {
        m_Paths.clear();
        return IDCANCEL;
    }
    m_Paths = answer.paths;
    // A saved name without a dot gets the default extension. The search starts at the name, so a
    // dot in a folder does not count: with "csv", /a.b/report becomes /a.b/report.csv.
    if (!m_Open && !m_DefaultExt.empty()) {
        std::string& path = m_Paths.front();
        if (path.find('.', NameStart(path)) == std::string::npos)
            path += "." + m_DefaultExt;
    }
    return IDOK;
}

CString CFileDialog::GetPathName() const
{
    return m_Paths.empty() ? CString() : CString(m_Paths.front());
}

CString CFileDialog::GetFileName() const
{
    if (m_Paths.empty())
        return CString();
    const std::string& path = m_Paths.front();
    return CString(path.substr(NameStart(path)));
}

CString CFileDialog::GetFileExt() const
{
    std::string name = GetFileName().Str();
    // The last dot counts: a.tar.gz has the extension gz, and GetFileTitle gives a.tar.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName().Str();
    size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const
{
    if (m_Paths.empty())
        return CString();
    const std::string& path = m_Paths.front();
    size_t start = NameStart(path);
    return CString(start == 0 ? std::string() : path.substr(0, start - 1));
}

POSITION CFileDialog::GetStartPosition() const
{
    // A position is the path's index plus one, so that null can mean the end: with two paths it
    // runs 1, 2, null.
    return m_Paths.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

CString CFileDialog::GetNextPathName(POSITION& position) const
{
    auto index = reinterpret_cast<std::uintptr_t>(position);
    if (index == 0 || index > m_Paths.size()) {
        position = nullptr;
        return CString();
    }
    CString path(m_Paths[index - 1]);
    position = index < m_Paths.size() ? reinterpret_cast<POSITION>(index + 1) : nullptr;
    return path;
}
