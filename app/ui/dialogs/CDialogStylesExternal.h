// The external styles of a QL arranger (dialog 618), a modeless dialog of the application: the root
// folder of the external styles on the PC, the folders of the style categories, the list of the
// styles found, and the commands that add them to the arranger's style list or generate a
// performance list with one performance per style. The work is CExternalStyles'.
#pragma once

#include "app/application/CExternalStyles.h"
#include "platform/ui/CDialog.h"

class CListBox;
class CMiruvoApp;

class CDialogStylesExternal : public CDialog, public CStyleScanOutput {
public:
    CDialogStylesExternal();
    ~CDialogStylesExternal() override;

    // Binds the arranger (CExternalStyles::Setup) and, when the dialog has no window yet, creates it
    // and runs a listing scan.
    void Show(CMiruvoApp* app, CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd, bool showGenerate);
    // The buttons: "Generate ..." shown with show generate, "Add ..." with show add; "Change", the
    // two and "Close" enabled exactly while no scan runs.
    void UpdateButtons();
    // Closes the window while no scan runs; the arranger's panel is redrawn.
    void Close();
    void OnChangeRoot();
    BOOL OnCommand(UINT id) override;

    // CStyleScanOutput: the scan's lines.
    void AddString(const char* text) override;
    void ResetContent() override;

    CExternalStyles m_Styles;

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CMiruvoApp* m_pApp = nullptr;
    CListBox* m_pList = nullptr;
};
