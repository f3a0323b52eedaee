// What a run reports beyond its events: progress from the converter's
// records, the telling message, the temporary file left after a forced end,
// and the converter's tie to our own life.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <ostream>

#include "engine/conversion.h"
#include "engine_fixture.h"
#include "protocol/tool_records.h"

namespace engine {
namespace {

using RunReportTest = EngineTest;

// A name of the tool's temporary naming for the fixture's "output.mp4".
const QString kTemporary = QStringLiteral(".output.quorvane-Ab12Cd34Ef56Gh78.mp4");

// Wraps the fields as one "out" step for the fake converter. The doubled backslash leaves an
// escape in the script, which becomes the line end when the step is carried out.
QString Record(const char* fields) {
    return QStringLiteral("out quorvane-progress 1 ") + QLatin1String(fields) +
           QStringLiteral("\\n");
}

TEST_F(RunReportTest, ProgressIsQueriedThroughTheRun) {
    InstallConverter({"err [info] Input #0, wav\\n",
                      // One record split across two writes, the log beside it.
                      "out quorvane-progress 1 out_us=5000000 tot", "err \\x01\\x02 junk\\n",
                      "sleep 50", "out al_us=20000000 speed=1.500 end=0\\n", "err [info] muxing\\n",
                      "mark " + Path("reported"), "waitfor " + Path("release"),
                      Record("out_us=20000000 total_us=20000000 speed=1.600 end=1")});
    SetFiles();
    Convert();
    EXPECT_FALSE(avc_->Progress().reported);  // nothing before the first record
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("reported")); }));
    // The mark shows that the converter has written its record, not that the engine has read it,
    // so a second wait is needed before the figures are looked at.
    ASSERT_TRUE(WaitUntil([&] { return avc_->Progress().reported; }));
    const ConversionProgress running = avc_->Progress();
    EXPECT_TRUE(running.totalKnown);
    // 5000000 of 20000000 microseconds. The total stands in the second of the two writes, with a
    // log line on the other channel between them, so the figure proves that the pieces were joined
    // before they were read.
    EXPECT_DOUBLE_EQ(running.fraction, 0.25);
    EXPECT_DOUBLE_EQ(running.processedSeconds, 5);
    EXPECT_DOUBLE_EQ(running.totalSeconds, 20);
    EXPECT_FALSE(running.secondsLeft);  // still warming up

    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_DOUBLE_EQ(avc_->Progress().fraction, 1);
    EXPECT_EQ(avc_->Progress().secondsLeft, 0);
    // Records are no log lines.
    EXPECT_EQ(avc_->LastMessage(), "muxing");
    // The lines keep the order in which they came, without their [info] marks, and the progress
    // records are not among them.
    EXPECT_EQ(avc_->LastLines(), (QStringList{"Input #0, wav", "\\x01\\x02 junk", "muxing"}));
}

struct ProgressCase {
    const char* name;
    QStringList behaviour;
    ConversionProgress expected;  // after Complete
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.name;
}

class FinalProgressTest : public EngineTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(FinalProgressTest, StaysAfterComplete) {
    InstallConverter(GetParam().behaviour);
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    // Compared field by field, leaving out the speed, so the value that a case gives for it in
    // `expected` has no effect.
    const ConversionProgress& expected = GetParam().expected;
    const ConversionProgress actual = avc_->Progress();
    EXPECT_EQ(actual.reported, expected.reported);
    EXPECT_EQ(actual.totalKnown, expected.totalKnown);
    EXPECT_DOUBLE_EQ(actual.fraction, expected.fraction);
    EXPECT_DOUBLE_EQ(actual.processedSeconds, expected.processedSeconds);
    EXPECT_DOUBLE_EQ(actual.totalSeconds, expected.totalSeconds);
    EXPECT_EQ(actual.secondsLeft, expected.secondsLeft);
}

// The outcome decides what the last record turns into. After 4 of 10 seconds, a run that succeeds
// is shown as full with no time left, though its processed time stays 4; one that fails stays at
// 0.4 and has no time left to show. Without a total even an end record leaves the fraction at 0.
const ProgressCase kProgressCases[] = {
    {"NoRecords", {"err plain log\\n"}, {}},
    {"TotalUnknown",
     {Record("out_us=1500000 total_us=unknown speed=unknown end=0"),
      Record("out_us=3000000 total_us=unknown speed=2.000 end=1")},
     {true, false, 0, 3, 0, 0, std::nullopt}},
    {"SpeedZero",
     {Record("out_us=0 total_us=10000000 speed=0.000 end=0"),
      Record("out_us=0 total_us=10000000 speed=0.000 end=0"), "exit 1"},
     {true, true, 0, 0, 10, 0, std::nullopt}},
    {"SuccessWithoutEndRecordFillsAKnownTotal",
     {Record("out_us=4000000 total_us=10000000 speed=1.000 end=0")},
     {true, true, 1, 4, 10, 0, 0.0}},
    {"FailureKeepsWhereItStopped",
     {Record("out_us=4000000 total_us=10000000 speed=1.000 end=0"), "exit 1"},
     {true, true, 0.4, 4, 10, 0, std::nullopt}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FinalProgressTest, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunReportTest, TheNextRunStartsFromNothing) {
    InstallConverter({Record("out_us=4000000 total_us=10000000 speed=1.000 end=1")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    ASSERT_TRUE(avc_->Progress().reported);
    // The second converter sends no record, so whatever is reported from here on could only be
    // left over from the first run. It is looked at both while the run goes on and after its end.
    InstallConverter({"waitfor " + Path("release")});
    SetFiles();
    Convert();
    EXPECT_FALSE(avc_->Progress().reported);
    TouchFile(Path("release"));
    ASSERT_TRUE(WaitForComplete());
    EXPECT_FALSE(avc_->Progress().reported);
}

// The run goes on in the conversion it was given, which tells its end to
// whoever else holds it and stays the engine's last one once they let go.
TEST_F(RunReportTest, AGivenConversionCarriesTheRunToItsEnd) {
    InstallConverter({"err [error] the encoder gave up\\n", "exit 1"});
    ConversionRequest request;
    request.input = Path("input.avi");
    auto given = std::make_shared<Conversion>(request);
    // Handed over before Convert, so that the run uses this object and does not need one of its
    // own. The test keeps its pointer to watch the state change from outside.
    avc_->setConversion(given);
    SetFiles();
    Convert();
    EXPECT_EQ(given->State(), ConversionState::Running);
    EXPECT_TRUE(given->Ran());
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(given->State(), ConversionState::Failed);
    EXPECT_EQ(given->Request().input, Path("input.avi"));
    EXPECT_FALSE(given->Reason().isEmpty());
    EXPECT_EQ(given->Reason(), avc_->LastMessage());
    EXPECT_EQ(given->LastLines(), avc_->LastLines());
    // Lets go of the test's share. The outcome and the lines asked for below then come from what
    // the engine itself still holds.
    given.reset();
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Failed);
    EXPECT_FALSE(avc_->LastLines().isEmpty());
}

TEST_F(RunReportTest, TheMessageIsTheErrorNotTheSummaryNorAStatsLine) {
    InstallConverter({"err [info] Output #0, mp3, to 'out.mp3':\\n",
                      "err [mp3 @ 0x55d1c0a3e2c0] [error] Error writing trailer: No space left "
                      "on device\\n",
                      "err frame= 1180 fps=464 q=-1.0 size=  2048kB time=00:00:39.30 "
                      "bitrate= 426.9kbits/s\\r",
                      "err [error] Conversion failed!\\n", "exit 1"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Failed);
    // Two lines are marked as errors, and the later one merely sums up, so the earlier one has to
    // win. The part in brackets before the level is cut off as well. The statistics line has no
    // level and ends with a carriage return; it must not be chosen either.
    EXPECT_EQ(avc_->LastMessage(), "Error writing trailer: No space left on device");
    EXPECT_EQ(avc_->LastLines().last(), "Conversion failed!");
}

// The temporary file a converter announced, after ends of every kind.
struct LeftFileCase {
    const char* name;
    QStringList behaviour;  // after announcing its temporary file
    bool removed;
};

void PrintTo(const LeftFileCase& c, std::ostream* out) {
    *out << c.name;
}

class LeftFileTest : public EngineTest, public ::testing::WithParamInterface<LeftFileCase> {};

// The fake converter announces its file first and then ends in the way the case gives. An end by
// signal leaves the file for the engine to remove, while after an exit code, zero or not, the file
// stays.
TEST_P(LeftFileTest, IsRemovedOnlyWhenTheConverterCouldNot) {
    const QString temporary = Path(kTemporary);
    InstallConverter(QStringList{"temporary " + temporary} + GetParam().behaviour);
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(QFile::exists(temporary), !GetParam().removed);
}

const LeftFileCase kLeftFileCases[] = {
    {"KilledOutright", {"signal 9"}, true},
    {"HungUp", {"signal 1"}, true},
    // The converter's own business: it kept or moved its file on purpose.
    {"EndedByItself", {"exit 0"}, false},
    {"FailedByItself", {"exit 1"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LeftFileTest, ::testing::ValuesIn(kLeftFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunReportTest, AForcedEndRemovesTheAnnouncedTemporaryFile) {
    const QString temporary = Path(kTemporary);
    // The converter ignores the polite stop and waits for a file that is not created, so it takes
    // the forced kill to end it. "started" is marked after the announcement, so once it exists the
    // announcement has been written.
    InstallConverter({"ignoreterm", "temporary " + temporary, "mark " + Path("started"),
                      "waitfor " + Path("never")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("started")); }));
    ASSERT_TRUE(WaitForTicks(1));  // the announcement is drained by now
    avc_->CancelConvert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Cancelled);
    EXPECT_FALSE(QFile::exists(temporary));
}

TEST_F(RunReportTest, AnAnnouncementOutsideTheDestinationsFolderIsNeverActedOn) {
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath(".precious.mp4");
    // Signal 9 is the end after which an announced file of this job is removed, so this one
    // survives only if its announcement is refused for where it points and what it is called.
    InstallConverter({"temporary " + foreign, "signal 9"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(QFile::exists(foreign));
}

TEST_F(RunReportTest, AnAnnouncementNotOfTheDestinationsNamingIsNeverActedOn) {
    // In the destination's folder and with the same beginning and ending as a real temporary name,
    // but with six characters in the middle where the fixture's has sixteen. A check of the prefix
    // alone would delete this file.
    const QString other = Path(".output.quorvane-Backup.mp4");
    InstallConverter({"temporary " + other, "signal 9"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(QFile::exists(other));
}

// The tool names where a kept-both result went; only a name it can have
// given this job's result, in its folder, is believed.
TEST_F(RunReportTest, TheReportedDestinationIsBelievedOnlyForThisJobsResult) {
    QTemporaryDir elsewhere;
    // In each refused case one thing is wrong: another base name, another extension, the number 0,
    // or another folder. The result is then given as the destination that was asked for, so a bad
    // record costs nothing but the better name.
    const struct {
        QString reported;
        QString believed;
    } cases[] = {
        {Path("output (2).mp4"), Path("output (2).mp4")},
        {Path("output.mp4"), Path("output.mp4")},
        {Path("other (2).mp4"), Path("output.mp4")},
        {Path("output (2).mkv"), Path("output.mp4")},
        {Path("output (0).mp4"), Path("output.mp4")},
        {elsewhere.filePath("output (2).mp4"), Path("output.mp4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported.toStdString());
        const std::string record =
            protocol::DestinationRecord(QFile::encodeName(c.reported).toStdString());
        // The record's last character, its line end, is cut off, and the escape that the fake
        // converter turns into a line end takes its place.
        InstallConverter(
            {"out " + QString::fromStdString(record.substr(0, record.size() - 1)) + "\\n"});
        SetFiles();
        // Set again for each run, after SetFiles and before the start.
        avc_->setKeepBoth(true);
        Convert(false);
        ASSERT_TRUE(WaitForComplete());
        EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
        EXPECT_EQ(avc_->LastDestination(), c.believed);
    }
    // A failed run wrote nothing.
    InstallConverter({"exit 1"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    // The cases before this left a destination behind, so an empty one also shows that the last
    // run's value is not kept.
    EXPECT_EQ(avc_->LastDestination(), QString());
}

// Once a progress record came, FFmpeg runs: a later announcement is not obeyed.
TEST_F(RunReportTest, ALateAnnouncementIsNeverActedOn) {
    // "mark" creates the file without announcing it. The announcement is then written by hand
    // after the progress record, and the kill would have the file removed if it still counted.
    InstallConverter({"mark " + Path(kTemporary),
                      Record("out_us=0 total_us=unknown speed=unknown end=0"),
                      "out quorvane-temporary " + Path(kTemporary) + "\\n", "signal 9"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(QFile::exists(Path(kTemporary)));
}

// What FFmpeg prints, a file name with line ends and the look of every record
// included, comes on standard error: it is shown, never obeyed.
QString HostileLogLine(const QString& temporary) {
    // The carriage returns matter: the reader takes them as line ends, so each imitation stands at
    // the start of a line of its own, just as a real record would. What is left to tell them apart
    // is the channel they come on.
    return "[info] Input #0, wav, from 'a\\rquorvane-temporary " + temporary +
           "\\rquorvane-progress 1 out_us=20000000 total_us=20000000 "
           "speed=1.000 end=1\\rquorvane-message faked\\ravformat.dll: faked\\r':\\n";
}

// Killed outright, so that an obeyed announcement would remove the file.
TEST_F(RunReportTest, FfmpegsTextCannotPassForTheToolsRecords) {
    InstallConverter({"mark " + Path(kTemporary), "err " + HostileLogLine(Path(kTemporary)),
                      "err [error] real reason\\n", "signal 9"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(QFile::exists(Path(kTemporary)));
    EXPECT_FALSE(avc_->Progress().reported);
    // For a converter killed by a signal the message names the signal. The error line it wrote
    // before is not used, and neither is the faked message.
    EXPECT_EQ(avc_->LastMessage(), "the converter was stopped by signal 9 (Killed)");
}

// Ended by itself, so that the reason comes from what it wrote.
TEST_F(RunReportTest, FfmpegsTextCannotPassForTheToolsReason) {
    InstallConverter(
        {"err " + HostileLogLine(Path(kTemporary)), "err [error] real reason\\n", "exit 1"});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_FALSE(avc_->Progress().reported);
    // With an exit code the reason is taken from the log, and the line marked as an error wins
    // over both faked ones.
    EXPECT_EQ(avc_->LastMessage(), "real reason");
}

struct ToolRecordCase {
    const char* name;
    QStringList behaviour;
    ConversionState outcome;
    const char* message;
    bool leftover;
};

void PrintTo(const ToolRecordCase& c, std::ostream* out) {
    *out << c.name;
}

class ToolRecordTest : public EngineTest, public ::testing::WithParamInterface<ToolRecordCase> {};

TEST_P(ToolRecordTest, GivesTheOutcomeTheReasonAndTheLeftover) {
    InstallConverter(GetParam().behaviour);
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), GetParam().outcome);
    EXPECT_EQ(avc_->LastMessage(), QString::fromUtf8(GetParam().message));
    // The expected path is in the form it has after decoding: the record in the table writes the
    // blank in "out dir" as %20. In the other cases the notice must not name this path.
    EXPECT_EQ(avc_->LastLeftoverNotice().contains("/out dir/.output.quorvane-x.mp4"),
              GetParam().leftover)
        << avc_->LastLeftoverNotice().toStdString();
}

// The texts travel percent-encoded, so a reason of several words stays one field of its record.
// The first case also has an error in the log, which the converter's own message must beat.
// Between the first two cases the exit code makes the difference: 73 is a failure, while 66 makes
// the run a skip, with the message kept as its reason.
const ToolRecordCase kToolRecordCases[] = {
    {"TheToolsReasonOverFfmpegs",
     {"err [error] Conversion failed!\\n", "out quorvane-message the%20result%20is%20empty\\n",
      "exit 73"},
     ConversionState::Failed,
     "the result is empty",
     false},
    {"AKeptDestinationIsASkip",
     {"out quorvane-message the%20destination%20appeared\\n", "exit 66"},
     ConversionState::Skipped,
     "the destination appeared",
     false},
    {"ALeftoverIsNamed",
     {"out quorvane-leftover /out%20dir/.output.quorvane-x.mp4\\n", "exit 1"},
     ConversionState::Failed,
     "",
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolRecordTest, ::testing::ValuesIn(kToolRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunReportTest, TheConverterEndsWithUsOnlyWhenAsked) {
    // Runs the fake converter once and returns the signal it would get if its parent died, as it
    // reported it: 0 stands for none, and -1 says that the report had no such line. "pdeathsig "
    // is ten characters long, so the number begins at index 10.
    const auto deathSignal = [&] {
        InstallConverter({"info " + Path("info")});
        SetFiles();
        Convert();
        EXPECT_TRUE(WaitForComplete());
        for (const QByteArray& line : ReadFile(Path("info")).split('\n')) {
            if (line.startsWith("pdeathsig ")) {
                return line.mid(10).toInt();
            }
        }
        return -1;
    };
    EXPECT_EQ(deathSignal(), 0);
    // The setting takes effect at the next start, which is why each change is followed by a new
    // run.
    avc_->setStopWithOwner(true);
    EXPECT_EQ(deathSignal(), SIGTERM);
    // Not a job setting: the end of a run leaves it on.
    EXPECT_EQ(deathSignal(), SIGTERM);
    avc_->setStopWithOwner(false);
    EXPECT_EQ(deathSignal(), 0);
}

}  // namespace
}  // namespace engine
