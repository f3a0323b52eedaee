#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

// The user's session bus, reached without the window waiting for it.
namespace window {

// Qt's connection to a bus waits for the bus's answer, holding Qt D-Bus's own
// lock meanwhile, and a stopped or silent bus never answers: libdbus then
// waits for ever, and so would the program's end. So the bus is first asked,
// without waiting, whether it answers at all (the start of its handshake on
// a socket of our own); only a bus that has answered within the time limit
// is connected to, on a thread of its own. One that has not is given up for
// this run: the desktop services do without it, as on a desktop without one.
class SessionBus : public QObject {
    Q_OBJECT
  public:
    // A desktop bus answers within milliseconds, one that is starting within
    // a second or two.
    static constexpr std::chrono::milliseconds kTimeLimit{5000};

    explicit SessionBus(std::chrono::milliseconds timeLimit = kTimeLimit,
                        QObject* parent = nullptr);
    // Waits for a connection still being made to a bus that has answered.
    ~SessionBus() override;

  signals:
    // The bus answered in time.
    void Connected(const QDBusConnection& bus);
    // There is no bus, or it did not answer in time; nothing follows.
    void Unavailable();

  private:
    // False when the socket cannot be reached at all.
    bool Ask(const QString& socketPath);
    void EndProbe();
    void Connect();
    void Arrived(const QDBusConnection& bus);
    void GiveUp();

    QTimer timeLimit_;
    // The socket of our own that asks the bus, and what tells its answer.
    int probe_ = -1;
    std::unique_ptr<QSocketNotifier> answered_;
    bool decided_ = false;
    std::thread connecting_;
};

// The socket the session bus listens on, from DBUS_SESSION_BUS_ADDRESS (its
// first "unix:path=" address) or, without it, $XDG_RUNTIME_DIR/bus; empty
// when the bus is reached some other way.
QString SessionBusSocket();

}  // namespace window
