// CArrangerControl: the selection of a style, with the notice for external styles and the
// performance list that performance-based styles need.
#include "app/arranger/CArrangerControl.h"

#include <atomic>
#include <cstdint>

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/TaskState.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"

namespace {

// Needs a non-null application; SelectStyle has returned before this if there is none.
int Box(CInstrumentApplication* app, const char* text, UINT style)
{
    return app->ShowMessageBox(text, style);
}

} // namespace

// Stores the selection first, then acts by kind. An external style may bring up a notice, a
// performance-based style is sent as a performance selection, and the other kinds go out with the
// configuration. With send false the notices and the list loading still take place, but nothing is
// sent from here.
void CArrangerControl::SelectStyle(STYLE_TYPE* style, CInstrumentQL* instrument, bool send, CInstrumentApplication* app)
{
    CWorkspaceSettings* settings = app ? app->GetWorkspaceSettings() : nullptr;
    INSTRUMENT_SETTINGS* record = instrument && settings ? settings->GetInstrumentSettings(instrument->m_TypeId) : nullptr;
    // The record stays null if the application, the instrument or the settings are missing, so
    // this one test covers them all.
    if (!record)
        return;
    int kind;
    int program = -1;
    int bankLSB = -1;
    {
        auto data = instrument->LockData();
        // The old pair must be copied before the stores below overwrite it.
        m_PreviousKind = m_SelectedKind;
        m_PreviousIndex = m_SelectedIndex;
        // The pages read the selection without the lock, whole.
        kind = style ? style->Kind : STYLE_KIND_EXTERNAL;
        // A null style gives index -1 with the external kind, the pair that GetStyle resolves to
        // the current-style record.
        std::atomic_ref<std::int32_t>(m_SelectedIndex).store(style ? style->ListIndex : -1, std::memory_order_relaxed);
        std::atomic_ref<std::int32_t>(m_SelectedKind).store(kind, std::memory_order_relaxed);
        if (style) {
            program = style->Program;
            bankLSB = style->BankLSB;
        }
    }
    // A selection the arranger itself reported (evaluated on its processing thread) needs no
    // notice: the arranger plays that style already.
    CWinThread* process = instrument->GetProcessThread();
    const bool fromArranger = process && CWinThread::Current() == process;
    if (kind == STYLE_KIND_EXTERNAL) {
        // The notice needs a stored answer above 0 and is held back during an export.
        if (!fromArranger && record->m_AnswerExternalStylesMiruvo > 0 && app->GetTaskState() != TASK_EXPORTING) {
            bool dontShowAgain = false;
            ArrangerApplication(app).ShowExternalStyleSendNotice(instrument->m_TypeId, &dontShowAgain);
            if (dontShowAgain) {
                // Zero fails the test above on later selections; saving the settings keeps that
                // choice.
                record->m_AnswerExternalStylesMiruvo = 0;
                app->SaveSettings();
            }
        }
    } else if (kind == STYLE_KIND_PERFORMANCE) {
        // A performance-based style is reached through its performance, so a list must be present
        // before the selection can be sent.
        if (instrument->GetStyleCount(STYLE_KIND_PERFORMANCE) <= 0) {
            if (Box(app,
                    "You selected an external style to be loaded with a performance.\nBut the performances with "
                    "external styles are not defined/loaded. Do you want to load a performance list (with external "
                    "styles?",
                    MB_YESNO | MB_ICONQUESTION) != IDYES) {
                Box(app,
                    "You selected an external style to be loaded with a performance.\nBut the corresponding "
                    "performance list is not active.\nTherefpre the selected style has not been loaded!",
                    MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            CPerformanceLists& lists = instrument->m_PerformanceLists;
            // The question comes before Clear, which would discard the unsaved changes.
            if (lists.IsModified() &&
                Box(app, "Do you want to save the performance list?", MB_YESNO | MB_ICONQUESTION) == IDYES)
                instrument->SavePerformanceListFile(true, app, nullptr);
            lists.List().Clear();
            ArrangerApplication(app).LoadPerformanceListFile(instrument->m_TypeId, false, 0);
        }
        // The style record may be gone with the list it came from: its numbers were taken above.
        if (send)
            instrument->SelectPerformance(program, bankLSB, app);
        return;
    }
    // Reached by internal and external styles; the performance branch has returned above.
    if (send)
        instrument->SendConfiguration(QL_SEND_STYLE_SELECTION, -1, -1, 0, app, 0, nullptr, false);
}
