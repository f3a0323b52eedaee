#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "window/desktop_notifier.h"
#include "window/dialogs.h"
#include "window/failure_box.h"
#include "window/file_manager.h"
#include "window/form1.h"
#include "window/kept_between_runs.h"
#include "window/session_bus.h"
#include "window/web_links.h"

// The program as the desktop starts it: the user's stored options, the
// desktop's dialogs, links, file manager and notifications, and the window
// on them. The benchmark of the start-up builds exactly this.
namespace window {

class Program {
  public:
    // The window finds its converter in applicationDirectory; files named
    // when the program was started are taken as a drop would be.
    Program(const QString& applicationDirectory, const QStringList& files);

    Form1& Window() { return form_; }

  private:
    SettingsOptionsStore options_;
    DesktopDialogs dialogs_;
    DesktopLinkOpener links_;
    DesktopFailureBoxes failures_;
    DesktopFileManager files_;
    DesktopNotifier notifier_;
    Form1 form_;
    // Asked last: while Qt D-Bus makes the connection, it holds the lock that
    // making the services' connections takes.
    SessionBus bus_;
};

// The application's names and icon, set before any window is made.
void DescribeApplication();

// The files among the program's arguments (everything after the program's
// own name); an argument in the form of a file address is taken as the file.
QStringList FileArguments(const QStringList& arguments);

}  // namespace window
