/*
 * Connects the desktop to the request queue through Qt. A later launch sends its file paths over a
 * local socket to the running copy, where they are queued along with drops. A 100 ms timer runs
 * the queue whenever Busy reports nothing in progress, but it starts only after
 * RunDesktopRequestsFromNowOn has set gReady. A session logout bypasses the queue and asks at once
 * whether the document may close.
 */
#include "shell/desktop_qt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSessionManager>
#include <QTimer>

#include "platform/qt/qt_services.h"
#include "platform/tracking.h"
#include "shell/desktop_requests.h"
#include "shell/shell_host_qt.h"

namespace {

constexpr qint64 kMaxRequestBytes = 1 << 20;  // a request longer than this is dropped

QLocalServer* gServer = nullptr;
QTimer* gIdleTimer = nullptr;
bool gReady = false;  // start-up has finished: requests may run

// A socket file that exists but belongs to someone else is never used.
bool OwnedOrAbsent(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) return true;
    return st.st_uid == getuid() && S_ISSOCK(st.st_mode);
}

// Besides modal dialogs and tracking, an open popup menu or a held mouse button counts, so that no
// request runs in the middle of a gesture.
bool Busy() {
    return platform::qt::QtEvents::Polling() || platform::Tracking().Active() ||
           QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr ||
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

void RunWhenIdle() {
    if (!DesktopRequestsPending()) return;
    // A false result means requests are still waiting, so the timer keeps ticking and tries again
    // 100 ms later.
    if (RunDesktopRequests()) gIdleTimer->stop();
    RefreshAfterDesktopRequest();
}

void Schedule() {
    if (gReady && gIdleTimer && !gIdleTimer->isActive()) gIdleTimer->start();
}

// Collects bytes until the sender disconnects, since a request may arrive in several pieces and
// has no other end mark. The heap buffer is shared by both handlers and freed in the disconnected
// one.
void ReadRequest(QLocalSocket* socket) {
    auto* buffer = new QByteArray;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        // Nothing may touch buffer after abort, which can lead to the disconnected handler that
        // deletes it.
        if (buffer->size() > kMaxRequestBytes) socket->abort();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        // An aborted, oversized request also ends up here and is discarded by this second test.
        if (buffer->size() <= kMaxRequestBytes) {
            std::vector<std::string> files;
            for (const QByteArray& line : buffer->split('\n'))
                if (!line.isEmpty()) files.push_back(line.toStdString());
            // An empty list is still posted: it means the program was launched again without
            // files.
            PostOpenDocuments(files);
            Schedule();
        }
        delete buffer;
        socket->deleteLater();
    });
}

void CommitData(QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    // The session cannot wait for a dialog or a tool to end: it is asked again later.
    if (Busy() || !QuitRequest()) {
        manager.cancel();
        return;
    }
    // Reached only when the document has been closed and fine set, so the session manager may go
    // on.
    manager.release();
    RefreshAfterDesktopRequest();
}

}  // namespace

// Both copies must compute the same name to meet. The runtime directory is used only if it exists
// and belongs to this user; otherwise the user id in the name keeps users apart in the shared
// temporary directory.
std::string DesktopSocketName() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).ownerId() == getuid())
        return QDir(runtime).filePath("kelvoc.socket").toStdString();
    return QDir::temp().filePath(QStringLiteral("KelvoC-%1").arg(getuid())).toStdString();
}

std::vector<std::string> CommandLineFiles(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith('-')) continue;
        // Made absolute here because the running copy may have another working directory.
        files.push_back(QFileInfo(arg).absoluteFilePath().toStdString());
    }
    return files;
}

// Sends one path per line, as ReadRequest expects: /a.xyz and /b.xyz become "/a.xyz\n/b.xyz\n".
// With no files, the connection alone carries the message. The waits are bounded, so an
// unresponsive copy cannot hold this launch forever.
bool HandFilesToRunningCopy(const std::vector<std::string>& files) {
    const std::string name = DesktopSocketName();
    if (!OwnedOrAbsent(name)) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(1000)) return false;
    QByteArray request;
    for (const std::string& f : files) request.append(f.data(), static_cast<qsizetype>(f.size())).append('\n');
    socket.write(request);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
    return true;
}

// May be called again: the timer, the logout connection and the server are each set up once, while
// files are queued on every call, before the early return.
void ListenForDesktopRequests(const std::vector<std::string>& files) {
    SetDesktopBusyTest(Busy);
    if (!gIdleTimer) {
        gIdleTimer = new QTimer(qApp);
        gIdleTimer->setInterval(100);
        QObject::connect(gIdleTimer, &QTimer::timeout, qApp, RunWhenIdle);
    }
    static bool logoutConnected = false;
    if (!logoutConnected) {
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, CommitData);
        logoutConnected = true;
    }
    if (!files.empty()) {
        PostOpenDocuments(files);
        Schedule();
    }
    if (gServer) return;
    const std::string name = DesktopSocketName();
    gServer = new QLocalServer(qApp);
    gServer->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(gServer, &QLocalServer::newConnection, gServer, [] {
        while (QLocalSocket* s = gServer->nextPendingConnection()) ReadRequest(s);
    });
    // No copy answered on the socket: a file left there by a crashed run of ours goes.
    if (!gServer->listen(QString::fromStdString(name)) && OwnedOrAbsent(name)) {
        QLocalServer::removeServer(QString::fromStdString(name));
        gServer->listen(QString::fromStdString(name));
    }
}

void DropFiles(const std::vector<std::string>& paths, int16_t window, Point at) {
    PostDroppedFiles(paths, window, at);
    Schedule();
}

void DropPicture(std::vector<uint8_t> pict, int16_t window, Point at) {
    PostDroppedPicture(std::move(pict), window, at);
    Schedule();
}

void RunDesktopRequestsFromNowOn() {
    gReady = true;
    Schedule();
}

// The timer is stopped but kept, so a later ListenForDesktopRequests reuses it. Clearing the busy
// test makes DesktopBusy fall back to tracking alone.
void StopDesktopRequests() {
    gReady = false;
    delete gServer;
    gServer = nullptr;
    if (gIdleTimer) gIdleTimer->stop();
    ClearDesktopRequests();
    SetDesktopBusyTest(nullptr);
}
