// A started run: polling, event order, the end of the run and its outcome.
#include <gtest/gtest.h>

#include <ostream>

#include "engine_fixture.h"

namespace engine {
namespace {

using RunTest = EngineTest;

TEST_F(RunTest, QuietConverterCompletesAtItsExitWithoutATick) {
    InstallConverter({});
    SetFiles();
    Convert();
    EXPECT_TRUE(log_.isEmpty());  // nothing before the first tick
    EXPECT_TRUE(avc_->IsRunning());
    EXPECT_TRUE(timer_.isActive());
    EXPECT_EQ(timer_.interval(), 300);
    EXPECT_EQ(timer_.timerType(), Qt::PreciseTimer);
    // A tick that never comes shows that the end was seen at the converter's exit.
    timer_.setInterval(3600 * 1000);
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(log_, (QStringList{"Converting", "Complete"}));
    EXPECT_FALSE(timer_.isActive());
    EXPECT_FALSE(avc_->IsRunning());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
}

TEST_F(RunTest, EveryTickRaisesOneConvertingAndTheLastOneCompleteAfterIt) {
    InstallConverter({"err hello\\n", "waitfor " + Path("release"), "err bye\\n"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForTicks(3));
    EXPECT_EQ(log_,
              (QStringList{"Converting", "tick", "Converting", "tick", "Converting", "tick"}));
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());

    EXPECT_TRUE(IsRunLog(log_));
    EXPECT_EQ(log_.count("Complete"), 1);
    EXPECT_EQ(avc_->LastMessage(), "bye");
}

TEST_F(RunTest, CompleteComesAtTheExitNotAtTheNextTick) {
    InstallConverter({"waitfor " + Path("release"), "err bye\\n", "exit 3"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForTicks(2));
    // From here on no tick comes: whatever ends the run now is the exit.
    timer_.setInterval(3600 * 1000);
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(log_,
              (QStringList{"Converting", "tick", "Converting", "tick", "Converting", "Complete"}));
    EXPECT_FALSE(timer_.isActive());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Failed);
    EXPECT_EQ(avc_->LastMessage(), "bye");
}

// The converter closes its output well before it exits: the exit, seen
// after the closed pipe, still ends the run at once.
TEST_F(RunTest, CompleteComesAtTheExitWhenThePipeClosedFirst) {
    InstallConverter({"waitfor " + Path("release"), "closeout", "sleep 200", "exit 0"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForTicks(1));
    timer_.setInterval(3600 * 1000);
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(log_, (QStringList{"Converting", "tick", "Converting", "Complete"}));
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
}

TEST_F(RunTest, SettingsAreClearedBeforeComplete) {
    InstallConverter({"args " + Path("args")});
    SetFiles();
    avc_->setForceFormat("wav");
    avc_->setDeInterlace(true);
    QString nextCommandLine;
    bool timerOffInComplete = false;
    bool nextRunStarted = false;
    QObject::connect(avc_.get(), &AVC::Complete, [&] {
        if (nextCommandLine.isEmpty()) {
            timerOffInComplete = !timer_.isActive();
            // The owner may set up and start the next job from here.
            avc_->setSourceFile(Path("second.avi"));
            avc_->setDestFile(Path("second.mp4"));
            Convert(false);
            nextCommandLine = avc_->CommandLine();
            nextRunStarted = avc_->IsRunning() && timer_.isActive();
        }
    });
    Convert();
    // The second run may end as quickly as the first.
    ASSERT_TRUE(WaitUntil([&] { return completes_ == 2; }));
    EXPECT_TRUE(timerOffInComplete);
    EXPECT_EQ(nextCommandLine, Path("avformat.dll") + " -i \"" + Path("second.avi") + "\" \"" +
                                   Path("second.mp4") + "\"");
    EXPECT_TRUE(nextRunStarted);
    EXPECT_EQ(RecordedArguments(Path("args")),
              (QStringList{Path("avformat.dll"), "-i", Path("second.avi"), Path("second.mp4")}));
    EXPECT_EQ(completes_, 2);
}

struct OutcomeCase {
    const char* name;
    QStringList behaviour;
    ConversionState outcome;
    const char* message;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class OutcomeTest : public EngineTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, IsRecordedWithTheLastLine) {
    InstallConverter(GetParam().behaviour);
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), GetParam().outcome);
    EXPECT_EQ(avc_->LastMessage(), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(completes_, 1);
}

const OutcomeCase kOutcomeCases[] = {
    {"Success",
     {"err frame=1\\rframe=2\\r", "err video:10kB audio:2kB\\n"},
     ConversionState::Done,
     "video:10kB audio:2kB"},
    {"SuccessWithoutOutput", {}, ConversionState::Done, ""},
    {"NonZeroStatus",
     {"err Unknown encoder 'xvid'\\n\\n", "exit 1"},
     ConversionState::Failed,
     "Unknown encoder 'xvid'"},
    {"KilledBySignal",
     {"err encoder : Lavc59.37.100 mp2\\n", "signal 9"},
     ConversionState::Failed,
     "the converter was stopped by signal 9 (Killed)"},
    {"TerminatedAfterAnError",
     {"err [error] Conversion failed!\\n", "err [error] Unknown encoder 'xvid'\\n", "signal 15"},
     ConversionState::Failed,
     "the converter was stopped by signal 15 (Terminated)"},
    {"ReasonAfterLongOutput",
     {"bytes 3000000", "err \\nclip.avi: Invalid data\\n", "exit 2"},
     ConversionState::Failed,
     "clip.avi: Invalid data"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OutcomeTest, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, TheSignalThatKilledTheConverterEndsItsLastLines) {
    InstallConverter({"err [error] Conversion failed!\\n", "signal 9"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastLines(), (QStringList{"Conversion failed!",
                                              "the converter was stopped by signal 9 (Killed)"}));
}

TEST_F(RunTest, TalkativeConverterIsNotStalled) {
    // Far more than the pipe holds; a reader that took a little per tick would
    // keep this converter waiting for minutes.
    InstallConverter({"bytes 40000000", "err done\\n"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
    EXPECT_EQ(avc_->LastMessage(), "done");
}

TEST_F(RunTest, ProcessesHoldingTheOutputKeepTheRunAlive) {
    InstallConverter({"child " + Path("release"), "mark " + Path("parent-done")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("parent-done")); }));
    ASSERT_TRUE(WaitForTicks(3));
    EXPECT_TRUE(avc_->IsRunning());
    EXPECT_EQ(completes_, 0);
    // The ended converter is collected only with the run, so its group id stays ours.
    EXPECT_TRUE(WaitUntil([] { return ZombieChildCount() == 1; }));
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
    EXPECT_EQ(ZombieChildCount(), 0);
}

TEST_F(RunTest, ConverterThatClosedItsOutputIsAwaited) {
    InstallConverter(
        {"closeout", "mark " + Path("closed"), "waitfor " + Path("release"), "exit 4"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("closed")); }));
    ASSERT_TRUE(WaitForTicks(2));
    EXPECT_TRUE(avc_->IsRunning());
    EXPECT_EQ(log_.count("Converting"), log_.count("tick"));  // no end seen while it runs
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Failed);
}

TEST_F(RunTest, TicksWithoutARunDoNothing) {
    timer_.setInterval(1);
    timer_.start();
    ASSERT_TRUE(WaitForTicks(3));
    // A loaded machine may deliver a 1 ms timer more often than waited for;
    // what matters is that nothing but ticks was seen.
    EXPECT_EQ(log_.count(QStringLiteral("tick")), log_.size()) << log_.join(u' ').toStdString();
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Waiting);
}

}  // namespace
}  // namespace engine
