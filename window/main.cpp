#include <QApplication>

#include "controls/accessibility.h"
#include "window/desktop_notifier.h"
#include "window/dialogs.h"
#include "window/failure_box.h"
#include "window/file_manager.h"
#include "window/form1.h"
#include "window/options_store.h"
#include "window/picture_resources.h"
#include "window/web_links.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controls::InstallAccessibility();
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.2"));
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    QApplication::setWindowIcon(window::ProgramIcon());

    window::SettingsOptionsStore options;
    window::DesktopDialogs dialogs;
    window::DesktopLinkOpener links;
    window::DesktopFailureBoxes failures;
    window::DesktopFileManager files(QDBusConnection::sessionBus(), links);
    window::DesktopNotifier notifier(QDBusConnection::sessionBus(), files);
    window::Form1 form(QCoreApplication::applicationDirPath(), options,
                       {.Dialogs = dialogs,
                        .Messages = dialogs,
                        .Links = links,
                        .Failures = failures,
                        .Files = files,
                        .Notifications = notifier});
    form.show();
    return app.exec();
}
