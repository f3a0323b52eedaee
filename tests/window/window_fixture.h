#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "tests/support/qstring_printer.h"
#include "window/desktop_notifier.h"
#include "window/failure_box.h"
#include "window/file_manager.h"
#include "window/form1.h"
#include "window/kept_between_runs.h"

// Answers the window's dialogs from prepared replies and records each call.
class ScriptedDesktop : public window::FileDialogs,
                        public window::MessageBoxes,
                        public window::LinkOpener,
                        public window::FailureBoxes,
                        public window::FileManager,
                        public window::Notifier {
  public:
    QStringList OpenFiles(QWidget* parent, const QString& title, const QString& filter,
                          const QString& lastFile) override;
    QString ChooseDirectory(QWidget* parent, const QString& title,
                            const QString& startDirectory) override;
    void ShowExclamation(QWidget* parent, const QString& text, const QString& title) override;
    window::CloseChoice AskOnClose(QWidget* parent, const QString& folder) override;
    bool OpenLink(const QString& address) override;
    void ShowFailure(QWidget* parent, const QString& text, const QString& title,
                     const QStringList& lastLines) override;
    void ShowItem(const QString& path) override;
    void Notify(const QString& summary, const QString& body, const QString& resultPath) override;

    // The next answers of the input dialog, each a choice of one file or
    // several, taken before FileReplies; an empty choice is a cancelled dialog.
    QList<QStringList> FileChoices;
    // The next answers; an empty text is a cancelled dialog.
    QStringList FileReplies;
    QStringList DirectoryReplies;

    QStringList FileTitles;
    QStringList FileFilters;
    QStringList LastFiles;
    int DirectoryDialogs = 0;
    QStringList Messages;  // "title: text"
    // The next answers to closing while files convert; the design's
    // "Keep Converting" when none is left. With RealCloseQuestion the real
    // box is shown instead.
    QList<window::CloseChoice> CloseChoices;
    bool RealCloseQuestion = false;
    QStringList CloseFolders;  // the folder of each question asked
    QStringList OpenedLinks;
    // Whether the desktop has a program for the links it is asked to open.
    bool LinksOpen = true;
    QStringList Failures;  // "title: text", then the lines one a line
    QStringList ShownItems;
    QStringList Notifications;  // "summary | body | result"
};

// A window on a temporary application directory and options file, with a
// stand-in converter the test gives its behaviour, for a user whose home (and
// its XDG folders) is a temporary directory as well.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest();
    ~WindowTest() override;

    QString AppDir() const { return appDir_.path(); }
    QString InApp(const QString& name) const { return appDir_.filePath(name); }
    QString OptionsFile() const { return appDir_.filePath(QStringLiteral("options.conf")); }

    // Steps for the stand-in converter, one per line (tests/support/stand_in_converter.cpp).
    void InstallConverter(const QStringList& behaviour);
    void StoreOptions(const QList<std::pair<QString, QString>>& options);
    QString StoredOption(const QString& key) const;

    // Starts the window (and shows it); Restart closes it first, as the user would.
    void Start();
    // Starts on another store than the test's options file.
    void StartWith(std::unique_ptr<window::SettingsOptionsStore> options);
    void Restart();
    void Close();

    window::Form1& Form() { return *form_; }
    const window::Form1Controls& Controls() const { return form_->Controls(); }

    // What a user can press: the button must be shown and enabled.
    void Press(Button* button);
    // Picks the input file through the input dialog.
    void ChooseInput(const QString& path);
    QString MakeInputFile(const QString& name);

    bool WaitForState(window::WindowState state);
    bool WaitUntil(const std::function<bool()>& done);

    QString Home() const { return home_.path(); }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QByteArray savedConfigHome_;
    QTemporaryDir appDir_;
    // Where Start has the window keep its queue; empty: it is not kept.
    std::string queueStorePath_;
    ScriptedDesktop desktop_;
    std::unique_ptr<window::SettingsOptionsStore> options_;
    std::unique_ptr<window::Form1> form_;
};
