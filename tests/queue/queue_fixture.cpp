#include "queue_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "tests/support/stand_in.h"

using queue::ItemState;

// Gives the words the tests compare with. Running reads "Converting", so an expected list must use
// that word.
const char* StateName(ItemState state) {
    switch (state) {
        case ItemState::Waiting:
            return "Waiting";
        case ItemState::Running:
            return "Converting";
        case ItemState::Paused:
            return "Paused";
        case ItemState::Done:
            return "Done";
        case ItemState::Failed:
            return "Failed";
        case ItemState::Cancelled:
            return "Cancelled";
        case ItemState::Refused:
            return "Refused";
        case ItemState::Skipped:
            return "Skipped";
        case ItemState::Missing:
            return "Missing";
    }
    return "?";
}

// The queue is built from root_, which must therefore be declared before it. The app folder is
// created only afterwards, so the queue gets its path before it exists.
QueueTest::QueueTest() : queue_(root_.filePath(QStringLiteral("app"))) {
    QDir root(root_.path());
    root.mkpath(QStringLiteral("app"));
    root.mkpath(QStringLiteral("in"));
    root.mkpath(QStringLiteral("out"));
    EXPECT_TRUE(test_support::InstallStandIn(Path(QStringLiteral("app"))));

    const auto name = [this](int index) {
        return QFileInfo(queue_.Item(index).Request().input).fileName();
    };
    QObject::connect(&queue_, &queue::ConversionQueue::ItemStarted, [this, name](int index) {
        events_ << QStringLiteral("start ") + name(index);
        mostRunning_ = std::max(mostRunning_, ++running_);
    });
    QObject::connect(&queue_, &queue::ConversionQueue::ItemEnded, [this, name](int index) {
        const engine::Conversion& item = queue_.Item(index);
        events_ << QStringLiteral("end %1 %2").arg(name(index), StateName(item.State()));
        // Items that are refused end without having run; taking them off as well would push the
        // count below the real number.
        if (item.Ran()) {
            --running_;
        }
    });
    QObject::connect(&queue_, &queue::ConversionQueue::Finished, [this] { ++finished_; });
}

// A failed test must not leave converters behind.
QueueTest::~QueueTest() {
    // Running items end through the event loop, so the cancel has to be followed by a wait.
    queue_.Cancel();
    WaitUntil([this] { return !queue_.IsActive(); });
}

// A bare name goes to the "in" folder; one with a slash is taken from the root, so a/clip.avi and
// b/clip.avi can share a file name.
QString QueueTest::Input(const QString& name, const QStringList& steps) {
    const QString path = name.contains(QLatin1Char('/')) ? Path(name) : Path("in/" + name);
    QDir().mkpath(QFileInfo(path).path());
    // Every run is logged, and one that gets through its steps writes its result.
    const QStringList all =
        QStringList{QStringLiteral("runlog ") + Path("app/runs.log")} + steps +
        QStringList{QStringLiteral("result converted %1\\n").arg(QFileInfo(path).fileName())};
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(all.join(QLatin1Char('\n')).toUtf8() + '\n');
    return path;
}

void QueueTest::Release(const QString& input) {
    // Opening for writing creates the empty file a waitfor step looks for.
    QFile(input + ".go").open(QIODevice::WriteOnly);
}

int QueueTest::Add(const QString& input, const QString& preset) {
    return queue_.Add({input, preset, OutputDirectory(), {}});
}

bool QueueTest::StartAndWait() {
    queue_.Start();
    return WaitForFinished();
}

bool QueueTest::WaitForFinished() {
    return WaitUntil([this] { return !queue_.IsActive(); });
}

QStringList QueueTest::States() const {
    QStringList states;
    for (int i = 0; i < queue_.Count(); ++i) {
        states << StateName(queue_.Item(i).State());
    }
    return states;
}

QStringList QueueTest::StandInLog() const {
    QFile file(Path(QStringLiteral("app/runs.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(' ');
        // "start a.wav 123" becomes "start a.wav", so tests can compare lines without knowing the
        // id.
        lines << words.mid(0, 2).join(' ');  // without the process id
    }
    return lines;
}

// Replays the log as a running sum: start, start, end, start gives 1, 2, 1, 2, so the most is 2.
int QueueTest::MostConcurrentRuns() const {
    int running = 0;
    int most = 0;
    for (const QString& line : StandInLog()) {
        running += line.startsWith(QLatin1String("start ")) ? 1 : -1;
        most = std::max(most, running);
    }
    return most;
}

QList<qint64> QueueTest::StandInPids() const {
    QFile file(Path(QStringLiteral("app/runs.log")));
    QList<qint64> pids;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            // End lines and the empty piece after the last line break are passed over, so each run
            // adds its id once.
            if (words.size() == 3 && words[0] == "start") {
                pids << words[2].toLongLong();
            }
        }
    }
    return pids;
}
