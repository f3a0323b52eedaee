#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// A session bus of the test's own, so that no desktop service of the machine
// answers and tests running side by side do not see each other. No service
// can be started on demand on it.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();

    bool IsRunning() const { return !address_.isEmpty(); }
    QString Address() const { return address_; }
    // The daemon stops (SIGSTOP) and goes on (SIGCONT): a stopped one
    // accepts connections and never answers.
    void Stop();
    void Continue();
    // A new connection of its own to the bus, closed with the bus.
    QDBusConnection Connect(const QString& name);
    // Returns once the bus has routed everything conn sent before.
    static void Flush(QDBusConnection& conn);

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

// A socket that takes connections and never says a word, as a bus that hangs.
class SilentSocket {
  public:
    SilentSocket();
    ~SilentSocket();

    bool IsListening() const { return socket_ >= 0; }
    QString Address() const;
    // Connections waiting on it end.
    void Close();

  private:
    QTemporaryDir dir_;
    int socket_ = -1;
};

// A connection that never reached a bus, as on a desktop without one.
QDBusConnection NoBus();

// What Qt's message handler and the standard error received while it lived.
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();

    QString Text();

  private:
    QTemporaryDir dir_;
    int savedError_;
    QtMessageHandler savedHandler_;
};

// Stands in for the desktop's file manager and records what it was asked.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    // Answers every call with an error instead.
    bool Fails = false;
    QList<QStringList> ItemCalls;
    QList<QStringList> FolderCalls;
    QStringList StartupIds;

  public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);

  private:
    void Answer(QList<QStringList>& calls, const QStringList& uris, const QString& startupId);
};

// Stands in for the desktop's notification service; ids count from 41.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> Calls;

  public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);

  private:
    uint nextId_ = 41;
};

// Registers service under its well-known name on conn.
bool Register(QDBusConnection& conn, QObject& service, const QString& name, const QString& path);
