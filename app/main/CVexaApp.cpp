#include "app/main/CVexaApp.h"

#include <QCloseEvent>
#include <QMainWindow>

#include "app/core/OperationMode.h"
#include "app/ui/frame/CDialogProgress.h"
#include "app/ui/frame/ProgressDialogUpdate.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CWndT.h"

namespace {

class CPlaceholderFrame : public CWndT<QMainWindow> {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (CWinApp* app = AfxGetApp())
            app->Quit(0);
    }
};

}  // namespace

CVexaApp::CVexaApp() : CWinApp("VEXA")
{
}

CVexaApp::~CVexaApp()
{
    // What ExitInstance undoes, in case it did not run.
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

    auto frame = std::make_unique<CPlaceholderFrame>();
    frame->setWindowTitle(QStringLiteral("VEXA"));
    frame->resize(800, 600);
    frame->MarkCreated(false);
    frame->show();
    m_pMainWnd = frame.get();
    m_MainWindow = std::move(frame);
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
    m_MainWindow.reset();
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
