#include "platform/ui/CWinApp.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/thread/UIThread.h"
#include "platform/ui/QtMessageBoxes.h"
#include "platform/ui/UiTypes.h"

namespace {

CWinApp* g_App = nullptr;

// The process's command line for QApplication, which keeps pointers into it for its lifetime.
struct CommandLine {
    std::vector<std::string> words;
    std::vector<char*> argv;
    int argc = 0;

    CommandLine()
    {
        if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
            std::string word;
            int ch;
            while ((ch = std::fgetc(file)) != EOF) {
                if (ch == '\0') {
                    words.push_back(word);
                    word.clear();
                } else {
                    word += static_cast<char>(ch);
                }
            }
            if (!word.empty())
                words.push_back(word);
            std::fclose(file);
        }
        if (words.empty())
            words.emplace_back("VEXA");
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        argc = static_cast<int>(words.size());
    }
};

CommandLine& TheCommandLine()
{
    static CommandLine line;
    return line;
}

// A display that refuses a connection is asked again, for about a second.
constexpr int kDisplayTries = 10;
constexpr std::chrono::milliseconds kDisplayPause{100};

// The value after one of Qt's own options ("-name value" or "--name value"), or null.
const char* QtOptionValue(const char* name)
{
    const std::vector<std::string>& words = TheCommandLine().words;
    const std::string option = std::string("-") + name;
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == option || word == "-" + option)
            return words[i + 1].c_str();
    }
    return nullptr;
}

// The platforms Qt tries in turn, separated by ';': -platform, else QT_QPA_PLATFORM, else
// wayland before xcb in a session that names a Wayland compositor, else xcb (this system's default).
std::string PlatformNames()
{
    if (const char* named = QtOptionValue("platform"))
        return named;
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    if (variable && *variable)
        return variable;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if ((wayland && *wayland) || (session && std::strcmp(session, "wayland") == 0))
        return "wayland;xcb";
    return "xcb";
}

// Whether xcb is the one platform Qt tries (options after ':' aside).
bool OnlyXcb(const std::string& platforms)
{
    size_t start = 0;
    while (start <= platforms.size()) {
        size_t end = platforms.find(';', start);
        if (end == std::string::npos)
            end = platforms.size();
        const std::string entry = platforms.substr(start, end - start);
        if (entry.substr(0, entry.find(':')) != "xcb")
            return false;
        start = end + 1;
    }
    return true;
}

// The X display that xcb opens: -display, else DISPLAY; empty when neither names one.
std::string XDisplayName()
{
    if (const char* named = QtOptionValue("display"))
        return named;
    const char* variable = std::getenv("DISPLAY");
    return variable ? variable : "";
}

// The connection of the display check, held until the Qt application has its own: an X server
// whose last client leaves resets, and a Qt connection made meanwhile waits or is refused.
xcb_connection_t* g_CheckConnection = nullptr;

void ReleaseCheckConnection()
{
    if (g_CheckConnection)
        xcb_disconnect(g_CheckConnection);
    g_CheckConnection = nullptr;
}

// Connects to the X display and holds the connection (g_CheckConnection); a refusal is asked again
// after a pause, a name that does not parse is not.
bool XDisplayOpens(const std::string& display)
{
    ReleaseCheckConnection();
    for (int attempt = 1;; ++attempt) {
        xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
        const int error = xcb_connection_has_error(connection);
        if (error == 0) {
            g_CheckConnection = connection;
            return true;
        }
        xcb_disconnect(connection);
        if (error == XCB_CONN_CLOSED_PARSE_ERR || attempt == kDisplayTries)
            return false;
        std::this_thread::sleep_for(kDisplayPause);
    }
}

// The one line of a start that cannot open its window system, on stderr.
void RefuseWindowSystem(const char* appName)
{
    const std::string platforms = PlatformNames();
    std::string what;
    if (!OnlyXcb(platforms))
        what = "the platform \"" + platforms + "\" cannot be opened";
    else if (XDisplayName().empty())
        what = "no display is set (DISPLAY is empty)";
    else
        what = "the display \"" + XDisplayName() + "\" cannot be opened";
    std::fprintf(stderr, "%s cannot start: %s.\n", appName, what.c_str());
}

// While the Qt application is made: Qt's end of a start whose platform cannot be opened (abort)
// becomes the refusal and exit code 1; other messages go on to the handler before.
QtMessageHandler g_QtHandlerBefore = nullptr;
const char* g_RefusingApp = "VEXA";

void RefuseOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        g_QtHandlerBefore(type, context, text);
        return;
    }
    RefuseWindowSystem(g_RefusingApp);
    std::_Exit(EXIT_FAILURE);
}

// Wakes the event loop when the UI thread's queue gets work. An eventfd, which lives as long as
// the process, so that a wake-up in flight on another thread never meets a closed descriptor.
int WakeDescriptor()
{
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

void WakeEventLoop(void* /*context*/)
{
    std::uint64_t one = 1;
    ssize_t written = ::write(WakeDescriptor(), &one, sizeof(one));
    (void)written;  // a full counter means a wake-up is pending anyway
}

UINT VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_F10: return VK_F10;
    default: break;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<UINT>(key);
    return static_cast<UINT>(key & 0xFF);
}

LPARAM PointOf(const QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    return static_cast<LPARAM>((p.x() & 0xFFFF) | (p.y() & 0xFFFF) << 16);
}

// Turns an input event into the message PreTranslateMessage sees; false for other events.
bool MessageOf(const QEvent* event, MSG* msg)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<const QKeyEvent*>(event);
        bool system = (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F10;
        msg->message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg->wParam = VirtualKeyOf(key->key());
        msg->lParam = 0;
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
        auto* mouse = static_cast<const QMouseEvent*>(event);
        bool frame = event->type() == QEvent::NonClientAreaMouseButtonPress;
        switch (mouse->button()) {
        case Qt::LeftButton: msg->message = frame ? WM_NCLBUTTONDOWN : WM_LBUTTONDOWN; break;
        case Qt::RightButton: msg->message = frame ? WM_NCRBUTTONDOWN : WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg->message = frame ? WM_NCMBUTTONDOWN : WM_MBUTTONDOWN; break;
        default: return false;
        }
        msg->wParam = 0;
        msg->lParam = PointOf(mouse);
        return true;
    }
    case QEvent::MouseMove:
        msg->message = WM_MOUSEMOVE;
        msg->wParam = 0;
        msg->lParam = PointOf(static_cast<const QMouseEvent*>(event));
        return true;
    default:
        return false;
    }
}

}  // namespace

class CWinApp::Impl : public QObject {
public:
    explicit Impl(CWinApp* app) : m_App(app) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        MSG msg;
        if (!MessageOf(event, &msg))
            return QObject::eventFilter(watched, event);
        // An event that the receiver passes on to its parent comes by again; ask once.
        auto* input = static_cast<QInputEvent*>(event);
        if (event == m_Last && input->timestamp() == m_LastTime)
            return false;
        m_Last = event;
        m_LastTime = input->timestamp();
        return m_App->PreTranslateMessage(&msg) != FALSE;
    }

    CWinApp* m_App;
    std::unique_ptr<QApplication> m_OwnApp;
    std::unique_ptr<QSocketNotifier> m_Wake;
    MessageBoxHandler m_PreviousBoxes;
    const QEvent* m_Last = nullptr;
    quint64 m_LastTime = 0;
};

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "VEXA"), m_Impl(std::make_unique<Impl>(this))
{
    g_App = this;
    if (!QApplication::instance()) {
        CommandLine& line = TheCommandLine();
        g_RefusingApp = m_pszAppName;
        g_QtHandlerBefore = qInstallMessageHandler(&RefuseOnFatalMessage);
        m_Impl->m_OwnApp = std::make_unique<QApplication>(line.argc, line.argv.data());
        qInstallMessageHandler(g_QtHandlerBefore);
    }
    // The Qt application holds its display now: the check's connection may go.
    ReleaseCheckConnection();
    QApplication::setApplicationName(QString::fromLatin1(m_pszAppName));
    UIThreadAttach(this);
    qApp->installEventFilter(m_Impl.get());

    m_Impl->m_Wake = std::make_unique<QSocketNotifier>(WakeDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_Impl->m_Wake.get(), &QSocketNotifier::activated, [] {
        std::uint64_t count;
        while (::read(WakeDescriptor(), &count, sizeof(count)) > 0) {
        }
        PumpUIThread();
    });
    SetUIWakeCallback(&WakeEventLoop, nullptr);
    m_Impl->m_PreviousBoxes = SetMessageBoxHandler(&QtMessageBoxHandler);
}

CWinApp::~CWinApp()
{
    SetMessageBoxHandler(std::move(m_Impl->m_PreviousBoxes));
    SetUIWakeCallback(nullptr, nullptr);
    m_Impl->m_Wake.reset();
    if (qApp)
        qApp->removeEventFilter(m_Impl.get());
    UIThreadDetach();
    m_Impl->m_OwnApp.reset();
    if (g_App == this)
        g_App = nullptr;
}

int CWinApp::Run()
{
    // What was posted before the loop started runs in the loop, so that it may end it.
    QTimer::singleShot(0, m_Impl.get(), [] { PumpUIThread(); });
    return QApplication::exec();
}

void CWinApp::Quit(int exitCode)
{
    QApplication::exit(exitCode);
}

bool CWinApp::CheckWindowSystem(const char* appName)
{
    if (!OnlyXcb(PlatformNames()) || XDisplayOpens(XDisplayName()))
        return true;
    RefuseWindowSystem(appName);
    return false;
}

BOOL CWinApp::PreTranslateMessage(MSG* /*msg*/)
{
    return FALSE;
}

CWinApp* AfxGetApp()
{
    return g_App;
}
