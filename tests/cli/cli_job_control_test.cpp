// Ctrl-Z, fg and kill -STOP/-CONT of the program on a pseudo-terminal, its
// converters in process groups of their own.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/process_support.h"
#include "tests/support/stand_in.h"

namespace {

bool IsStopped(pid_t pid) {
    return test_support::ProcessState(pid) == 'T';
}

// The program as a shell runs a job: in a process group of its own in the
// foreground of a terminal, below a parent of the same session, so that its
// group is not orphaned and a stop signal's default action stops it.
class TerminalJob {
  public:
    TerminalJob(const std::string& directory, const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const std::string log = directory + "/stdout";
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        // Only async-signal-safe calls between fork and exec.
        shell_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (shell_ == 0) {
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                ::signal(SIGTTOU, SIG_IGN);
                ::tcsetpgrp(STDIN_FILENO, ::getpid());
                ::signal(SIGTTOU, SIG_DFL);
                const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(out, STDOUT_FILENO);
                if (::chdir(directory.c_str()) == 0) {
                    ::execv(argv[0], argv.data());
                }
                ::_exit(127);
            }
            int status = 0;
            while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
            }
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        test_support::WaitFor([this] { return !test_support::ChildrenOf(shell_).empty(); });
        const std::vector<pid_t> children = test_support::ChildrenOf(shell_);
        job_ = children.empty() ? -1 : children.front();
    }

    ~TerminalJob() {
        if (job_ > 0) {
            ::kill(job_, SIGKILL);
            ::kill(job_, SIGCONT);
        }
        Wait();
        ::close(master_);
    }

    pid_t Pid() const { return job_; }

    void Type(char key) const {
        [[maybe_unused]] const ssize_t written = ::write(master_, &key, 1);
    }

    // What the terminal has shown so far.
    const std::string& Screen() {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;) {
            screen_.append(buffer, std::size_t(got));
        }
        return screen_;
    }

    // The job's exit status, as its parent passed it on.
    int Wait() {
        if (shell_ > 0) {
            while (::waitpid(shell_, &status_, 0) < 0 && errno == EINTR) {
            }
            shell_ = -1;
            job_ = -1;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

  private:
    int master_ = -1;
    pid_t shell_ = -1;
    pid_t job_ = -1;
    int status_ = 0;
    std::string screen_;
};

class CliJobControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(QUORVANE_CLI, dir_.filePath("quorvane-cli")));
        // A helper of another name in its group, as the tool runs FFmpeg; then
        // where it stands, until it is released.
        ASSERT_TRUE(test_support::InstallStandIn(
            dir_.path(),
            {"helper " + dir_.filePath("helper"), "pid " + dir_.filePath("pid"),
             "out quorvane-progress 1 out_us=4200000 total_us=600000000 speed=1.000 end=0\\n",
             "waitfor " + dir_.filePath("release"), "result converted\\n"}));
        QFile input(dir_.filePath("a.avi"));
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    }

    void TearDown() override {
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
        }
    }

    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

    // Runs until the converter has reported and its line is on the terminal.
    void StartJob() {
        job_ = std::make_unique<TerminalJob>(
            dir_.path().toStdString(),
            std::vector<std::string>{Path("quorvane-cli"), "--preset", "WMA", "a.avi"});
        ASSERT_GT(job_->Pid(), 0);
        ASSERT_TRUE(test_support::WaitFor([&] { return QFile::exists(dir_.filePath("pid")); }));
        converter_ = pid_t(std::stoi(test_support::ReadFile(Path("pid"))));
        helper_ = pid_t(std::stoi(test_support::ReadFile(Path("helper"))));
        ASSERT_TRUE(test_support::WaitFor(
            [&] { return job_->Screen().find("\ra.avi  ") != std::string::npos; }));
    }

    // `fg`: the job goes on, its converter with it, and its line is drawn again.
    void ExpectGoesOnAndRedraws() {
        const std::size_t shown = job_->Screen().size();
        ::kill(job_->Pid(), SIGCONT);
        EXPECT_TRUE(
            test_support::WaitFor([&] { return test_support::GroupIs(converter_, false); }));
        EXPECT_TRUE(test_support::WaitFor([&] {
            return job_->Screen().find("\ra.avi  ", shown) != std::string::npos;
        })) << job_->Screen().substr(shown);
    }

    void ExpectEndsWell() {
        test_support::WriteFile(Path("release"), "");
        // It holds the converter's output open.
        ::kill(helper_, SIGKILL);
        EXPECT_EQ(job_->Wait(), 0) << job_->Screen();
        EXPECT_EQ(test_support::ReadFile(Path("a.wma")), "converted\n");
    }

    QTemporaryDir dir_;
    std::unique_ptr<TerminalJob> job_;
    pid_t converter_ = -1;
    pid_t helper_ = -1;
};

struct StopCase {
    const char* name;
    bool typed;  // the terminal's stop key, else SIGTSTP sent by kill
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class CliStopKeyTest : public CliJobControlTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(CliStopKeyTest, StopsTheConvertersWithTheProgramAndFgResumesThem) {
    StartJob();
    if (GetParam().typed) {
        job_->Type(char(0x1a));  // VSUSP as a terminal starts: Ctrl-Z
    } else {
        ::kill(job_->Pid(), SIGTSTP);
    }
    EXPECT_TRUE(test_support::WaitFor([&] { return IsStopped(job_->Pid()); }));
    EXPECT_TRUE(test_support::WaitFor([&] { return test_support::GroupIs(converter_, true); }))
        << test_support::GroupStates(converter_) << job_->Screen();
    ExpectGoesOnAndRedraws();
    ExpectEndsWell();
}

INSTANTIATE_TEST_SUITE_P(Ways, CliStopKeyTest,
                         ::testing::Values(StopCase{"CtrlZ", true}, StopCase{"SIGTSTP", false}));

// SIGSTOP cannot be caught: the converters run on meanwhile, and SIGCONT
// finds them going and draws the line again.
TEST_F(CliJobControlTest, ContinuedAfterSigstopRedrawsWithItsConverterGoing) {
    StartJob();
    ::kill(job_->Pid(), SIGSTOP);
    EXPECT_TRUE(test_support::WaitFor([&] { return IsStopped(job_->Pid()); }));
    ExpectGoesOnAndRedraws();
    ExpectEndsWell();
}

}  // namespace
