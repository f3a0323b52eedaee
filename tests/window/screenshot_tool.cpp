// Shows the main window on the display it is given and writes pictures of
// it: idle, during a conversion (with the progress bar), after it, and in the
// custom format mode, and a queue of several files part way through. A
// stand-in converter waits until it is told to finish.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>

#include "tests/support/stand_in.h"
#include "tests/window/quiet_desktop.h"
#include "window/form1.h"
#include "window/kept_between_runs.h"
#include "window/queue_panel.h"

namespace {

// The percentage follows from the progress line: 4200000 of 10000000 microseconds is 42 %. The
// second instruction holds the converter at that point until a file named "go" exists in the
// application folder.
bool InstallConverter(const QDir& app) {
    // Part way through: 42 % of a 10 s input at twice real time.
    const QStringList behaviour = {
        QStringLiteral(
            "out quorvane-progress 1 out_us=4200000 total_us=10000000 speed=2.000 end=0\\n"),
        QStringLiteral("waitfor ") + app.filePath(QStringLiteral("go"))};
    return test_support::InstallStandIn(app.path(), behaviour);
}

// The wait runs the event loop, so pending repaints reach the display before its pixels are
// grabbed. The path is printed before saving, so only the return value tells whether the picture
// was written.
bool Snap(QWidget& form, const QDir& out, const QString& name) {
    QTest::qWait(400);
    const QPixmap shot = form.screen()->grabWindow(form.winId());
    const QString path = out.filePath(name);
    std::printf("%s\n", qPrintable(path));
    return shot.save(path);
}

// Five files, two at once: two converting, three waiting.
bool SnapQueue(window::Form1& form, const QDir& app, QuietDesktop& desktop, const QDir& out) {
    // The single conversion left "go" behind. With it in place the converters would not be held,
    // and the queue could finish before its picture is taken.
    QFile::remove(app.filePath(QStringLiteral("go")));
    desktop.choice.clear();
    for (const char* name :
         {"Album 01.wav", "Album 02.wav", "Album 03.wav", "Album 04.wav", "Album 05.wav"}) {
        const QString path = app.filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        desktop.choice << path;
    }
    const window::Form1Controls& c = form.Controls();
    emit c.Command2->Click();
    form.QueuePanel1()->SetParallelRuns(2);
    emit c.Command1->Click();
    if (!QTest::qWaitFor([&] { return form.Queue().Progress().running == 2; })) {
        std::fprintf(stderr, "the queue did not start\n");
        return false;
    }
    const bool saved = Snap(form, out, QStringLiteral("queue.png"));
    // "go" is not created again, so the queue has to be ended through Command3. The wait stands
    // before "saved" so that it runs even when the picture could not be written.
    emit c.Command3->Click();
    return QTest::qWaitFor([&] { return form.State() == window::WindowState::Ready; }) && saved;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication removes the options Qt itself understands from argc and argv, so the count
    // checked next covers only the program's own arguments.
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The folder and everything in it are deleted when this object goes. It is declared ahead of
    // the options and the window, so it outlives both.
    QTemporaryDir appDir(QDir::tempPath() + QStringLiteral("/quorvane-XXXXXX"));
    const QDir app(appDir.path());
    const QString input = app.filePath(QStringLiteral("Lisbon.avi"));
    QFile(input).open(QIODevice::WriteOnly);
    if (!out.mkpath(QStringLiteral(".")) || !InstallConverter(app)) {
        std::fprintf(stderr, "cannot prepare %s\n", argv[1]);
        return 1;
    }

    window::SettingsOptionsStore options(app.filePath(QStringLiteral("options.conf")));
    // The services refer to this object, so it must be declared before the window and thus be
    // destroyed after it.
    QuietDesktop desktop;
    desktop.choice = {input};
    window::Form1 form(appDir.path(), options, desktop.Services());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 1;
    }
    bool saved = Snap(form, out, QStringLiteral("idle.png"));

    const window::Form1Controls& c = form.Controls();
    emit c.Command2->Click();
    emit c.Command1->Click();
    if (!QTest::qWaitFor([&] { return form.State() == window::WindowState::Converting; })) {
        std::fprintf(stderr, "the conversion did not start\n");
        return 1;
    }
    // Twelve seconds of the busy animation.
    for (int tick = 0; tick < 4; ++tick) {
        form.Timer3_Timer();
    }
    // Snap stands on the left of && so that a failed earlier picture does not stop the later ones
    // from being taken.
    saved = Snap(form, out, QStringLiteral("converting.png")) && saved;

    // Creating the empty file is enough to release the waiting converter.
    QFile(app.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
    if (!QTest::qWaitFor([&] { return form.State() == window::WindowState::Ready; })) {
        std::fprintf(stderr, "the conversion did not end\n");
        return 1;
    }
    saved = Snap(form, out, QStringLiteral("complete.png")) && saved;

    c.Combo1->setCurrentText(QStringLiteral("Custom Format"));
    // The timer's handler is called directly after each change of format, so the picture does not
    // depend on when the timer next fires.
    form.Timer2_Timer();
    saved = Snap(form, out, QStringLiteral("custom.png")) && saved;
    c.Combo1->setCurrentText(QStringLiteral("MP3 Sound (MP3)"));
    form.Timer2_Timer();
    saved = SnapQueue(form, app, desktop, out) && saved;
    form.close();
    return saved ? 0 : 1;
}
