// The program's Qt application class: the UI thread and its event loop (CWinApp), the application
// object with the model (m_App) and what the small windows ask of the application
// (CFrameApplication). It is the one place where start-up (InitInstance) and shutdown
// (ExitInstance) put model, threads and windows together and take them apart.
//
// main() makes the one object, on the main thread; it is never a static object, whose Qt
// application would outlive what Qt tears down at exit.
#pragma once

#include <memory>

#include "app/core/CMiruvoApp.h"
#include "app/ui/frame/CFrameApplication.h"
#include "platform/ui/CWinApp.h"
#include "suite/LogFile.h"


class CVexaApp : public CWinApp, public CFrameApplication {
public:
    CVexaApp();
    ~CVexaApp() override;

    // Start-up: installs MIRUVO's log file as the sink of the one log and the application object,
    // and shows the main window. False ends the program without a main window.
    bool InitInstance() override;
    // Shutdown: closes the main window, uninstalls the application object and the log sink; returns
    // the exit code of the event loop.
    int ExitInstance() override;
    // The event loop; its exit code is what ExitInstance returns.
    int Run() override;

    void UpdateProgressDialog(int position, int total, bool pictureOnly) override;
    bool IsModelPortPresent(int instrumentId) override;
    bool EditInstrumentPorts(int instrumentId) override;
    CInstrument* FindInstrument(int instrumentId) override;
    void GetInstrumentNames(const CInstrument* instrument, CString* longName, CString* modelName) override;
    int GetOperationMode() override;
    CString GetOperationModeName(int mode) override;
    void GetVersion(int* major, int* minor, int* build) override;

    // The model and the windows it holds; destroyed before the Qt application (the base).
    CMiruvoApp m_App;

private:
    // Stands in for the main frame until it exists; closing it ends the event loop.
    std::unique_ptr<CWnd> m_MainWindow;
    int m_RunResult = 0;
    CLogFileSink m_LogSink;
    ILogSink* m_PreviousLogSink = nullptr;
    bool m_LogSinkInstalled = false;

    void RemoveLogSink();
};
