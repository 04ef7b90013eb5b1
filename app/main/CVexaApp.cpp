#include "app/main/CVexaApp.h"

#include "app/core/OperationMode.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/ProgressDialogUpdate.h"
#include "platform/thread/UIThread.h"

CVexaApp::CVexaApp() : CWinApp("VEXA")
{
}

CVexaApp::~CVexaApp()
{
    // What ExitInstance undoes, in case it did not run.
    m_pMainWnd = nullptr;
    m_MainFrame.reset();
    if (g_pMiruvoApp == &m_App)
        g_pMiruvoApp = nullptr;
    if (GetFrameApplication() == this)
        SetFrameApplication(nullptr);
    m_pMainWnd = nullptr;
    RemoveLogSink();
}

bool CVexaApp::InitInstance()
{
    // The lines of the one log go into MIRUVO's log file (while one is open).
    if (!m_LogSinkInstalled) {
        m_PreviousLogSink = SetLogSink(&m_LogSink);
        m_LogSinkInstalled = true;
    }
    g_pMiruvoApp = &m_App;
    SetFrameApplication(this);

    // The main window and its panes; the instruments, their threads and the stored settings join
    // with the start-up sequence.
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame())
        return false;
    m_pMainWnd = frame.get();
    m_MainFrame = std::move(frame);
    // A start with toolbars is complete once the main window exists.
    if (m_App.m_Settings.m_ToolbarsDisplay == 2)
        m_App.m_Settings.m_ToolbarsDisplay = 1;
    m_MainFrame->InitPaneLayout();
    m_MainFrame->ShowToolbars();
    m_MainFrame->OnRefreshToolbarCombos();
    m_MainFrame->show();
    m_App.SetTaskState(1);
    return true;
}

int CVexaApp::Run()
{
    m_RunResult = CWinApp::Run();
    return m_RunResult;
}

int CVexaApp::ExitInstance()
{
    m_pMainWnd = nullptr;
    m_MainFrame.reset();
    m_App.m_pPartView = nullptr;
    m_App.m_pTrackView = nullptr;
    m_App.m_pTableView = nullptr;
    SetFrameApplication(nullptr);
    g_pMiruvoApp = nullptr;
    RemoveLogSink();
    return m_RunResult;
}

void CVexaApp::RemoveLogSink()
{
    if (m_LogSinkInstalled) {
        SetLogSink(m_PreviousLogSink);
        m_LogSinkInstalled = false;
    }
}

void CVexaApp::UpdateProgressDialog(int position, int total, bool pictureOnly)
{
    // A window is touched only on the UI thread; other threads post the call there.
    if (!IsUIThread())
        return;
    if (!m_App.m_DlgProgress) {
        if (total == 0 || position != 0)
            return;  // only an opening call needs the window
        m_App.m_DlgProgress = MakeUiObject<CDialogProgress>();
    }
    ProgressDialogUpdate(*m_App.m_DlgProgress, position, total, pictureOnly ? 1 : 0);
}

// The instruments and their MIDI devices come with start-up; until then there are none.
bool CVexaApp::IsModelPortPresent(int /*instrumentId*/)
{
    return false;
}

bool CVexaApp::EditInstrumentPorts(int /*instrumentId*/)
{
    return false;
}

CInstrument* CVexaApp::FindInstrument(int /*instrumentId*/)
{
    return nullptr;
}

void CVexaApp::GetInstrumentNames(const CInstrument* /*instrument*/, CString* longName, CString* modelName)
{
    if (longName)
        longName->Empty();
    if (modelName)
        modelName->Empty();
}

int CVexaApp::GetOperationMode()
{
    return m_App.GetOperationMode();
}

CString CVexaApp::GetOperationModeName(int mode)
{
    return IsValidOperationMode(mode) ? CString(OperationModeTable[mode].Name) : CString();
}

void CVexaApp::GetVersion(int* major, int* minor, int* build)
{
    // The file version is 0.0.0 until start-up reads it.
    if (major)
        *major = 0;
    if (minor)
        *minor = 0;
    if (build)
        *build = 0;
}

void CVexaApp::GetDisplayScale(float* x, float* y)
{
    // 1.0 until start-up measures the screen.
    if (x)
        *x = 1.0f;
    if (y)
        *y = 1.0f;
}

bool CVexaApp::QueryDiscardChanges(bool /*performanceListManager*/, bool /*songAndStyle*/, bool /*arrangerLists*/)
{
    // No song, style or performance list is loaded yet.
    return true;
}

void CVexaApp::PrepareExit()
{
    m_App.SetTaskState(11);
}

void CVexaApp::UpdateStatusPanes(bool monitor)
{
    if (!m_MainFrame || m_App.m_TaskState.load() == 0)
        return;
    m_MainFrame->SetOutputPaneAutoHide(TRUE, monitor ? 1 : 0, m_App.m_Settings.m_MonitorDocking);
    m_MainFrame->ShowOutputPane(FALSE, monitor ? 1 : 0);
}

bool CVexaApp::GetCurrentStyleElement(int* /*division*/, int* /*variation*/, int* /*chordType*/)
{
    return false;  // no style is loaded
}

void CVexaApp::SetPaneViews(CPartView* partView, CTrackView* trackView, CTableView* tableView)
{
    m_App.m_pPartView = partView;
    m_App.m_pTrackView = trackView;
    m_App.m_pTableView = tableView;
}

bool CVexaApp::GetInstrumentNamesById(int /*instrumentId*/, CString* familyName, CString* modelName)
{
    if (familyName)
        familyName->Empty();
    if (modelName)
        modelName->Empty();
    return false;
}

bool CVexaApp::GetInstrumentBaseColour(int /*instrumentId*/, DWORD* /*colour*/)
{
    return false;
}

MONITOR_STATE_TYPE* CVexaApp::GetMonitorState(int /*instrumentId*/)
{
    return nullptr;
}

DWORD CVexaApp::GetMidiThreadId(int /*instrumentId*/, bool /*output*/)
{
    return 0;
}

bool CVexaApp::GetSoundName(int /*instrumentId*/, int /*program*/, int /*bankMsb*/, int /*bankLsb*/, CString* /*name*/)
{
    return false;
}

bool CVexaApp::IsArranger(int /*instrumentId*/)
{
    return false;
}

bool CVexaApp::IsStyleControlChannel(int /*instrumentId*/, int /*channel*/)
{
    return false;
}

bool CVexaApp::IsPerformanceChannel(int /*instrumentId*/, int /*channel*/)
{
    return false;
}

bool CVexaApp::GetStyleNameByBank(int /*instrumentId*/, int /*bankMsb*/, int /*bankLsb*/, CString* /*name*/)
{
    return false;
}

bool CVexaApp::SaveRecording(int /*instrumentId*/, bool /*merge*/, bool /*ask*/, char /*format*/, CTrackMIDI* /*track*/)
{
    return false;  // the recording writer comes with the application's commands
}
