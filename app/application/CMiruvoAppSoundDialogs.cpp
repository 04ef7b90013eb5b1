// CMiruvoApp: the look-up-table dialogs, the sound selection and substitution dialogs and the
// external styles, through the windows of the UI side.
#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/shared/CWorkspaceSettings.h"
#include "platform/base/MessageBox.h"

// Passes dialog requests to the UI through m_pWindows, which may be null, so each path that uses
// it has a fallback: do nothing, return a fixed result or call the base class. A look-up-table
// change is not drawn here: it is taken from the instrument, matched against the selection the
// dialog shows, and left as a dirty flag.
bool CMiruvoApp::IsLookUpTableDialogOpen()
{
    return m_pWindows && m_pWindows->IsLookUpTableDialogOpen();
}

// Hiding the dialog, or showing it with INSTRUMENT_NONE, leaves the pending position untouched.
void CMiruvoApp::ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart)
{
    // The part asked for here is newer than a position the threads left for the display timer.
    if (show && instrumentId != INSTRUMENT_NONE)
        m_PendingTablePosition.store(0);
    if (m_pWindows)
        m_pWindows->ShowLookUpTableDialog(show, instrumentId, part, subPart);
}

// Marks the dialog dirty only if the change touches what it shows. With part 2, sub-part -1 shown,
// a change to part 2, sub-part 5 passes, while one to part 3 is dropped.
void CMiruvoApp::RefreshLookUpTableDialog(int instrumentId, int part, int subPart)
{
    int shownId = INSTRUMENT_NONE;
    int shownPart = -1;
    int shownSubPart = -1;
    if (!m_pWindows || !m_pWindows->GetLookUpTableSelection(&shownId, &shownPart, &shownSubPart))
        return;
    if (shownId == INSTRUMENT_NONE || shownId != instrumentId || !FindInstrument(instrumentId))
        return;
    // -1 on either side: any part or sub-part.
    if (part >= 0 && shownPart >= 0 && part != shownPart)
        return;
    if (subPart >= 0 && shownSubPart >= 0 && subPart != shownSubPart)
        return;
    m_LookUpTableDirty.store(true);
}

void CMiruvoApp::OnLookUpTableChanged(int instrumentId)
{
    CInstrument* instrument = FindInstrument(instrumentId);
    int part = -1;
    int subPart = -1;
    // The order matters: TakeLutChange() runs before the closing test, so a change is taken even
    // during TASK_CLOSING and then goes no further.
    if (!instrument || !instrument->TakeLutChange(&part, &subPart) || m_TaskState.load() == TASK_CLOSING)
        return;
    RefreshLookUpTableDialog(instrumentId, part, subPart);
    // Runs even when the refresh above found that the dialog shows something else.
    SetTrackAndTablePanesDirty();
}

void CMiruvoApp::ShowLookUpTablesDialog(bool show)
{
    if (m_pWindows)
        m_pWindows->ShowLookUpTablesDialog(show);
}

int CMiruvoApp::OnSoundSelection()
{
    // The dialog may change the user-defined instruments' records: a copy puts them back.
    std::vector<std::unique_ptr<CSoundBox>> backup;
    backup.reserve(m_UserInstruments.size());
    for (const auto& box : m_UserInstruments) {
        auto copy = std::make_unique<CSoundBox>();
        copy->Copy(*box);
        copy->m_Flag = box->m_Flag;
        backup.push_back(std::move(copy));
    }
    const int result = m_pWindows ? m_pWindows->RunSoundSelection() : IDCANCEL;
    // Any result but IDOK restores, including the IDCANCEL used when there are no windows. Boxes
    // are refilled in place, paired by index, so the CSoundBox objects themselves are not
    // replaced.
    if (result != IDOK) {
        for (size_t i = 0; i < m_UserInstruments.size() && i < backup.size(); ++i) {
            const BYTE flag = backup[i]->m_Flag;
            m_UserInstruments[i]->Clear();
            m_UserInstruments[i]->Copy(*backup[i]);
            m_UserInstruments[i]->m_Flag = flag;
        }
    }
    // Must follow the restore, which reads these copies.
    for (auto& copy : backup)
        copy->Clear();
    return result;
}

// Returns 1 when there is no arranger or it has no settings, otherwise 0, even if no windows exist
// to show the dialog.
int CMiruvoApp::ShowExternalStylesDialog(CInstrumentQL* arranger, bool showAdd, bool showGenerate)
{
    INSTRUMENT_SETTINGS* settings = arranger ? m_Settings.GetInstrumentSettings(arranger->m_TypeId) : nullptr;
    if (!settings)
        return 1;
    if (m_pWindows)
        m_pWindows->ShowExternalStyles(arranger, settings, showAdd, showGenerate);
    return 0;
}

// The id only decides whether to act; the views are marked by kind, not by instrument.
void CMiruvoApp::InvalidateArrangerPanel(int instrumentId)
{
    if (!m_pWindows || !FindArrangerQL(instrumentId))
        return;
    m_pWindows->MarkViewsDirty(VIEW_KIND_INSTRUMENT, -1);
    m_pWindows->MarkViewsDirty(VIEW_KIND_INSTRUMENT_PAGE, -1);
}

int CMiruvoApp::RunSoundSubstitution(CSubstitute* substitute, CSubstitutionLists* lists, bool showContinue, int* soundId,
                                     bool* continueAll)
{
    if (m_pWindows)
        return m_pWindows->RunSoundSubstitution(substitute, lists, showContinue, soundId, continueAll);
    return CSongApplication::RunSoundSubstitution(substitute, lists, showContinue, soundId, continueAll);
}
