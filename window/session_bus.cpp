#include "window/session_bus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstring>

namespace window {
namespace {

// The start of the handshake: a zero byte, then the EXTERNAL mechanism with
// our user id, in hexadecimal digits of its decimal text.
QByteArray AuthRequest() {
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
}

}  // namespace

QString SessionBusSocket() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString bus = QDir(runtime).filePath(QStringLiteral("bus"));
        return !runtime.isEmpty() && QFileInfo::exists(bus) ? bus : QString();
    }
    for (const QString& entry : address.split(u';', Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:"))) {
            continue;
        }
        for (const QString& pair : entry.mid(5).split(u',', Qt::SkipEmptyParts)) {
            if (pair.startsWith(QLatin1String("path="))) {
                // Values are percent-encoded where they need to be.
                return QUrl::fromPercentEncoding(pair.mid(5).toUtf8());
            }
        }
    }
    return QString();
}

SessionBus::SessionBus(std::chrono::milliseconds timeLimit, QObject* parent) : QObject(parent) {
    timeLimit_.setSingleShot(true);
    connect(&timeLimit_, &QTimer::timeout, this, &SessionBus::GiveUp);
    timeLimit_.start(timeLimit);
    const QString socket = SessionBusSocket();
    if (socket.isEmpty()) {
        Connect();  // another transport: Qt is left to reach it
    } else if (!Ask(socket)) {
        // Told once whoever made this object is listening.
        QMetaObject::invokeMethod(this, &SessionBus::GiveUp, Qt::QueuedConnection);
    }
}

SessionBus::~SessionBus() {
    EndProbe();
    if (connecting_.joinable()) {
        connecting_.join();
    }
}

bool SessionBus::Ask(const QString& socketPath) {
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    probe_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const QByteArray request = AuthRequest();
    // A local connection is made or refused at once; the request fits any buffer.
    if (probe_ < 0 ||
        ::connect(probe_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::send(probe_, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) !=
            request.size()) {
        EndProbe();
        return false;
    }
    // Any answer tells the bus is there (the rest of the handshake is
    // libdbus's); the end of the stream tells it is not.
    answered_ = std::make_unique<QSocketNotifier>(probe_, QSocketNotifier::Read);
    connect(answered_.get(), &QSocketNotifier::activated, this, [this] {
        char answer[64];
        const ssize_t got = ::recv(probe_, answer, sizeof(answer), MSG_DONTWAIT);
        EndProbe();
        if (got > 0) {
            Connect();
        } else {
            GiveUp();
        }
    });
    return true;
}

void SessionBus::EndProbe() {
    answered_.reset();
    if (probe_ >= 0) {
        ::close(probe_);
        probe_ = -1;
    }
}

// The answer comes back through the event loop; the destructor joins the
// thread before this object, and the events posted to it, are gone.
void SessionBus::Connect() {
    if (decided_ || connecting_.joinable()) {
        return;
    }
    connecting_ = std::thread([this] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QMetaObject::invokeMethod(
            this, [this, bus] { Arrived(bus); }, Qt::QueuedConnection);
    });
}

void SessionBus::Arrived(const QDBusConnection& bus) {
    if (decided_) {
        return;  // too late: the services started without it
    }
    decided_ = true;
    timeLimit_.stop();
    if (bus.isConnected()) {
        emit Connected(bus);
    } else {
        emit Unavailable();
    }
}

void SessionBus::GiveUp() {
    if (decided_) {
        return;
    }
    decided_ = true;
    EndProbe();
    emit Unavailable();
}

}  // namespace window
