#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <vector>

#include "window/file_manager.h"

class QDBusMessage;

// Desktop notifications at the end of a run or a queue.
namespace window {

// Tells the user a conversion ended; tests replace it.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // summary and body as the user reads them ("Conversion Complete: clip.mp3");
    // the notification's action shows resultPath, a file or a folder.
    virtual void Notify(const QString& summary, const QString& body, const QString& resultPath) = 0;
};

// Notifies through org.freedesktop.Notifications without waiting for the bus.
// Without a notification service nothing happens and nothing is printed.
class DesktopNotifier : public QObject, public Notifier {
    Q_OBJECT
  public:
    DesktopNotifier(QDBusConnection bus, FileManager& fileManager, QObject* parent = nullptr);

    // The bus once it has answered; until then nothing is notified.
    void SetBus(const QDBusConnection& bus);

    void Notify(const QString& summary, const QString& body, const QString& resultPath) override;

  private slots:
    void OnActionInvoked(const QDBusMessage& signal);
    void OnNotificationClosed(const QDBusMessage& signal);

  private:
    // A notification the service has shown: the service's own connection
    // name, so that no other program can trigger our action, its id and what
    // its action shows.
    struct Shown {
        QString service;
        uint id;
        QString resultPath;
    };

    void Remember(const QDBusMessage& reply, const QString& resultPath);
    // The shown notification that signal speaks of, or none.
    std::vector<Shown>::iterator Find(const QDBusMessage& signal);

    QDBusConnection bus_;
    FileManager& fileManager_;
    std::vector<Shown> shown_;
};

}  // namespace window
