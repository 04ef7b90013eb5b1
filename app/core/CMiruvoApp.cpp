/*
 * Implements the application object's own operations: task state, remembered folders, the active
 * arranger and controller names. Loading and saving go through the settings object, with the
 * notice words and controller names carried in an APP_STORED_VALUES copy. The state fields are
 * atomics because several threads read them.
 */
#include "app/core/CMiruvoApp.h"

#include <algorithm>
#include <iterator>

#include "suite/Miruvo.h"

CMiruvoApp* g_pMiruvoApp = nullptr;

namespace {

// Maps -101 to 0, -102 to 1 and -103 to 2; another id gives -1, which the callers test before
// indexing m_ControllerNames.
int ControllerIndex(int id)
{
    return id <= -101 && id >= -103 ? -101 - id : -1;
}

// What the profile keeps of the application besides its settings.
APP_STORED_VALUES StoredValues(const CMiruvoApp& app)
{
    APP_STORED_VALUES values;
    std::copy(std::begin(app.m_NoticeBits), std::end(app.m_NoticeBits), values.m_NoticeBits);
    for (int i = 0; i < 3; ++i)
        values.m_ControllerNames[i] = app.GetControllerName(-101 - i);
    return values;
}

} // namespace

int CMiruvoApp::GetOperationMode() const
{
    return m_Settings.m_OperationMode.load();
}

void CMiruvoApp::SetTaskState(int state)
{
    if (!IsValidTaskState(state)) {
        CString text;
        text.Format("  Task state %d is not valid and was not set\n", state);
        LogFileWrite(text);
        return;
    }
    m_TaskState.store(state);
    // The flags can be set together: state 2 followed by 5 leaves both busy and playing at 1 until
    // a state such as 0 clears them.
    if (state == 2 || state == 3) {
        m_Busy.store(1);
    } else if (state == 5) {
        m_Playing.store(1);
    } else {
        m_Busy.store(0);
        m_Playing.store(0);
    }
}

void CMiruvoApp::RememberFolder(CString path, int kind)
{
    if (path.IsEmpty())
        return;
    // The path was taken by value, so ExtractPath works on this function's own copy.
    CString folder = ExtractPath(&path);
    switch (kind) {
    case 0: m_Settings.m_FolderConfigurations = folder; break;
    case 1: m_Settings.m_FolderSongsMiruvo = folder; break;
    case 2: m_Settings.m_FolderSongsSMF = folder; break;
    case 3: m_Settings.m_FolderStylesZorvan = folder; break;
    case 4: m_Settings.m_FolderPerformanceLists = folder; break;
    case 5: m_Settings.m_FolderStylesYamaha = folder; break;
    case 7: m_Settings.m_FolderUserInstruments = folder; break;
    default: break;
    }
    SaveSettings(false);
}

bool CMiruvoApp::LoadSettings()
{
    // The copy starts with the current values, so what the load does not touch comes back
    // unchanged. It is copied back even when the load reports an incomplete configuration.
    APP_STORED_VALUES values = StoredValues(*this);
    bool complete = m_Settings.LoadFromRegistry(&values);
    std::copy(std::begin(values.m_NoticeBits), std::end(values.m_NoticeBits), m_NoticeBits);
    std::copy(std::begin(values.m_ControllerNames), std::end(values.m_ControllerNames), m_ControllerNames);
    return complete;
}

bool CMiruvoApp::SaveSettings(bool toLog)
{
    APP_STORED_VALUES values = StoredValues(*this);
    return m_Settings.SaveToRegistry(toLog, &values);
}

int CMiruvoApp::SelectActiveArranger()
{
    int id = m_Settings.GetActiveQLModel();
    m_ActiveArrangerId.store(id);
    return id;
}

CString CMiruvoApp::GetControllerName(int id) const
{
    int index = ControllerIndex(id);
    return index < 0 ? CString() : m_ControllerNames[index];
}

void CMiruvoApp::SetControllerName(int id, const CString& name)
{
    int index = ControllerIndex(id);
    if (index >= 0)
        m_ControllerNames[index] = name;
}
