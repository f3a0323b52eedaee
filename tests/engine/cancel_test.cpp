// CancelConvert: only our own run's converter processes, politely first.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>

#include "engine_fixture.h"
#include "platform/posix/child_process.h"

namespace engine {
namespace {

class CancelTest : public EngineTest {
  protected:
    // Starts a converter that works until it is stopped.
    void StartEndlessRun(const QStringList& before = {}) {
        InstallConverter(before + QStringList{"pid " + Path("pid"), "err working\\n",
                                              "waitfor " + Path("never")});
        SetFiles();
        avc_->setForceFormat("mp4");
        Convert();
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("pid")); }));
    }
};

TEST_F(CancelTest, WithoutARunDoesNothing) {
    avc_->setForceFormat("wav");
    avc_->CancelConvert();
    EXPECT_TRUE(log_.isEmpty());
    EXPECT_FALSE(timer_.isActive());
    SetFiles();
    Convert();
    EXPECT_TRUE(avc_->CommandLine().contains("-f wav "));
}

TEST_F(CancelTest, EndsTheRunAsCancelled) {
    StartEndlessRun();
    ASSERT_TRUE(WaitForTicks(1));
    avc_->CancelConvert();
    EXPECT_TRUE(avc_->IsRunning());  // the end comes through the pipe
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(IsRunLog(log_));
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_FALSE(ProcessAlive(ReadPid(Path("pid"))));

    // The settings went with the run.
    SetFiles();
    Convert();
    EXPECT_FALSE(avc_->CommandLine().contains("-f "));
}

TEST_F(CancelTest, AsksPolitelyFirst) {
    StartEndlessRun({"onterm stopped, output closed\\n"});
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_EQ(avc_->LastMessage(), "stopped, output closed");
}

TEST_F(CancelTest, ForcesTheRunsGroupThatOutlivesThePoliteStop) {
    // The polite stop goes to the converter by name, which ignores it; its
    // helper of another name holds the output open as well.
    StartEndlessRun({"ignoreterm", "helper " + Path("helper")});
    const pid_t helper = ReadPid(Path("helper"));
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForTicks(2));
    EXPECT_TRUE(ProcessAlive(ReadPid(Path("pid"))));
    EXPECT_TRUE(ProcessAlive(helper));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_TRUE(WaitUntil([&] { return !ProcessAlive(helper); }));
}

TEST_F(CancelTest, StopsEveryConverterProcessOfTheRun) {
    // The copy holds the pipe open; the run ends only when both are gone.
    StartEndlessRun({"child " + Path("never")});
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
}

TEST_F(CancelTest, LeavesAnUnrelatedConverterAlone) {
    QTemporaryDir otherDir;
    ASSERT_TRUE(
        test_support::InstallStandIn(otherDir.path(), {"waitfor " + otherDir.filePath("release")}));
    posix::ChildProcess other;
    ASSERT_TRUE(other.Start({QFile::encodeName(otherDir.filePath("avformat.dll")).toStdString()}));

    StartEndlessRun();
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_TRUE(ProcessAlive(other.Pid()));
    EXPECT_FALSE(other.HasExited());

    TouchFile(otherDir.filePath("release"));
    ASSERT_TRUE(WaitUntil([&] { return other.HasExited(); }));
    EXPECT_TRUE(other.Reap().exited);
}

TEST_F(CancelTest, AfterTheConverterEndedByItselfTheOutcomeStands) {
    InstallConverter({"child " + Path("release"), "exit 0"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([] { return ZombieChildCount() == 1; }));
    avc_->CancelConvert();  // stops the copy that still holds the pipe
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
}

}  // namespace
}  // namespace engine
