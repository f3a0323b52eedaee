#pragma once

#include <QStringList>

#include "window/desktop_notifier.h"
#include "window/dialogs.h"
#include "window/failure_box.h"
#include "window/file_manager.h"
#include "window/form1.h"
#include "window/web_links.h"

// A desktop that answers the input dialog with a prepared choice and lets
// everything else pass: for programs that drive the window without a person.
class QuietDesktop : public window::FileDialogs,
                     public window::MessageBoxes,
                     public window::LinkOpener,
                     public window::FailureBoxes,
                     public window::FileManager,
                     public window::Notifier {
  public:
    QStringList OpenFiles(QWidget*, const QString&, const QString&, const QString&) override {
        return choice;
    }
    QString ChooseDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    void ShowExclamation(QWidget*, const QString&, const QString&) override {}
    window::CloseChoice AskOnClose(QWidget*, const QString&) override {
        return window::CloseChoice::KeepRunning;
    }
    bool OpenLink(const QString&) override { return true; }
    void ShowFailure(QWidget*, const QString&, const QString&, const QStringList&) override {}
    void ShowItem(const QString&) override {}
    void Notify(const QString&, const QString&, const QString&) override {}

    // Every service the window asks for, answered by this desktop.
    window::Form1Services Services() {
        return {.Dialogs = *this,
                .Messages = *this,
                .Links = *this,
                .Failures = *this,
                .Files = *this,
                .Notifications = *this};
    }

    QStringList choice;
};
