// PauseConvert and ResumeConvert: the run's whole process group stops and goes on.
#include <gtest/gtest.h>

#include <QFile>

#include "engine_fixture.h"

namespace engine {
namespace {

class PauseTest : public EngineTest {
  protected:
    // A converter with a helper of another name in its group, as the tool
    // runs FFmpeg, both working until they are stopped.
    void StartEndlessRun(const QStringList& before = {}) {
        InstallConverter(before + QStringList{"helper " + Path("helper"), "pid " + Path("pid"),
                                              "waitfor " + Path("release")});
        SetFiles();
        Convert();
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("pid")); }));
        converter_ = ReadPid(Path("pid"));
        helper_ = ReadPid(Path("helper"));
    }

    pid_t converter_ = -1;
    pid_t helper_ = -1;
};

TEST_F(PauseTest, StopsTheWholeGroupAndLetsItGoOn) {
    StartEndlessRun();
    avc_->PauseConvert();
    EXPECT_TRUE(avc_->IsPaused());
    EXPECT_TRUE(avc_->IsRunning());
    // No polling, so no Converting, while nothing converts.
    EXPECT_FALSE(timer_.isActive());
    EXPECT_TRUE(WaitUntil([&] { return test_support::ProcessesAre({converter_, helper_}, true); }));

    avc_->ResumeConvert();
    EXPECT_FALSE(avc_->IsPaused());
    EXPECT_TRUE(timer_.isActive());
    EXPECT_TRUE(WaitUntil([&] {
        return test_support::ProcessesAre({converter_, helper_}, false);
    }));

    TouchFile(Path("release"));
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForComplete());
}

TEST_F(PauseTest, CancelWhilePausedEndsPolitelyAtOnce) {
    // The polite stop is taken only by a converter that goes on again; one
    // left stopped would end by the forced kill, without its last words.
    InstallConverter(
        {"onterm stopped, output closed\\n", "pid " + Path("pid"), "waitfor " + Path("release")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("pid")); }));
    avc_->PauseConvert();
    ASSERT_TRUE(
        WaitUntil([&] { return test_support::ProcessesAre({ReadPid(Path("pid"))}, true); }));

    avc_->CancelConvert();
    EXPECT_FALSE(avc_->IsPaused());
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(IsRunLog(log_));
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_EQ(avc_->LastMessage(), "stopped, output closed");
}

TEST_F(PauseTest, WithoutARunOrAfterItsEndDoesNothing) {
    avc_->PauseConvert();
    EXPECT_FALSE(avc_->IsPaused());
    InstallConverter({"exit 0"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    avc_->PauseConvert();
    avc_->ResumeConvert();
    EXPECT_FALSE(avc_->IsPaused());
    EXPECT_FALSE(timer_.isActive());
}

TEST_F(PauseTest, AnEngineGoneWhilePausedLeavesItsConverterGoingOn) {
    StartEndlessRun();
    avc_->PauseConvert();
    ASSERT_TRUE(WaitUntil([&] { return test_support::ProcessesAre({converter_, helper_}, true); }));
    avc_.reset();
    EXPECT_TRUE(WaitUntil([&] {
        return test_support::ProcessesAre({converter_, helper_}, false);
    }));
    TouchFile(Path("release"));
    EXPECT_TRUE(WaitUntil([&] { return !ProcessAlive(converter_); }));
    ::kill(helper_, SIGKILL);
}

}  // namespace
}  // namespace engine
