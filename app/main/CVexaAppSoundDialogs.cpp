// CVexaApp: the sound dialogs that the application object holds or runs: the look-up-table dialog,
// the substitutes' dialog, the sound selection and substitution dialogs and the external styles.
#include "app/main/CVexaApp.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/CDialogLookUpTables.h"
#include "app/ui/dialogs/CDialogStylesExternal.h"
#include "app/ui/dialogs/CSoundSelection.h"
#include "app/ui/dialogs/CSoundSubstitution.h"
#include "app/ui/frame/CMainFrame.h"

bool CVexaApp::IsLookUpTableDialogOpen()
{
    return m_App.m_DlgLookUpTable && m_App.m_DlgLookUpTable->GetSafeHwnd();
}

// Hiding destroys the window but keeps the object in m_App; showing makes whichever of the two is
// absent. When show is false the instrument and part arguments are not used.
void CVexaApp::ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart)
{
    if (!show) {
        if (IsLookUpTableDialogOpen())
            m_App.m_DlgLookUpTable->DestroyWindow();
        return;
    }
    if (!m_App.m_DlgLookUpTable)
        m_App.m_DlgLookUpTable = MakeUiObject<CDialogLookUpTable>(&m_App);
    // Without a window the dialog is created for the part; an open one is moved to the new part in
    // place.
    if (!m_App.m_DlgLookUpTable->GetSafeHwnd())
        m_App.m_DlgLookUpTable->CreateForPart(instrumentId, part, subPart);
    else
        m_App.m_DlgLookUpTable->ShowPart(instrumentId, part, subPart);
}

// When the dialog is closed the result is false and the three outputs are not written.
bool CVexaApp::GetLookUpTableSelection(int* instrumentId, int* part, int* subPart)
{
    if (!IsLookUpTableDialogOpen())
        return false;
    m_App.m_DlgLookUpTable->GetSelection(instrumentId, part, subPart);
    return true;
}

void CVexaApp::RefreshLookUpTableDialog()
{
    if (IsLookUpTableDialogOpen())
        m_App.m_DlgLookUpTable->Refresh();
}

bool CVexaApp::IsLookUpTablesDialogOpen()
{
    return m_App.m_DlgLookUpTables && m_App.m_DlgLookUpTables->GetSafeHwnd();
}

void CVexaApp::ShowLookUpTablesDialog(bool show)
{
    if (!show) {
        if (IsLookUpTablesDialogOpen())
            m_App.m_DlgLookUpTables->DestroyWindow();
        return;
    }
    if (!m_App.m_DlgLookUpTables)
        m_App.m_DlgLookUpTables = MakeUiObject<CDialogLookUpTables>(&m_App);
    // Open is called whether or not a window exists; unlike ShowLookUpTableDialog, there is no
    // choice between creating and updating here.
    m_App.m_DlgLookUpTables->Open();
}

void CVexaApp::RefreshLookUpTablesDialog()
{
    if (IsLookUpTablesDialogOpen())
        m_App.m_DlgLookUpTables->Refresh();
}

int CVexaApp::RunSoundSelection()
{
    CSoundSelection dialog(&m_App, m_MainFrame.get());
    // Anything other than OK becomes IDCANCEL, so callers have just two results to handle.
    return static_cast<int>(dialog.DoModal()) == IDOK ? IDOK : IDCANCEL;
}

int CVexaApp::RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue, int* soundId,
                                   bool* continueAll)
{
    CSoundSubstitution dialog(&m_App, substitute, showContinue, lists, m_MainFrame.get());
    const int result = static_cast<int>(dialog.DoModal());
    if (soundId) {
        // GetSelectedSound needs somewhere to write the instrument and position, but only its
        // return value is used, where 0 means a sound is selected. After OK with 0 the caller gets
        // m_Selected; after OK with 1, or after a cancel, it gets -1. IDOK can therefore come back
        // together with a sound id of -1.
        int instrument = -1;
        int position = -1;
        *soundId = result == IDOK && !dialog.GetSelectedSound(&instrument, &position) ? dialog.m_Selected : -1;
    }
    // Reported after a cancel too, since the continue choice does not depend on how the dialog
    // ended.
    if (continueAll)
        *continueAll = dialog.m_Continue != 0;
    return result == IDOK ? IDOK : IDCANCEL;
}

void CVexaApp::ShowExternalStyles(CInstrumentQL* arranger, INSTRUMENT_SETTINGS* settings, bool showAdd, bool showGenerate)
{
    // The object is made on first use and kept. It gets the application, arranger and settings
    // through Show on each call, not through its constructor.
    if (!m_App.m_DlgStylesExternal)
        m_App.m_DlgStylesExternal = MakeUiObject<CDialogStylesExternal>();
    m_App.m_DlgStylesExternal->Show(&m_App, arranger, settings, showAdd, showGenerate);
}
