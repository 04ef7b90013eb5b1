// The program's application object: the UI thread's CWinThread, the Qt application and its event
// loop. Constructing it (once, on the main thread) creates the QApplication when there is none,
// makes the calling thread the UI thread, drains the UI thread's queue from the event loop, shows
// the message-box service's boxes as real boxes on the UI thread (asked for from any thread), and
// hands every key press and mouse-button press to PreTranslateMessage before the window gets it.
//
// Windows that are members of the application object are constructed after this base, so the
// QApplication exists when they are.
#pragma once

#include <memory>

#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"
#include "platform/ui/CCmdTarget.h"

class QApplication;
class CWnd;

class CWinApp : public CWinThread, public CCmdTarget {
public:
    // A platform that the Qt application cannot open after all ends the process with the line of
    // CheckWindowSystem and exit code 1.
    explicit CWinApp(const char* appName = "VEXA");
    ~CWinApp() override;

    // Before the application object: whether the window system that the Qt application is to open
    // can be opened. With xcb the one platform Qt tries (-platform, QT_QPA_PLATFORM, or the
    // default) a connection to the X display (-display, else DISPLAY) is made, made again for about
    // a second while the display refuses, and held until the application object's Qt application
    // has its own (a server that loses its last client resets); other platforms are left to Qt.
    // When it cannot be opened, says so in one line on stderr ("VEXA cannot start: the display ":1"
    // cannot be opened.") and returns false.
    static bool CheckWindowSystem(const char* appName = "VEXA");

    // Qt's event loop until the application quits; returns its exit code.
    int Run() override;
    // Ends the event loop with the code.
    void Quit(int exitCode = 0);

    // Sees input before the window it is meant for: key presses (WM_KEYDOWN, WM_SYSKEYDOWN),
    // mouse-button presses in client (WM_xBUTTONDOWN) and frame (WM_NCxBUTTONDOWN) areas and mouse
    // moves. TRUE consumes the input.
    virtual BOOL PreTranslateMessage(MSG* msg);

    CWnd* m_pMainWnd = nullptr;
    const char* const m_pszAppName;

private:
    class Impl;
    std::unique_ptr<Impl> m_Impl;
};

// The application object, or null.
CWinApp* AfxGetApp();
