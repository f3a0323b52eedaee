#include "window/session_bus.h"

namespace window {

SessionBus::SessionBus(std::chrono::milliseconds timeLimit, QObject* parent) : QObject(parent) {
    timeLimit_.setSingleShot(true);
    connect(&timeLimit_, &QTimer::timeout, this, &SessionBus::GiveUp);
    timeLimit_.start(timeLimit);
    // The answer comes back through the event loop; the destructor joins the
    // thread before this object, and the events posted to it, are gone.
    connecting_ = std::thread([this] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QMetaObject::invokeMethod(
            this, [this, bus] { Arrived(bus); }, Qt::QueuedConnection);
    });
}

SessionBus::~SessionBus() {
    connecting_.join();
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
    emit Unavailable();
}

}  // namespace window
