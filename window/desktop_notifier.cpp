/*
 * Sends desktop notifications over D-Bus and opens a notification's result in the file manager
 * when the user activates it. Notify posts its call without blocking; the answer brings the id,
 * which Remember stores in shown_ together with the sender and the result path. Later signals are
 * matched against shown_ by Find: the default action shows the path, a close drops the entry.
 * SetBus does the subscribing, so signals arrive only for a bus that was connected when it was
 * passed in.
 */
#include "window/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>

namespace window {
namespace {

// Used both as the service name and as the interface name, which are the same here.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kDefaultAction = QStringLiteral("default");
// The installed icon and desktop file are both named after the program.
const QString kDesktopName = QStringLiteral("quorvane");
constexpr int kServerDecidesTimeout = -1;
// The answer only tells which notification is ours; a service that takes
// longer is not waited for.
constexpr int kAnswerTimeoutMs = 10000;

}  // namespace

// QDBusConnection has no default constructor, so bus_ must be initialised here although SetBus
// assigns it again.
DesktopNotifier::DesktopNotifier(QDBusConnection bus, FileManager& fileManager, QObject* parent)
    : QObject(parent), bus_(bus), fileManager_(fileManager) {
    SetBus(bus);
}

void DesktopNotifier::SetBus(const QDBusConnection& bus) {
    bus_ = bus;
    if (!bus_.isConnected()) {
        return;
    }
    // Matched by path and interface only: asking the bus who owns the
    // service name would be a call the window waits for. The sender is
    // checked against the one that answered Notify.
    bus_.connect(QString(), kPath, kService, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(QDBusMessage)));
    // A slot taking a QDBusMessage receives the whole signal, including the sender that Find
    // compares. SLOT matches by text, so a renamed slot fails only at run time.
    bus_.connect(QString(), kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(QDBusMessage)));
}

void DesktopNotifier::Notify(const QString& summary, const QString& body,
                             const QString& resultPath) {
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const uint replacesNothing = 0;
    // Keys and labels alternate in this flat list: "default" is the key that comes back in
    // ActionInvoked, "Open Folder" its label.
    const QStringList actions{kDefaultAction, QStringLiteral("Open Folder")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), kDesktopName}};
    // Order and types must give the signature susssasa{sv}i, which is why the zero is a uint and
    // the timeout an int.
    call << QStringLiteral("Quorvane") << replacesNothing << kDesktopName << summary << body
         << actions << hints << kServerDecidesTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerTimeoutMs), this);
    // The path is captured by value because the answer arrives after Notify has returned. An error
    // or a timeout leaves nothing to remember.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, resultPath](QDBusPendingCallWatcher* answered) {
                if (!answered->isError()) {
                    Remember(answered->reply(), resultPath);
                }
                answered->deleteLater();
            });
}

void DesktopNotifier::Remember(const QDBusMessage& reply, const QString& resultPath) {
    // The check also guarantees that first() has an argument to return.
    if (reply.signature() == u"u") {
        shown_.push_back({reply.service(), reply.arguments().first().toUInt(), resultPath});
    }
}

std::vector<DesktopNotifier::Shown>::iterator DesktopNotifier::Find(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (arguments.isEmpty() || arguments.first().typeId() != QMetaType::UInt) {
        return shown_.end();
    }
    const uint id = arguments.first().toUInt();
    return std::find_if(shown_.begin(), shown_.end(), [&](const Shown& each) {
        // Ids are unique only within one service, so the sender has to match too.
        return each.id == id && each.service == signal.service();
    });
}

void DesktopNotifier::OnActionInvoked(const QDBusMessage& signal) {
    const auto shown = Find(signal);
    const QVariantList arguments = signal.arguments();
    if (shown == shown_.end() || arguments.size() < 2 ||
        arguments[1].toString() != kDefaultAction) {
        return;
    }
    // The entry stays in shown_ until NotificationClosed arrives.
    fileManager_.ShowItem(shown->resultPath);
}

void DesktopNotifier::OnNotificationClosed(const QDBusMessage& signal) {
    const auto shown = Find(signal);
    if (shown != shown_.end()) {
        shown_.erase(shown);
    }
}

}  // namespace window
