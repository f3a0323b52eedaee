// The queue kept across runs of the window: restored after a kill -9 of the
// real program, finished items with their outcomes, a missing input, a list
// that cannot be read, and closing the window while files convert.
#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "queue/queue_store.h"
#include "tests/support/process_support.h"
#include "tests/support/stand_in.h"
#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::QueuePanel;
using window::WindowState;

class KeepWindowTest : public WindowTest {
  protected:
    KeepWindowTest() {
        queueStorePath_ = QFile::encodeName(InApp("state/quorvane/queue.json")).toStdString();
        EXPECT_TRUE(test_support::InstallStandIn(AppDir()));
        QDir(AppDir()).mkpath(QStringLiteral("in"));
    }

    // An input whose steps tell the stand-in converter what to do; every run
    // is logged, and one that gets through its steps writes its result.
    QString Input(const QString& name, const QStringList& steps = {}) {
        const QString path = InApp("in/" + name);
        const QStringList all = QStringList{QStringLiteral("runlog ") + InApp("runs.log")} + steps +
                                QStringList{QStringLiteral("result converted %1\\n").arg(name)};
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(all.join(u'\n').toUtf8() + '\n');
        return path;
    }
    // Steps that hold the run until Release.
    static QStringList Held() { return {QStringLiteral("waitfor {input}.go")}; }
    void Release(const QString& input) { QFile(input + ".go").open(QIODevice::WriteOnly); }
    QString Output(const QString& name) const { return InApp("Media/" + name); }

    QTreeWidget& Rows() { return *Form().QueuePanel1()->Rows(); }
    QStringList RowStates() {
        QStringList states;
        for (int row = 0; row < Rows().topLevelItemCount(); ++row) {
            states << Rows().topLevelItem(row)->text(QueuePanel::StateColumn);
        }
        return states;
    }
    QString Status() const { return Controls().Label9->text(); }

    // The real program, on this application directory and a state and
    // configuration of its own, converting `inputs`; no desktop bus.
    std::unique_ptr<test_support::ChildProgram> StartProgram(const QStringList& inputs,
                                                             bool closeKeeping = false) {
        std::vector<std::string> arguments;
        if (closeKeeping) {
            arguments.push_back("--close-keeping");
        }
        arguments.push_back(AppDir().toStdString());
        for (const QString& input : inputs) {
            arguments.push_back(input.toStdString());
        }
        return std::make_unique<test_support::ChildProgram>(
            WINDOW_CONVERT_CHILD, arguments,
            std::vector<std::string>{
                "XDG_STATE_HOME=" + InApp("state").toStdString(),
                "XDG_CONFIG_HOME=" + InApp("config").toStdString(),
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + InApp("no-bus").toStdString()},
            InApp("program.log").toStdString());
    }
    // The stand-in converters that were started and have not ended.
    std::vector<pid_t> StandInPids() const {
        QFile log(InApp("runs.log"));
        std::vector<pid_t> pids;
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : log.readAll().split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 3 && words[0] == "start") {
                    pids.push_back(pid_t(words[2].toLongLong()));
                }
            }
        }
        pids.erase(std::remove_if(pids.begin(), pids.end(),
                                  [](pid_t pid) { return !test_support::ProcessAlive(pid); }),
                   pids.end());
        return pids;
    }
    void Kill(test_support::ChildProgram& program) {
        program.Signal(SIGKILL);
        ASSERT_EQ(program.Wait().status, 128 + SIGKILL);
    }

    // The states the kept file holds, without the restore rules.
    QStringList SavedStates() const { return Saved("state"); }
    // One field of each item as the kept file holds it.
    QStringList Saved(const char* field) const {
        QFile file(QFile::decodeName(QByteArray::fromStdString(queueStorePath_)));
        if (!file.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<none>")};
        }
        QStringList values;
        for (const QJsonValue& item :
             QJsonDocument::fromJson(file.readAll()).object().value("items").toArray()) {
            values << item.toObject().value(QLatin1String(field)).toString();
        }
        return values;
    }
    void Save(const queue::StoredQueue& list) {
        const posix::Status saved = queue::QueueStore(queueStorePath_).Save(list);
        ASSERT_TRUE(saved) << saved.Error();
    }
    queue::StoredItem Kept(const QString& input, queue::StoredState state,
                           const QString& preset = QStringLiteral("MP3 Sound (MP3)")) const {
        queue::StoredItem item;
        item.input = QFile::encodeName(input);
        item.preset = preset;
        item.outputDirectory = QFile::encodeName(InApp("Media/"));
        item.state = state;
        item.destination = QFile::encodeName(Output(QFileInfo(input).completeBaseName() + ".mp3"));
        return item;
    }
};

// The real program converts 20 files two at a time and is killed half way,
// with 9 done and 2 converting; the next start shows the list and Convert
// finishes it.
TEST_F(KeepWindowTest, AfterAKill9TheNextStartShowsTheQueueAndConvertFinishesIt) {
    constexpr int kFiles = 20;
    constexpr int kQuick = 9;
    QStringList inputs;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("%1.wav").arg(i, 2, 10, QLatin1Char('0'));
        inputs << (i < kQuick ? Input(name) : Input(name, Held()));
    }
    QDir(AppDir()).mkpath(QStringLiteral("config/Vantrel"));
    // Where QSettings keeps the user's options in its INI format.
    QFile options(InApp("config/Vantrel/Vantrel.ini"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Options]\nOp14=2\n");
    options.close();

    const auto program = StartProgram(inputs);
    const QStringList halfWay = QStringList(kQuick, "done") + QStringList(2, "running") +
                                QStringList(kFiles - kQuick - 2, "waiting");
    // The list says "running" as soon as a run starts, before its converter
    // has logged itself: both are waited for.
    std::vector<pid_t> leftRunning;
    ASSERT_TRUE(WaitUntil([&] {
        leftRunning = StandInPids();
        return SavedStates() == halfWay && leftRunning.size() == 2;
    })) << SavedStates().join(' ').toStdString();
    Kill(*program);
    // Its two converters would run on and finish their files; they are
    // stopped, so that the restart alone converts.
    for (const pid_t pid : leftRunning) {
        ::kill(pid, SIGKILL);
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::none_of(leftRunning.begin(), leftRunning.end(), test_support::ProcessAlive);
    }));

    Start();
    EXPECT_EQ(RowStates(), QStringList(kQuick, "Done") + QStringList(2, "Interrupted") +
                               QStringList(kFiles - kQuick - 2, "Waiting"));
    EXPECT_EQ(Status(), "Queue restored: 11 of 20 files wait for Convert");
    EXPECT_EQ(Form().State(), WindowState::Ready);
    EXPECT_FALSE(Form().Queue().IsActive());
    EXPECT_EQ(Form().QueuePanel1()->ParallelRuns(), 2);

    for (const QString& input : inputs) {
        Release(input);
    }
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Queue().IsActive(); }));
    EXPECT_EQ(RowStates(), QStringList(kFiles, "Done"));
    // The run counts the files it converted, not those done before the kill.
    EXPECT_EQ(Status(), QStringLiteral("Conversion Complete: %1 files").arg(kFiles - kQuick));
    for (const QString& input : inputs) {
        const QString output = Output(QFileInfo(input).completeBaseName() + ".avi");
        QFile result(output);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << output.toStdString();
        EXPECT_EQ(result.readAll(), "converted " + QFileInfo(input).fileName().toUtf8() + "\n");
    }
    EXPECT_TRUE(WaitUntil([&] { return SavedStates() == QStringList(kFiles, "done"); }));
}

// The converters announce their hidden files; killed, the program leaves them
// and a file at the destination (one that appeared meanwhile: an existing one
// would be asked about before the start).
TEST_F(KeepWindowTest, AfterAKill9TheInterruptedRunsTemporaryGoesAndItsDestinationStays) {
    InstallConverter({"temporary {temporary}", "waitfor " + InApp("never")});
    const QStringList inputs = {Input("a.wav"), Input("b.wav")};
    const auto program = StartProgram(inputs);
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList temporaries = Saved("temporary");
        return temporaries.size() == 2 && !temporaries.contains(QString());
    })) << Saved("temporary").join(' ').toStdString();
    const QStringList temporaries = Saved("temporary");
    for (const char* name : {"a.avi", "b.avi"}) {
        QFile old(Output(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the result of an earlier day");
    }
    Kill(*program);
    for (const QString& temporary : temporaries) {
        ASSERT_TRUE(QFile::exists(temporary)) << temporary.toStdString();
    }

    Start();
    EXPECT_EQ(RowStates(), QStringList({"Interrupted", "Interrupted"}));
    for (const QString& temporary : temporaries) {
        EXPECT_FALSE(QFile::exists(temporary)) << temporary.toStdString();
    }
    for (const char* name : {"a.avi", "b.avi"}) {
        QFile kept(Output(name));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "the result of an earlier day");
    }
    // The converters the killed program left go on waiting; let them end.
    QFile(InApp("never")).open(QIODevice::WriteOnly);
}

TEST_F(KeepWindowTest, FinishedFilesKeepTheirOutcomeAndAVanishedOneShowsMissing) {
    queue::StoredQueue list;
    list.items = {Kept(Input("done.wav"), queue::StoredState::Done),
                  Kept(Input("failed.wav"), queue::StoredState::Failed),
                  Kept(InApp("in/gone.wav"), queue::StoredState::Waiting),
                  Kept(Input("waiting.wav"), queue::StoredState::Waiting)};
    list.items[1].reason = QStringLiteral("the encoder gave up");
    Save(list);

    Start();
    EXPECT_EQ(RowStates(), QStringList({"Done", "Failed", "Missing", "Waiting"}));
    EXPECT_TRUE(Rows().topLevelItem(1)->toolTip(0).contains("the encoder gave up"));
    EXPECT_EQ(Status(), "Queue restored: 2 of 4 files wait for Convert");
    EXPECT_EQ(Controls().Combo1->currentText(), "MP3 Sound (MP3)");
    EXPECT_EQ(Controls().Text2->text(), InApp("Media/"));
    EXPECT_EQ(Controls().Text1->text(), "4 files");

    // Convert tries the missing file again: it is back.
    Input("gone.wav");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Queue().IsActive(); }));
    EXPECT_EQ(RowStates(), QStringList({"Done", "Failed", "Done", "Done"}));
    EXPECT_TRUE(QFile::exists(Output("gone.mp3")));
    EXPECT_TRUE(QFile::exists(Output("waiting.mp3")));
}

TEST_F(KeepWindowTest, AListThatCannotBeReadIsKeptAsideAndTheWindowStartsEmpty) {
    QDir(AppDir()).mkpath(QStringLiteral("state/quorvane"));
    QFile damaged(QFile::decodeName(QByteArray::fromStdString(queueStorePath_)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"version\":1,\"items\":[{\"state\":");
    damaged.close();

    Start();
    EXPECT_EQ(Form().Queue().Count(), 0);
    EXPECT_FALSE(Form().QueuePanel1()->isVisible());
    EXPECT_TRUE(
        Status().startsWith("The saved queue was kept aside as queue.json.damaged-1 because "
                            "it is damaged"))
        << Status().toStdString();
    EXPECT_TRUE(QFile::exists(InApp("state/quorvane/queue.json.damaged-1")));
}

TEST_F(KeepWindowTest, ClosingWhileTheConversionsStopAsksNothingAndClosesOnceTheyHave) {
    const QStringList inputs = {Input("first.wav", Held()), Input("second.wav", Held())};
    Start();
    desktop_.FileChoices << inputs;
    Press(Controls().Command2);
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return SavedStates() == QStringList({"running", "running"}); }));
    Press(Controls().Command3);
    Form().close();
    EXPECT_TRUE(desktop_.CloseFolders.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !Form().isVisible(); }));
    EXPECT_EQ(SavedStates(), QStringList({"cancelled", "cancelled"}));
}

TEST_F(KeepWindowTest, StoppingASingleConversionClosesTheWindowOnceItHasEnded) {
    Start();
    ChooseInput(Input("alone.wav", Held()));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitForState(WindowState::Converting));
    desktop_.CloseChoices << window::CloseChoice::Stop;
    Form().close();
    EXPECT_EQ(desktop_.CloseFolders, QStringList{InApp("Media")});
    ASSERT_TRUE(WaitUntil([&] { return !Form().isVisible(); }));
    EXPECT_EQ(Form().AVC1(), nullptr);
    EXPECT_FALSE(QFile::exists(Output("alone.avi")));
}

// The program goes on without its window until the queue has ended, then ends.
TEST_F(KeepWindowTest, AProgramClosedKeepingItsConversionsEndsWhenTheyHave) {
    const QStringList inputs = {Input("first.wav", Held()), Input("second.wav", Held())};
    const auto program = StartProgram(inputs, true);
    ASSERT_TRUE(WaitUntil([&] { return SavedStates() == QStringList({"running", "running"}); }));
    for (const QString& input : inputs) {
        Release(input);
    }
    ASSERT_TRUE(WaitUntil([&] { return !test_support::ProcessAlive(program->Pid()); }));
    EXPECT_EQ(program->Wait().status, 0);
    EXPECT_EQ(SavedStates(), QStringList({"done", "done"}));
}

struct CloseCase {
    const char* name;
    const char* button;
    bool windowShown;  // right after the close
    bool conversionsGoOn;
};

class CloseWhileConverting : public KeepWindowTest,
                             public ::testing::WithParamInterface<CloseCase> {};

// The real box is answered by pressing its button.
TEST_P(CloseWhileConverting, AsksAndDoesWhatWasChosen) {
    const CloseCase& closeCase = GetParam();
    const QString first = Input("first.wav", Held());
    const QString second = Input("second.wav", Held());
    Start();
    desktop_.RealCloseQuestion = true;
    desktop_.FileChoices << QStringList{first, second};
    Press(Controls().Command2);
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil([&] { return SavedStates() == QStringList({"running", "running"}); }));

    QSignalSpy backgroundEnded(&Form(), &window::Form1::BackgroundRunFinished);
    QString question;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        question = box->text() + ' ' + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == closeCase.button) {
                button->click();
            }
        }
    });
    Form().close();
    EXPECT_EQ(question,
              "Files are still converting. Kept converting in the background, the files "
              "will appear in " +
                  InApp("Media") + ".");
    EXPECT_EQ(Form().isVisible(), closeCase.windowShown);

    if (!closeCase.conversionsGoOn) {
        // The window closes once both have stopped, and the list says so.
        ASSERT_TRUE(WaitUntil([&] { return !Form().isVisible(); }));
        EXPECT_FALSE(Form().Queue().IsActive());
        EXPECT_EQ(SavedStates(), QStringList({"cancelled", "cancelled"}));
        return;
    }
    EXPECT_TRUE(Form().Queue().IsActive());
    Release(first);
    Release(second);
    ASSERT_TRUE(WaitUntil([&] { return !Form().Queue().IsActive(); }));
    EXPECT_TRUE(WaitUntil([&] { return SavedStates() == QStringList({"done", "done"}); }));
    EXPECT_EQ(backgroundEnded.count(), closeCase.windowShown ? 0 : 1);
    if (!closeCase.windowShown) {
        EXPECT_TRUE(desktop_.Notifications.contains(
            "Converting in the background | The files will appear in " + InApp("Media") + " | " +
            InApp("Media")))
            << desktop_.Notifications.join('\n').toStdString();
        // The next start shows how the background run ended.
        Restart();
        EXPECT_EQ(RowStates(), QStringList({"Done", "Done"}));
        EXPECT_EQ(Status(), "Queue restored");
    }
}

INSTANTIATE_TEST_SUITE_P(EachChoice, CloseWhileConverting,
                         ::testing::Values(CloseCase{"Stay", "Stay", true, true},
                                           CloseCase{"Stop", "Stop Conversions", true, false},
                                           CloseCase{"KeepConverting", "Keep Converting", false,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
