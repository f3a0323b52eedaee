/*
 * Runs the real window against a scripted desktop and a home directory of its own, so that tests
 * need neither a user nor the user's settings. A test queues its answers and writes stored options
 * first, then starts the window, presses buttons and waits for a state. The desktop takes each
 * answer from the front of its queue and records what it was asked or told. Closing syncs the
 * options to disk, where they are read back through separate settings objects.
 */
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "tests/support/stand_in.h"

// A queued list in FileChoices is returned whole and goes before the single paths in FileReplies.
// With both empty the dialog counts as cancelled.
QStringList ScriptedDesktop::OpenFiles(QWidget*, const QString& title, const QString& filter,
                                       const QString& lastFile) {
    FileTitles << title;
    FileFilters << filter;
    LastFiles << lastFile;
    if (!FileChoices.isEmpty()) {
        return FileChoices.takeFirst();
    }
    const QString reply = FileReplies.isEmpty() ? QString() : FileReplies.takeFirst();
    // An empty reply becomes an empty list, not a list holding one empty name.
    return reply.isEmpty() ? QStringList() : QStringList{reply};
}

QString ScriptedDesktop::ChooseDirectory(QWidget*, const QString&, const QString&) {
    ++DirectoryDialogs;
    return DirectoryReplies.isEmpty() ? QString() : DirectoryReplies.takeFirst();
}

void ScriptedDesktop::ShowExclamation(QWidget*, const QString& text, const QString& title) {
    Messages << title + QStringLiteral(": ") + text;
}

window::CloseChoice ScriptedDesktop::AskOnClose(QWidget* parent, const QString& folder) {
    CloseFolders << folder;
    // The folder is recorded first, so it can be checked whichever way the answer comes about. The
    // real dialog blocks until something answers it.
    if (RealCloseQuestion) {
        return window::DesktopDialogs().AskOnClose(parent, folder);
    }
    return CloseChoices.isEmpty() ? window::CloseChoice::KeepRunning : CloseChoices.takeFirst();
}

bool ScriptedDesktop::OpenLink(const QString& address) {
    OpenedLinks << address;
    return LinksOpen;
}

void ScriptedDesktop::ShowFailure(QWidget*, const QString& text, const QString& title,
                                  const QStringList& lastLines) {
    Failures << title + QStringLiteral(": ") + text;
    // Appends the lines one by one, so a failure takes one entry plus one for each line.
    Failures << lastLines;
}

void ScriptedDesktop::ShowItem(const QString& path) {
    ShownItems << path;
}

void ScriptedDesktop::Notify(const QString& summary, const QString& body,
                             const QString& resultPath) {
    Notifications << summary + QStringLiteral(" | ") + body + QStringLiteral(" | ") + resultPath;
}

// The old values are saved in the initialiser list, before the body overwrites them.
WindowTest::WindowTest()
    : savedHome_(qgetenv("HOME")), savedConfigHome_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral(".config"))));
}

WindowTest::~WindowTest() {
    // The window goes first, while the environment still points to the test's home.
    form_.reset();
    qputenv("HOME", savedHome_);
    // A null value means the variable was not set, so it is removed again rather than left empty.
    if (savedConfigHome_.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    }
}

void WindowTest::InstallConverter(const QStringList& behaviour) {
    ASSERT_TRUE(test_support::InstallStandIn(AppDir(), behaviour));
}

// The settings object writes its changes when it is destroyed on return, so the file is complete
// before a following Start().
void WindowTest::StoreOptions(const QList<std::pair<QString, QString>>& options) {
    QSettings settings(OptionsFile(), QSettings::IniFormat);
    for (const auto& [key, value] : options) {
        settings.setValue(QStringLiteral("Options/") + key, value);
    }
}

QString WindowTest::StoredOption(const QString& key) const {
    const QSettings settings(OptionsFile(), QSettings::IniFormat);
    // The marker tells a missing key from one stored with empty text.
    return settings.value(QStringLiteral("Options/") + key, QStringLiteral("<absent>")).toString();
}

void WindowTest::Start() {
    StartWith(std::make_unique<window::SettingsOptionsStore>(OptionsFile()));
}

void WindowTest::StartWith(std::unique_ptr<window::SettingsOptionsStore> options) {
    // The store must be in place before the form is built on it; Restart() has already dropped the
    // old form by then.
    options_ = std::move(options);
    form_ =
        std::make_unique<window::Form1>(AppDir(), *options_,
                                        window::Form1Services{.Dialogs = desktop_,
                                                              .Messages = desktop_,
                                                              .Links = desktop_,
                                                              .Failures = desktop_,
                                                              .Files = desktop_,
                                                              .Notifications = desktop_,
                                                              .QueueStorePath = queueStorePath_});
    form_->show();
}

// Syncing puts the options on disk for StoredOption(), which opens the file anew. The form itself
// is kept for further checks.
void WindowTest::Close() {
    form_->close();
    options_->Sync();
}

void WindowTest::Restart() {
    Close();
    form_.reset();
    Start();
}

// Emitting the signal bypasses the button's own state, so the test first makes sure that a user
// could have pressed it.
void WindowTest::Press(Button* button) {
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    ASSERT_TRUE(button->Enabled()) << button->objectName().toStdString();
    emit button->Click();
}

QString WindowTest::MakeInputFile(const QString& name) {
    const QString path = InApp(name);
    QFile file(path);
    // EXPECT is used because ASSERT cannot be used in a function that returns a value. A directory
    // in the name must already exist.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a video");
    return path;
}

void WindowTest::ChooseInput(const QString& path) {
    // The reply has to be queued before the press, which opens the file dialog.
    desktop_.FileReplies << path;
    Press(Controls().Command2);
}

bool WindowTest::WaitForState(window::WindowState state) {
    return WaitUntil([&] { return form_->State() == state; });
}

bool WindowTest::WaitUntil(const std::function<bool()>& done) {
    // Events are processed while waiting, so timers and processes go on; after 20 seconds the
    // result is false.
    return QTest::qWaitFor(done, 20000);
}
