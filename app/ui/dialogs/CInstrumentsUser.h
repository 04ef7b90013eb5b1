// "User-defined Instruments" (dialog 690): the application's user-defined instruments, last first.
// "Add" loads *.ins files into new records, "Delete" empties the selected records after a question,
// "Rename" edits their names, "GM Map" switches their GM-map flags. The changes go straight into
// the application's records; OK and Cancel only close (the menu command keeps a copy to put back).
#pragma once

#include "app/ui/frame/CIconListBox.h"
#include "platform/gdi/CImageList.h"
#include "platform/ui/CDialog.h"

class CSongApplication;

class CInstrumentsUser : public CDialog {
public:
    explicit CInstrumentsUser(CSongApplication* app, CWnd* parent = nullptr);

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnAdd();
    void OnDelete();
    void OnRename();
    void OnGmMap();

private:
    void Fill();
    // The positions in the application's records of the selected rows, last row first.
    std::vector<int> SelectedRecords() const;

    CSongApplication* m_pApp;
    CIconListBox m_List;
    CImageList m_Images;
    bool m_Filled = false;

    DECLARE_MESSAGE_MAP()
};
