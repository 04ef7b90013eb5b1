/*
 * Lets one start of a program hold a lock and later starts ask it to show its windows. Claim locks
 * a file in a private folder and, when it is first, listens on a local socket beside it; a start
 * that gets Running can call AskRunningToRaise, whose short line over that socket triggers the
 * first one's callback. Both paths derive from the program path, so copies in different places do
 * not block each other. The lock alone decides who is first; the socket only serves to reach the
 * holder.
 */
#include "drvsettings/CSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include "platform/base/Log.h"

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr qint64 kRequestLimit = 64;

// The folder, made when missing, ours and closed to others; false when it cannot be had.
bool MakePrivateFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    // Each missing level on the way; only the last is made private.
    for (size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
        // For /a/b/c the levels are /a, /a/b and /a/b/c; on the last round find gives npos and
        // substr takes the whole path.
        std::string level = folder.substr(0, at);
        bool last = at == std::string::npos;
        if (::mkdir(level.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
        if (last)
            break;
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link in the folder's place is refused, as is a
    // folder owned by another user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // A folder of ours found at 0755 has 055 in the masked bits and is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

}  // namespace

CSingleInstance::CSingleInstance(std::string programPath) : m_ProgramPath(std::move(programPath))
{
    std::string folder = Folder();
    if (!folder.empty()) {
        std::string name = NameOf(m_ProgramPath);
        m_SocketPath = folder + "/" + name;
        m_LockPath = m_SocketPath + ".lock";
    }
}

CSingleInstance::~CSingleInstance()
{
    if (m_Server) {
        m_Server->close();
        m_Server.reset();
    }
    if (m_LockFd >= 0) {
        // The socket goes while the lock is still held, so that no later start loses its own.
        ::close(m_LockFd);
        m_LockFd = -1;
    }
}

std::string CSingleInstance::NameOf(const std::string& programPath)
{
    QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(programPath), QCryptographicHash::Sha256);
    // 16 bytes of the hash give 32 hex digits, so the name has 47 characters however long the
    // program path is. That matters because socket paths have a small length limit.
    return "DriverSettings-" + hash.left(16).toHex().toStdString();
}

// An unset or relative value is passed over for the next variable. An empty result leaves
// m_SocketPath empty, and Claim then answers Unavailable.
std::string CSingleInstance::Folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/DriverSettings";
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/VEXA/DriverSettings";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/VEXA/DriverSettings";
    return std::string();
}

CSingleInstance::State CSingleInstance::Claim(std::function<void()> onRaise)
{
    if (m_LockFd >= 0)
        return State::First;
    if (m_SocketPath.empty() || !MakePrivateFolder(Folder())) {
        LogWrite(LogCategory::Ui, "DriverSettings: no private folder for the single-instance lock");
        return State::Unavailable;
    }
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock after this process ended.
    int fd = ::open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        LogWrite(LogCategory::Ui, "DriverSettings: lock %s cannot be opened (%s)", m_LockPath.c_str(),
                 std::strerror(errno));
        return State::Unavailable;
    }
    // The kernel drops the lock when its last descriptor closes, even after a crash, so a leftover
    // lock file does not block a start. LOCK_NB answers at once instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return State::Running;
        LogWrite(LogCategory::Ui, "DriverSettings: lock %s cannot be taken (%s)", m_LockPath.c_str(),
                 std::strerror(error));
        return State::Unavailable;
    }
    m_LockFd = fd;

    // A socket left by a start that ended without cleaning up is ours to replace.
    QLocalServer::removeServer(QString::fromStdString(m_SocketPath));
    m_Server = std::make_unique<QLocalServer>();
    m_Server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_Server->listen(QString::fromStdString(m_SocketPath))) {
        LogWrite(LogCategory::Ui, "DriverSettings: %s cannot listen (%s); a second start cannot raise this one",
                 m_SocketPath.c_str(), m_Server->errorString().toStdString().c_str());
        m_Server.reset();
        return State::First;
    }
    QLocalServer* server = m_Server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onRaise] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto received = std::make_shared<QByteArray>();
            auto take = [socket, received, onRaise] {
                // A request may arrive in pieces, so the bytes gather in received. With 6 bytes
                // kept, at most 58 more are read.
                received->append(socket->read(kRequestLimit - received->size()));
                if (received->startsWith(kRaiseRequest)) {
                    socket->disconnectFromServer();
                    if (onRaise)
                        onRaise();
                } else if (received->size() >= kRequestLimit || received->contains('\n')) {
                    socket->disconnectFromServer();
                }
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
            // Bytes that came in before readyRead was connected may bring no further signal, so
            // they are taken here.
            if (socket->bytesAvailable() > 0)
                take();
        }
    });
    return State::First;
}

// Each of the three waits may use the whole boundMs, so a bound of 500 can add up to about 1500
// ms.
bool CSingleInstance::AskRunningToRaise(int boundMs)
{
    if (m_SocketPath.empty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(m_SocketPath));
    if (!socket.waitForConnected(boundMs)) {
        LogWrite(LogCategory::Ui, "DriverSettings: the running start cannot be reached (%s)",
                 socket.errorString().toStdString().c_str());
        return false;
    }
    socket.write(kRaiseRequest, sizeof(kRaiseRequest) - 1);
    // waitForBytesWritten is also false when nothing is left to write, hence the second test.
    bool sent = socket.waitForBytesWritten(boundMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(boundMs);
    if (!sent)
        LogWrite(LogCategory::Ui, "DriverSettings: the request to raise the running start did not go out");
    return sent;
}

void RaiseAppletWindows()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() && !window->isMinimized())
            continue;
        if (!qobject_cast<QDialog*>(window))
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
    }
    // Done last, so that the modal dialog, the one that takes input, ends up above the others.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->isMinimized())
            modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
    LogWrite(LogCategory::Ui, "DriverSettings: raised for a second start");
}
