#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <thread>

// The user's session bus, reached without the window waiting for it.
namespace window {

// Connects to the session bus on a thread of its own: Qt's connection waits
// for the bus's answer (up to libdbus's 25 s), holding Qt D-Bus's own lock
// meanwhile, and a stopped or silent bus never answers. A bus that has not
// answered within the time limit is given up for this run: the desktop
// services do without it, as on a desktop without a bus.
class SessionBus : public QObject {
    Q_OBJECT
  public:
    // A desktop bus answers within milliseconds, one that is starting within
    // a second or two.
    static constexpr std::chrono::milliseconds kTimeLimit{5000};

    explicit SessionBus(std::chrono::milliseconds timeLimit = kTimeLimit,
                        QObject* parent = nullptr);
    // Waits for a connection still being made; only a bus that stays silent
    // makes this wait, until libdbus gives up.
    ~SessionBus() override;

  signals:
    // The bus answered in time.
    void Connected(const QDBusConnection& bus);
    // There is no bus, or it did not answer in time; nothing follows.
    void Unavailable();

  private:
    void Arrived(const QDBusConnection& bus);
    void GiveUp();

    QTimer timeLimit_;
    bool decided_ = false;
    std::thread connecting_;
};

}  // namespace window
