// The program with its progress on a pseudo-terminal, and killed outright
// while the real converter tool runs a stand-in FFmpeg.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/process_support.h"
#include "tests/support/stand_in.h"

namespace {

// The stand-in converter's steps: three seconds over each file, told in
// progress records.
QStringList ProgressSteps() {
    QStringList steps;
    // Six records with a sleep of 500 ms after each make the three seconds. The last record tells
    // 2500000 of 3000000, so the total is never reported as reached, and only the result step ends
    // the file.
    for (const int us : {0, 500000, 1000000, 1500000, 2000000, 2500000}) {
        steps << QStringLiteral(
                     "out quorvane-progress 1 out_us=%1 total_us=3000000 speed=1.000 end=0\\n")
                     .arg(us)
              << QStringLiteral("sleep 500");
    }
    return steps << QStringLiteral("result converted\\n");
}

class CliTerminalTest : public ::testing::Test {
  protected:
    // The program is copied into the fresh directory because each test puts the converter it is to
    // run, and the input files, there as well. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(QUORVANE_CLI, Path("quorvane-cli")));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // WriteFile has closed the file by the time it returns, so the content is on disk before the
    // execute bit is set.
    void WriteExecutable(const QString& name, const QByteArray& content) {
        WriteFile(name, content);
        QFile::setPermissions(Path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Empty content still creates the file. A failed open fails the test but returns only from
    // this helper.
    void WriteFile(const QString& name, const QByteArray& content) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Nothing stays behind, whatever the outcome.
    void TearDown() override {
        for (const pid_t pid : leftBehind_) {
            if (test_support::ProcessAlive(pid)) {
                ::kill(pid, SIGKILL);
            }
        }
    }

    QTemporaryDir dir_;
    // Filled only by the test that kills the program, so for the other tests the loop in TearDown
    // does nothing.
    std::vector<pid_t> leftBehind_;
};

// Runs the program with standard error on a pseudo-terminal and returns
// what the terminal received.
std::string RunOnTerminal(QProcess& process, const QString& program, const QStringList& arguments) {
    int master = -1;
    int slave = -1;
    winsize size{};
    // A fixed size keeps the expected text independent of the terminal the tests are started from.
    size.ws_col = 100;
    size.ws_row = 30;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Runs in the child before the program starts. Only standard error moves to the terminal;
    // standard output still goes to QProcess, where a test can read it.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    // The parent's slave end may be closed only after this, since the child copies it in the
    // modifier above.
    process.start(program, arguments);
    ::close(slave);
    std::string received;
    // Takes what is there and returns: the master does not block, so read() gives -1 once the
    // terminal has nothing more.
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, std::size_t(got));
        }
    };
    // The terminal holds only a limited amount of unread text, so it is emptied every 50 ms;
    // otherwise the program could block while writing and never finish.
    while (!process.waitForFinished(50)) {
        drain();
    }
    // Picks up what was written between the last round and the program's end, the final wipe
    // included.
    drain();
    ::close(master);
    return received;
}

TEST_F(CliTerminalTest, OneLinePerRunningFileAndASummaryRedrawnInPlace) {
    ASSERT_TRUE(test_support::InstallStandIn(dir_.path(), ProgressSteps()));
    WriteFile("a.avi", "");
    WriteFile("b.avi", "");
    QProcess process;
    process.setWorkingDirectory(dir_.path());

    // Two jobs for two files keep both running at once, so the block has three lines, two files
    // and the summary, and a redraw goes up two lines.
    const std::string terminal = RunOnTerminal(process, Path("quorvane-cli"),
                                               {"--preset", "WMA", "-j", "2", "a.avi", "b.avi"});

    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_NE(terminal.find("a.avi  "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("b.avi  "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("0 of 2 done, 2 running"), std::string::npos) << terminal;
    // Back to the block's first line for each redraw, and wiped at the end.
    EXPECT_NE(terminal.find("\r\x1b[2A"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.substr(terminal.size() - 3), "\x1b[J") << terminal;
    // A few redraws a second over three seconds, not one per engine event.
    EXPECT_LT(std::count(terminal.begin(), terminal.end(), '\r'), 60);
    // The start and end lines go to standard output, not to the terminal.
    EXPECT_EQ(process.readAllStandardOutput().count(" -> "), 2);
}

TEST_F(CliTerminalTest, OneFileGetsOneLineWithoutASummary) {
    ASSERT_TRUE(test_support::InstallStandIn(dir_.path(), ProgressSteps()));
    WriteFile("a.avi", "");
    QProcess process;
    process.setWorkingDirectory(dir_.path());

    const std::string terminal =
        RunOnTerminal(process, Path("quorvane-cli"), {"--preset", "WMA", "a.avi"});

    EXPECT_EQ(process.exitCode(), 0);
    // The time right after the name, with no percentage between, is the line as drawn before the
    // first progress record.
    EXPECT_NE(terminal.find("\ra.avi  0:0"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("done,"), std::string::npos) << terminal;
    // A second line in the block would show as a move up by one.
    EXPECT_EQ(terminal.find("\x1b[1A"), std::string::npos) << terminal;
}

// `kill -9` leaves no chance to cancel: the converter must end by itself.
TEST_F(CliTerminalTest, KillingTheProgramStopsItsConverter) {
    ASSERT_TRUE(QFile::copy(AVFORMAT_TOOL, Path("avformat.dll")));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("bin"));
    const QString ffmpegPid = Path("ffmpeg.pid");
    // The query for encoders ends at once and leaves no file. A conversion writes its parent's id
    // and its own, and the rename makes both appear together, so the test never reads half a file.
    // exec keeps the shell's id for the sleep, and the commands have full paths because PATH holds
    // only this directory.
    WriteExecutable("bin/ffmpeg",
                    "#!/bin/sh\n"
                    "case \" $* \" in *\" -encoders \"*) exit 0 ;; esac\n"
                    "echo \"$PPID $$\" > '" +
                        ffmpegPid.toUtf8() +
                        ".part'\n"
                        "/bin/mv '" +
                        ffmpegPid.toUtf8() + ".part' '" + ffmpegPid.toUtf8() +
                        "'\n"
                        "exec /bin/sleep 60\n");
    WriteFile("a.wav", "RIFF");
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", Path("bin"));
    process.setProcessEnvironment(environment);
    process.start(Path("quorvane-cli"), {"--preset", "MP3 Sound (MP3)", "a.wav"});
    // Killing the program before the script runs would prove nothing about stopping it.
    ASSERT_TRUE(test_support::WaitFor([&] { return QFile::exists(ffmpegPid); }));
    QFile pids(ffmpegPid);
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    const QList<QByteArray> words = pids.readAll().trimmed().split(' ');
    ASSERT_EQ(words.size(), 2);
    const pid_t tool = words[0].toInt();
    const pid_t ffmpeg = words[1].toInt();
    // Noted before the kill, so that TearDown can end both processes if the checks below fail.
    leftBehind_ = {ffmpeg, tool};

    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();

    // Ten seconds is well short of the script's sleep of 60, so a converter that merely ran out
    // does not pass for one that was stopped.
    const bool ended = test_support::WaitFor(
        [&] { return !test_support::ProcessAlive(tool) && !test_support::ProcessAlive(ffmpeg); },
        std::chrono::seconds(10));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(QFile::exists(Path("a.mp3")));
}

}  // namespace
