// "Convert" on a queue of thousands of files whose old results exist keeps
// the window responsive while they are checked for collisions: a 10 ms timer
// records how late it fires from the click until the first file converts
// (one at a time; the question about the old results answered at once), and
// the worst lateness is set against the bar of 50 ms.
// How late it fires while "Cancel" ends the rest is printed beside. Usage:
//   convert_stall_bench [FILES]   (default: 4000)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/window/quiet_desktop.h"
#include "window/existing_file_dialog.h"
#include "window/existing_files_question.h"
#include "window/form1.h"
#include "window/queue_panel.h"

namespace {

constexpr int kTickMs = 10;
constexpr double kBarMs = 50;
constexpr int kPatienceMs = 600000;

// A converter that starts and waits to be stopped. The shell itself stays the
// converter: Cancel asks only processes of the tool's own name to end.
constexpr char kHoldingConverter[] =
    "#!/bin/sh\ntrap 'kill $!; exit 0' TERM\nsleep 600 >/dev/null 2>&1 &\nwait\n";

bool Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;

    QTemporaryDir app;
    const QDir dir(app.path());
    const QString tool = dir.filePath(QStringLiteral("avformat.dll"));
    dir.mkpath(QStringLiteral("in"));
    dir.mkpath(QStringLiteral("out"));
    if (!Write(tool, kHoldingConverter) ||
        !QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner)) {
        std::fprintf(stderr, "cannot write the converter\n");
        return 2;
    }
    QuietDesktop desktop;
    for (int i = 0; i < files; ++i) {
        const QString input = dir.filePath(QStringLiteral("in/%1.wav").arg(i));
        if (!Write(input, "same size") ||
            !Write(dir.filePath(QStringLiteral("out/%1.mp3").arg(i)), "same size")) {
            std::fprintf(stderr, "cannot write the files\n");
            return 2;
        }
        desktop.choice << input;
    }

    window::SettingsOptionsStore options(dir.filePath(QStringLiteral("options.conf")));
    window::Form1 form(app.path(), options, desktop.Services());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        return 2;
    }
    const window::Form1Controls& c = form.Controls();
    c.Combo1->setCurrentText(QStringLiteral("MP3 Sound (MP3)"));
    c.Text2->setText(dir.filePath(QStringLiteral("out/")));
    emit c.Command2->Click();
    form.QueuePanel1()->RunsField()->setValue(1);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstStall = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kTickMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstStall = std::max(worstStall, now - last - kTickMs);
        last = now;
    });
    clock.start();
    probe.start();
    // The question about the old results is answered "Replace" for all of
    // them as soon as it is shown, as a user in a hurry would.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        window::ExistingFileDialog* question = form.ExistingFiles().Dialog();
        if (question != nullptr && question->isVisible()) {
            question->ForTheRest()->setChecked(true);
            emit question->ChoiceButton(window::ExistingChoice::Replace)->Click();
        }
    });
    answer.start(1);
    // Pressed from the event loop, so that the click's own time counts.
    QTimer::singleShot(kTickMs, &form, [&] { emit c.Command1->Click(); });
    const bool started =
        QTest::qWaitFor([&] { return form.Queue().Progress().running > 0; }, kPatienceMs);
    const qint64 startedAfter = clock.elapsed();
    const qint64 stallToStart = worstStall;
    QTimer::singleShot(kTickMs, &form, [&] { emit c.Command3->Click(); });
    const bool ended =
        QTest::qWaitFor([&] { return form.State() == window::WindowState::Ready; }, kPatienceMs);
    probe.stop();
    form.close();
    if (!started || !ended) {
        std::fprintf(stderr, "the queue did not start or end\n");
        return 2;
    }
    const double ratio = double(stallToStart) / kBarMs;
    std::printf(
        "%d files with old results: first start after %.2f s, worst event-loop stall until "
        "then %lld ms, ratio to the %.0f ms bar %.2f; worst stall with the cancel %lld ms\n",
        files, double(startedAfter) / 1000.0, (long long)stallToStart, kBarMs, ratio,
        (long long)worstStall);
    return ratio <= 1.0 ? 0 : 1;
}
