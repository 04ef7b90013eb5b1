// CPerformanceLists: the change of the mode (names over MIDI, or a *.ups list).
#include "app/arranger/CPerformanceLists.h"

#include "app/arranger/CArrangerApplication.h"
#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "platform/base/MessageBox.h"

bool CPerformanceLists::SetMode(int mode, CInstrumentApplication* app)
{
    // An unknown mode returns before the question is asked and before a field changes.
    if (mode != PERFORMANCE_MODE_NAMES && mode != PERFORMANCE_MODE_FILE)
        return false;
    // Re-selecting the current mode discards and reloads just as a change does, so it asks too,
    // with its own wording. An empty or unmodified list has nothing to lose and skips the
    // question.
    if (GetCount() > 0 && IsModified()) {
        const char* text = mode == m_Mode.load()
                               ? "If you re-select the current mode\nall modifications of the\ncurrent performance list "
                                 "will be lost.\nDo you really want to re-select the mode?"
                               : "If you change the current mode\nall modifications of the curent\nperformance list will "
                                 "be lost.\nDo you really want to change the mode?";
        const int answer = app ? app->ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION)
                               : ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return false;
    }
    if (m_List.GetCount() > 0)
        m_List.SetModified(true);
    if (m_NameList.GetCount() > 0)
        m_NameList.SetModified(true);
    m_Mode.store(static_cast<BYTE>(mode));
    m_ListNumber.store(-1);
    m_FilterKind = 0;
    int loaded = 0;
    // Without an arranger the mode is switched all the same; nothing is loaded, loaded stays 0 and
    // the result is true.
    if (CInstrumentQL* arranger = FindArrangerQL(app, m_InstrumentId)) {
        ResetVisibility();
        if (mode == PERFORMANCE_MODE_FILE)
            loaded = ArrangerApplication(app).LoadPerformanceListFile(m_InstrumentId, false, 0);
        else
            ArrangerApplication(app).RequestPerformances(1, m_InstrumentId, 0, 0, 0);
        arranger->SetRefreshFlag(QL_REFRESH_PERFORMANCES, true);
    }
    SetModified();
    // Names mode only sends a request here, so it counts as success at once. In file mode a
    // nonzero load result gives false, although the new mode is already stored and stays.
    return mode == PERFORMANCE_MODE_NAMES || loaded == 0;
}
