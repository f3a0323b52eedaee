#include "window/program.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QUrl>

#include "queue/queue_store.h"
#include "window/picture_resources.h"

namespace window {

namespace {

// A connection by a name nobody uses: not connected, and made at once, before
// the bus is asked for and Qt D-Bus is busy with it.
QDBusConnection NoBusYet() {
    return QDBusConnection(QStringLiteral("quorvane: no bus yet"));
}

}  // namespace

Program::Program(const QString& applicationDirectory, const QStringList& files)
    : files_(NoBusYet(), links_),
      notifier_(NoBusYet(), files_),
      form_(applicationDirectory, options_,
            {.Dialogs = dialogs_,
             .Messages = dialogs_,
             .Links = links_,
             .Failures = failures_,
             .Files = files_,
             .Notifications = notifier_,
             .QueueStorePath = queue::DefaultQueueStorePath()}) {
    QObject::connect(&files_, &DesktopFileManager::ShowFailed, &form_, &Form1::ShowItemFailed);
    QObject::connect(&form_, &Form1::BackgroundRunFinished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&bus_, &SessionBus::Connected, &form_, [this](const QDBusConnection& bus) {
        files_.SetBus(bus);
        notifier_.SetBus(bus);
    });
    form_.AddFiles(files);
}

void DescribeApplication() {
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
}

QStringList FileArguments(const QStringList& arguments) {
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QUrl address(argument);
        // Desktops hand over plain paths for %F, but a file address costs
        // nothing to accept; a path typed in a terminal is taken from there.
        files << QFileInfo(address.isLocalFile() ? address.toLocalFile() : argument)
                     .absoluteFilePath();
    }
    return files;
}

}  // namespace window
