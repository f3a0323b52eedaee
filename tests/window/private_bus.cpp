/*
 * Gives the D-Bus tests a bus daemon of their own, buses that hang or are missing, a capture of
 * error output, and recording services for the desktop's file manager and notifications.
 * PrivateBus writes a configuration, starts dbus-daemon and takes the address from its output;
 * connections made through it are closed before the daemon ends. Register() puts a recording
 * service on such a connection. Captured messages go into one buffer shared by the whole process,
 * so two OutputCapture objects must not live at the same time.
 */
#include "private_bus.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QFile>
#include <QMutex>
#include <csignal>
#include <cstring>

namespace {

// Only what a session bus needs: no service directories, no includes.
const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Limit for one wait on the daemon's output; the loop in the constructor starts it afresh after
// each piece that arrives.
constexpr int kStartTimeoutMs = 10000;

// Qt D-Bus may warn from its own thread.
QMutex capturedLock;
QString captured;

void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    const QMutexLocker locked(&capturedLock);
    captured += message + u'\n';
}

}  // namespace

// On failure address_ stays empty, which is how IsRunning() tells; callers have to ask before
// connecting.
PrivateBus::PrivateBus() {
    const QString configPath = dir_.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        return;
    }
    config.write(
        QString::fromLatin1(kConfig).arg(dir_.filePath(QStringLiteral("socket"))).toUtf8());
    // Closing flushes the buffered text, so the daemon reads a complete file.
    config.close();
    // A test that dies does not leave its bus behind.
    daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the daemon stays the direct child, so processId() names the process that
    // Stop(), Continue() and terminate() have to reach. The printed address also tells that the
    // bus is listening.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    // Output may arrive in pieces, so the loop goes on until a whole line is there. A timeout or
    // an early exit ends it with no address.
    while (daemon_.waitForReadyRead(kStartTimeoutMs)) {
        if (daemon_.canReadLine()) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
            return;
        }
    }
}

PrivateBus::~PrivateBus() {
    for (const QString& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    // A daemon halted by Stop() acts on SIGTERM only after Continue(), so continue it before the
    // bus is destroyed.
    daemon_.terminate();
    daemon_.waitForFinished();
}

void PrivateBus::Stop() {
    ::kill(pid_t(daemon_.processId()), SIGSTOP);
}

void PrivateBus::Continue() {
    ::kill(pid_t(daemon_.processId()), SIGCONT);
}

QDBusConnection PrivateBus::Connect(const QString& name) {
    // Qt keeps connections by name for the whole process, so each call needs a name not yet in
    // use; the list lets the destructor drop them.
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::Flush(QDBusConnection& conn) {
    // A blocking call to the bus itself. Messages of one connection are handled in order, so the
    // reply to GetId shows that the earlier ones have been routed.
    conn.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

SilentSocket::SilentSocket() {
    const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("socket")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, as the path needs room for its closing zero: with the 108 bytes
    // of Linux, 107 characters fit. The object then stays not listening.
    if (std::size_t(path.size()) >= sizeof(address.sun_path)) {
        return;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // There is no accept() anywhere: the kernel completes connections into the backlog, so a
    // client connects and then waits for an answer.
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket_, 8) != 0) {
        Close();
    }
}

SilentSocket::~SilentSocket() {
    Close();
}

QString SilentSocket::Address() const {
    return QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("socket"));
}

void SilentSocket::Close() {
    // The check allows a second call, as when a test closes the socket and the destructor follows.
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quorvane-bus"),
                                         QStringLiteral("no bus"));
}

// The real standard error is duplicated first, since dup2() below replaces descriptor 2.
OutputCapture::OutputCapture() : savedError_(dup(STDERR_FILENO)) {
    const int file = open(QFile::encodeName(dir_.filePath(QStringLiteral("stderr"))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Redirecting the descriptor itself also catches output that does not pass through Qt's
    // handler.
    dup2(file, STDERR_FILENO);
    close(file);
    captured.clear();
    savedHandler_ = qInstallMessageHandler(CaptureMessage);
}

OutputCapture::~OutputCapture() {
    qInstallMessageHandler(savedHandler_);
    dup2(savedError_, STDERR_FILENO);
    close(savedError_);
}

// Opens the file anew, so each call returns everything written so far. Qt's messages come first
// and the raw output after them, not in order of time.
QString OutputCapture::Text() {
    QFile written(dir_.filePath(QStringLiteral("stderr")));
    written.open(QIODevice::ReadOnly);
    const QMutexLocker locked(&capturedLock);
    return captured + QString::fromUtf8(written.readAll());
}

void StandInFileManager::ShowItems(const QStringList& uris, const QString& startupId) {
    Answer(ItemCalls, uris, startupId);
}

void StandInFileManager::ShowFolders(const QStringList& uris, const QString& startupId) {
    Answer(FolderCalls, uris, startupId);
}

void StandInFileManager::Answer(QList<QStringList>& calls, const QStringList& uris,
                                const QString& startupId) {
    // Recorded before the failure is decided, so tests see refused calls as well.
    calls << uris;
    StartupIds << startupId;
    if (Fails) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
    }
}

uint StandInNotifications::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                  const QString& summary, const QString& body,
                                  const QStringList& actions, const QVariantMap& hints,
                                  int expireTimeout) {
    Calls << Call{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
    // The first call returns 41, the next 42, and so on, also when replacesId is set.
    return nextId_++;
}

bool Register(QDBusConnection& conn, QObject& service, const QString& name, const QString& path) {
    // The object comes first, so whoever sees the name on the bus finds the object behind it. If
    // that fails, the name is not claimed.
    return conn.registerObject(path, &service, QDBusConnection::ExportAllSlots) &&
           conn.registerService(name);
}
