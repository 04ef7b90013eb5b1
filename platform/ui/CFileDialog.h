// The open and save file dialogs, through the file dialog service (FileDialogs.h): Qt's dialog on
// the UI thread over the parent window, or a script in tests. Paths are the file system's bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

class CFileDialog {
public:
    // filter: "description|patterns|" pairs, as "CSV File (*.csv)|*.csv|".
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                         CWnd* parent = nullptr);

    void SetTitle(const char* title) { m_Title = title ? title : ""; }
    // IDOK when the user chose, IDCANCEL otherwise.
    INT_PTR DoModal();

    CString GetPathName() const;
    CString GetFileName() const;   // without the folder
    CString GetFileExt() const;    // without the dot
    CString GetFileTitle() const;  // without folder and extension
    CString GetFolderPath() const;
    // The chosen paths of a multiple selection.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;

private:
    bool m_Open;
    DWORD m_Flags;
    CWnd* m_pParentWnd;
    std::string m_DefaultExt;
    std::string m_FileName;
    std::string m_Filter;
    std::string m_Title;
    std::vector<std::string> m_Paths;
};
