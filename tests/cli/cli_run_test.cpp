#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/qt_support.h"
#include "tests/support/stand_in.h"

#include "presets/preset_catalogue.h"

namespace {

using test_support::ReadFile;
using test_support::RecordedArguments;

// The stand-in converter's steps for an input. Every run records its argument
// vector in "arguments" beside the stand-in, so that no such file means that
// no converter ran.
QByteArray Steps(const QByteArray& steps) {
    return "args {tool}/arguments\n" + steps;
}
const QByteArray kOk = Steps("result converted\\n\n");
// Succeeds like kOk but later, which lets a conversion started after it end first.
const QByteArray kSlow = Steps("sleep 1000\nresult converted\\n\n");
// {input} becomes the input's name as the converter was given it, so the name shows up in the
// error text as well as in the program's own words before it.
const QByteArray kFail =
    Steps("err {input}: Invalid data found when processing input\\n\nexit 1\n");
// Killed outright after a line of FFmpeg's.
const QByteArray kKilled = Steps("err encoder         : Lavc59.37.100 mp2\\n\nsignal 9\n");
// The destination appears while it runs, and the tool says so.
const QByteArray kAppears = Steps(
    "result made meanwhile\\n\nout quorvane-message the%20destination%20appeared\\n\nexit 66\n");
// The path is made up and no such file is created; what matters is that the program passes the
// name on.
const QByteArray kLeftover =
    Steps("out quorvane-leftover /out/.a.quorvane-Ab12Cd34Ef56Gh78.wma\\n\nexit 1\n");
// Runs until it is stopped, and tells its process id and the stop.
const QByteArray kWait =
    Steps("termmark {tool}/terminated\npid {tool}/converter.pid\nsleep 30000\n");

// An exit code of -1 stands for a program that did not exit normally, and no expected status can
// equal it.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program copied into a temporary directory beside the stand-in: it looks
// for its converter beside its own (resolved) executable, so a link would not do.
class CliRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QFile::copy(QUORVANE_CLI, Path("quorvane-cli")));
        ASSERT_TRUE(test_support::InstallStandIn(dir_.path()));
        ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Replaces a file that is already there, and the content is on disk on return because the
    // QFile closes as it goes out of scope. A failed ASSERT leaves just this helper; the test that
    // called it runs on.
    void WriteFile(const QString& name, const QByteArray& content) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The working directory is what makes the relative names in the tests, such as "a.avi" and
    // "out", point into the temporary directory.
    void Start(QProcess& process, const QStringList& arguments) {
        process.setWorkingDirectory(dir_.path());
        process.start(Path("quorvane-cli"), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits 30 seconds at most. It uses EXPECT since ASSERT needs a function that returns void,
    // and this one has a result to give back. Both streams are read after the end, so a test that
    // put its own pipe in place of one finds that one empty here.
    static CliResult Finish(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    CliResult Run(const QStringList& arguments) {
        QProcess process;
        Start(process, arguments);
        return Finish(process);
    }

    // Each test has a new fixture and so a new directory, but the rounds of a loop within one test
    // share it. Such loops remove the files of the round before where these would mislead them.
    QTemporaryDir dir_;
};

TEST_F(CliRunTest, ListPresetsPrintsTheListedNamesOneALine) {
    const CliResult result = Run({"--list-presets"});

    EXPECT_EQ(result.exitCode, 0);
    // Compared with the catalogue itself, so a preset added there needs no change here. The order
    // and the final line break count too.
    EXPECT_EQ(result.out, presets::ListedPresetNames().join('\n') + '\n');
}

TEST_F(CliRunTest, HelpDescribesOptionsAndExitStatuses) {
    const CliResult result = Run({"--help"});

    EXPECT_EQ(result.exitCode, 0);
    // 130 is the exit status after Ctrl-C, which the signal test below checks in practice.
    for (const char* text :
         {"--preset NAME", "--output-dir DIR", "--list-presets", "--keep-both", "130"}) {
        EXPECT_TRUE(result.out.contains(text)) << text;
    }
}

TEST_F(CliRunTest, UsageErrorsExitWithTwoAndStartNothing) {
    // A good input is present, so that a refusal comes from the arguments and not from an
    // unreadable file.
    WriteFile("a.avi", kOk);
    const QList<QStringList> cases = {
        {},
        {"--preset", "WMA"},
        {"--bogus", "a.avi"},
        {"--preset", "WMA", "--output-dir", "missing", "a.avi"},
        {"--preset", "Custom Format", "a.avi"},
    };
    // Besides mistakes the parser finds alone, the list has two that need a look outside the
    // arguments: a directory that does not exist and a preset name that cannot be used here. They
    // exit with the same status and hint.
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = Run(arguments);

        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.contains("--help")) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path("arguments")));
    }
}

TEST_F(CliRunTest, UnknownPresetIsNotDefined) {
    WriteFile("a.avi", kOk);

    // The name differs from a real preset in case alone. It is still refused, so names are matched
    // exactly, and the close match is offered as a suggestion.
    const CliResult result = Run({"--preset", "mp3 sound (mp3)", "a.avi"});

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "quorvane-cli: Error: mp3 sound (mp3) is not defined. Did you mean \"MP3 Sound "
              "(MP3)\", \"M4A Sound (AAC)\"? See 'quorvane-cli --list-presets'.\n");
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

TEST_F(CliRunTest, VersionIsTheProjects) {
    const CliResult result = Run({"--version"});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "quorvane-cli " QUORVANE_VERSION "\n");
}

TEST_F(CliRunTest, RunBareItPrintsItsUsageOnStandardError) {
    const CliResult result = Run({});

    // Unlike --help, which prints on standard output and exits with 0, a bare call is an error:
    // standard output stays empty for whatever reads it.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.startsWith("Usage: quorvane-cli -p NAME")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("quorvane-cli --list-presets\n"));
}

// Apart from the hint that follows a usage error, standard error holds error
// lines only here (no converter reports progress), and each one says whose it is.
TEST_F(CliRunTest, EveryErrorLineBeginsWithTheProgramsName) {
    WriteFile("bad.avi", kFail);
    WriteFile("song.wav", kOk);
    WriteFile("song.mp3", kOk);
    // Status 2 means that the request as a whole was turned down, as for the unknown preset "mp3".
    // Status 1 means that the batch was accepted but a file in it was refused or failed. The last
    // row is one of those: song.mp3 would be converted onto itself.
    const struct {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"--bogus"}, 2},
        {{"-p", "WMA"}, 2},
        {{"-p", "mp3", "bad.avi"}, 2},
        {{"-p", "WMA", "-o", "nowhere", "bad.avi"}, 2},
        {{"-p", "WMA", "-o", "out", "nosuch.avi", "bad.avi"}, 1},
        {{"-p", "MP3 Sound (MP3)", "song.mp3"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliResult result = Run(c.arguments);

        EXPECT_EQ(result.exitCode, c.exitCode);
        // The text ends with a line break, so a plain split would give an empty last piece that
        // fails the prefix check. The list must not be empty either, or the loop below would pass
        // without checking a line.
        const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith("quorvane-cli: ") || line.startsWith("Try 'quorvane-cli"))
                << line.toStdString();
        }
    }
}

TEST_F(CliRunTest, UnreadableInputsAreRefusedBeforeTheirLineAndTheOthersConvert) {
    WriteFile("a.avi", kOk);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.avi"));

    // One job at a time keeps the end line of a.avi right below its start line, as the comparison
    // of the output expects. The readable input stands between the two bad ones to show that
    // neither of them ends the batch.
    const CliResult result =
        Run({"-p", "WMA", "-j", "1", "-o", "out", "nosuch.avi", "a.avi", "folder.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "quorvane-cli: cannot read nosuch.avi: No such file or directory\n"
              "quorvane-cli: cannot read folder.avi: Is a directory\n");
    EXPECT_TRUE(result.out.startsWith("a.avi -> out/a.wma\n  done in "))
        << result.out.toStdString();
    // One start line in all, so the refused inputs were not announced first and then dropped.
    EXPECT_EQ(result.out.count(" -> "), 1);
    EXPECT_EQ(ReadFile(Path("out/a.wma")), "converted\n");
}

TEST_F(CliRunTest, AnUnreadableInputIsNotOverwrittenByAnotherInputsResult) {
    WriteFile("clip.avi", kOk);
    // Unreadable even to root, and still the user's own: no result replaces it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("clip.wma"));

    // With no output directory given, clip.avi would become clip.wma in the working directory,
    // which is also the first input. Being unreadable does not take that input off the list of
    // names to protect.
    const CliResult result = Run({"-p", "WMA", "clip.wma", "clip.avi"});

    EXPECT_EQ(result.exitCode, 1);
    // The destination is given with its full path while the inputs appear as they were typed.
    EXPECT_EQ(result.err.toStdString(),
              "quorvane-cli: cannot read clip.wma: Is a directory\n"
              "quorvane-cli: refused: clip.avi would be converted to " +
                  Path("clip.wma").toStdString() + ", which is an input of this batch\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

TEST_F(CliRunTest, NothingReadableStartsNoConverter) {
    const CliResult result = Run({"-p", "WMA", "nosuch.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

TEST_F(CliRunTest, NoClobberSkipsWhatExistsAndConvertsTheRest) {
    for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
        WriteFile(name, kOk);
    }
    WriteFile("out/a.wma", "precious\n");
    // A link to nowhere would be written through.
    ASSERT_TRUE(QFile::link(Path("elsewhere.wma"), Path("out/b.wma")));

    // Both forms of the flag run over the same files. The first round creates out/c.wma, and
    // unless it is removed the second round would skip c.avi as well.
    for (const char* noClobber : {"-n", "--no-clobber"}) {
        SCOPED_TRACE(noClobber);
        QFile::remove(Path("out/c.wma"));

        const CliResult result =
            Run({"-p", "WMA", noClobber, "-o", "out", "a.avi", "b.avi", "c.avi"});

        // A skipped file is no failure, so the status is 0 and standard error stays empty.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(
            result.out.startsWith("skipped a.avi: out/a.wma exists\n"
                                  "skipped b.avi: out/b.wma exists\n"
                                  "c.avi -> out/c.wma\n"))
            << result.out.toStdString();
        // The kept file is unchanged, and the target of the link still does not exist, so nothing
        // was written through the link.
        EXPECT_EQ(ReadFile(Path("out/a.wma")), "precious\n");
        EXPECT_FALSE(QFile::exists(Path("elsewhere.wma")));
        EXPECT_EQ(ReadFile(Path("out/c.wma")), "converted\n");
    }
}

TEST_F(CliRunTest, NoClobberStillFailsForAFailure) {
    WriteFile("a.avi", kOk);
    WriteFile("bad.avi", kFail);
    WriteFile("out/a.wma", "precious\n");

    // The skipped file alone would give 0; the status of 1 comes from bad.avi.
    const CliResult result = Run({"-p", "WMA", "-n", "-o", "out", "a.avi", "bad.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.startsWith("skipped a.avi: out/a.wma exists\n"));
}

// The converter is not told to replace, and keeps a destination that appears
// after the batch was checked: the cli reports it skipped, like one that was there.
TEST_F(CliRunTest, NoClobberKeepsADestinationThatAppearsDuringTheRun) {
    WriteFile("a.avi", kAppears);

    const CliResult result = Run({"-p", "WMA", "-n", "-o", "out", "a.avi"});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "");
    // The start line is there because the destination was still free when the batch was checked.
    // The skip is told afterwards, in the same words as for a file found at the start.
    EXPECT_EQ(result.out, "a.avi -> out/a.wma\nskipped a.avi: out/a.wma exists\n");
    EXPECT_EQ(ReadFile(Path("out/a.wma")), "made meanwhile\n");
    EXPECT_FALSE(RecordedArguments(Path("arguments")).contains("-y"));
    // The counterpart without -n: here -y does appear in the record, which shows that its absence
    // above means something.
    WriteFile("b.avi", kOk);
    ASSERT_EQ(Run({"-p", "WMA", "-o", "out", "b.avi"}).exitCode, 0);
    EXPECT_TRUE(RecordedArguments(Path("arguments")).contains("-y"));
}

// How the tool writes beside an existing file is its own test's; here the
// program asks for it and tells the name the tool took.
TEST_F(CliRunTest, KeepBothAsksTheConverterAndTellsTheNameWritten) {
    WriteFile("a.avi", kOk);
    WriteFile("out/a.wma", "precious\n");

    const CliResult result = Run({"-p", "WMA", "--keep-both", "-o", "out", "a.avi"});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, "");
    // The start line still has the plain name, as the name really taken is known only when the
    // converter is done. The end line then adds it, with the file that was in the way.
    EXPECT_TRUE(result.out.startsWith("a.avi -> out/a.wma\n  done in "));
    EXPECT_TRUE(result.out.endsWith(" as out/a (1).wma (out/a.wma exists)\n"))
        << result.out.toStdString();
    const QStringList arguments = RecordedArguments(Path("arguments"));
    // -keep_both takes the place of -y: both together would ask the converter to replace the file
    // and to spare it.
    EXPECT_TRUE(arguments.contains("-keep_both"));
    EXPECT_FALSE(arguments.contains("-y"));
    EXPECT_EQ(ReadFile(Path("out/a.wma")), "precious\n");
}

TEST_F(CliRunTest, ATemporaryFileLeftBehindIsNamed) {
    WriteFile("a.avi", kLeftover);

    const CliResult result = Run({"-p", "WMA", "-o", "out", "a.avi"});

    EXPECT_EQ(result.exitCode, 1);
    // The beginning alone is compared, which leaves room for what the failure itself prints after
    // this line.
    EXPECT_TRUE(result.err.startsWith(
        "quorvane-cli: the temporary file /out/.a.quorvane-Ab12Cd34Ef56Gh78.wma could not be "
        "removed; remove it yourself\n"))
        << result.err.toStdString();
}

TEST_F(CliRunTest, EverythingSkippedStartsNoConverterAndSucceeds) {
    WriteFile("a.avi", kOk);
    WriteFile("out/a.wma", "precious\n");

    const CliResult result = Run({"-p", "WMA", "-n", "-o", "out", "a.avi"});

    EXPECT_EQ(result.exitCode, 0);
    // The whole output is the skip line, with no start or end line around it.
    EXPECT_EQ(result.out, "skipped a.avi: out/a.wma exists\n");
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

// The first conversion makes the second one's destination a second name of
// its input, after the batch was checked: the engine's own check refuses it.
TEST_F(CliRunTest, SourceAndDestinationTheSameFileNamesTheFile) {
    // It gives b.avi the name of its result.
    WriteFile("a.avi", Steps("hardlink {tool}/b.avi {tool}/out/b.wma\nresult converted\\n\n"));
    WriteFile("b.avi", kOk);

    // With one job a.avi is finished before b.avi begins. Run side by side, b.avi could be checked
    // before the link exists.
    const CliResult result = Run({"-p", "WMA", "-j", "1", "-o", "out", "a.avi", "b.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "quorvane-cli: cannot convert b.avi: Source and destination are the same file\n");
    // The input still holds its steps and not "converted", so it was not overwritten through its
    // second name.
    EXPECT_EQ(ReadFile(Path("b.avi")), kOk);
}

TEST_F(CliRunTest, AnInputThatLooksLikeAnOptionAfterTheEnd) {
    WriteFile("-x.avi", kOk);

    const CliResult result = Run({"--preset=WMA", "--output-dir=out", "--", "-x.avi"});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("-x.avi -> out/-x.wma\n")) << result.out.toStdString();
    EXPECT_EQ(ReadFile(Path("out/-x.wma")), "converted\n");
    // Index 0 is passed over because the arguments proper begin at 1. The name directly follows
    // -i, which makes it that option's value although it begins with a dash.
    EXPECT_EQ(RecordedArguments(Path("arguments")).mid(1, 2), QStringList({"-i", "-x.avi"}));
}

TEST_F(CliRunTest, ConvertsThroughThePresetIntoTheOutputDirectory) {
    WriteFile("a.avi", kOk);

    const CliResult result = Run({"--preset", "MP3 Sound (MP3)", "--output-dir", "out", "a.avi"});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("a.avi -> out/a.mp3\n  done in "))
        << result.out.toStdString();
    EXPECT_EQ(ReadFile(Path("out/a.mp3")), "converted\n");
    // The full list is compared in order: options for the output must come between the input and
    // the output name, since FFmpeg applies options to the file that follows them.
    EXPECT_EQ(RecordedArguments(Path("arguments")).mid(1),
              QStringList({"-i", "a.avi", "-y", "-f", "mp3", "-acodec", "mp3", "-ab", "128", "-ar",
                           "44100", "-ac", "2", "out/a.mp3"}));
}

TEST_F(CliRunTest, OutputDirectoryDefaultsToTheWorkingDirectory) {
    WriteFile("clip.mpeg", kOk);

    const CliResult result = Run({"--preset", "WMA", "clip.mpeg"});

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The result is beside the input because Start made this directory the working directory; the
    // extension is replaced, not added.
    EXPECT_EQ(ReadFile(Path("clip.wma")), "converted\n");
}

TEST_F(CliRunTest, AFailureIsReportedAndTheRestStillConverted) {
    WriteFile("a.avi", kFail);
    WriteFile("b.avi", kOk);

    // The failing input comes first and runs alone, so a finished b.avi proves that the batch went
    // on after the failure.
    const CliResult result =
        Run({"--preset", "WMA", "--jobs", "1", "--output-dir", "out", "a.avi", "b.avi"});

    EXPECT_EQ(result.exitCode, 1);
    // The name appears twice: the first is the program's own, the second comes from the
    // converter's error text.
    EXPECT_TRUE(result.err.contains(
        "quorvane-cli: cannot convert a.avi: a.avi: Invalid data found when processing input"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("b.avi -> out/b.wma\n  done"));
    EXPECT_EQ(ReadFile(Path("out/b.wma")), "converted\n");
}

TEST_F(CliRunTest, AKilledConverterIsReportedAsSuch) {
    WriteFile("a.avi", kKilled);
    const CliResult result = Run({"--preset", "WMA", "--output-dir", "out", "a.avi"});
    EXPECT_EQ(result.exitCode, 1);
    // The signal follows the input's name directly. The line the converter had written before it
    // died is not taken for the reason.
    EXPECT_TRUE(result.err.contains(
        "quorvane-cli: cannot convert a.avi: the converter was stopped by signal 9 (Killed)\n"))
        << result.err.toStdString();
}

TEST_F(CliRunTest, MissingConverterFails) {
    WriteFile("a.avi", kOk);
    QFile::remove(Path("avformat.dll"));

    const CliResult result = Run({"--preset", "WMA", "a.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.err.contains("quorvane-cli: cannot convert a.avi: Unable to locate avformat.dll"))
        << result.err.toStdString();
}

// Stderr here is a pipe, not a terminal: a run of several engine ticks leaves
// no redrawn progress line in it.
TEST_F(CliRunTest, NoProgressFloodWhenStderrIsNotATerminal) {
    WriteFile("a.avi", kSlow);

    // The steps print no progress of their own, so anything on standard error would be the
    // program's.
    const CliResult result = Run({"--preset", "WMA", "a.avi"});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
}

TEST_F(CliRunTest, StopRequestCancelsTheRunWaitsForItAndSkipsTheRest) {
    // The statuses follow the shell's convention of 128 plus the signal number: SIGINT is 2 and
    // gives 130, SIGTERM is 15 and gives 143.
    const struct {
        int signalNumber;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    WriteFile("a.avi", kWait);
    WriteFile("b.avi", kOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signalNumber);
        // Left in place, the first round's process id would end the wait below at once, and the
        // second signal could come before a converter runs.
        QFile::remove(Path("converter.pid"));
        QFile::remove(Path("terminated"));
        QProcess process;
        Start(process, {"--preset", "WMA", "-j", "1", "--output-dir", "out", "a.avi", "b.avi"});
        // Waits for content and not just for the file, which may exist for a moment before the
        // number is in it. If the wait runs out, the empty text reads as 0 and the ASSERT below
        // stops the test.
        test_support::WaitFor([this] { return !ReadFile(Path("converter.pid")).isEmpty(); });
        const pid_t converter = ReadFile(Path("converter.pid")).trimmed().toInt();
        ASSERT_GT(converter, 0);

        ::kill(pid_t(process.processId()), c.signalNumber);
        const CliResult result = Finish(process);

        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.err.contains("  cancelled")) << result.err.toStdString();
        // The marker shows that the converter was asked to end and could still react, which an
        // outright kill would not allow.
        EXPECT_EQ(ReadFile(Path("terminated")), "terminated\n");
        EXPECT_TRUE(test_support::ProcessCollected(converter));
        // With one job b.avi was still waiting its turn, so no result means it was not started
        // after the stop.
        EXPECT_FALSE(QFile::exists(Path("out/b.wma")));
    }
}

// Ctrl-C while thousands of inputs are checked ends the check there: nothing
// starts and the rest are not looked at. The rendezvous is the program's own
// standard error: a pipe of one page, and a first refusal several pages long
// that the program is still writing when the signal comes.
TEST_F(CliRunTest, StopRequestDuringTheInputCheckEndsItThere) {
    QStringList arguments{"--preset", "WMA", "--output-dir", "out"};
    // Longer than any file name Linux allows, so opening it fails, and its 20004 characters make
    // an error line that a pipe of 4096 bytes cannot hold.
    arguments << QString(20000, u'x') + ".avi";
    for (int i = 0; i < 3000; ++i) {
        const QString name = QStringLiteral("%1.avi").arg(i);
        WriteFile(name, "ok\n");
        arguments << name;
    }
    // A marker at the far end: had the check gone through the list, this missing file would have
    // left an error line too.
    arguments << "last-missing.avi";
    int ends[2];
    // Close-on-exec drops the program's spare copies of both ends when it starts. The copy that
    // dup2 makes as standard error does not inherit the flag and stays open. With the test's own
    // write end closed after the start, reading ends once the program has gone.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // The call returns the size really set, so a failure shows as a negative number.
    ASSERT_GT(::fcntl(ends[0], F_SETPIPE_SZ, 4096), 0);
    QProcess process;
    // Runs in the child between fork and exec, after QProcess has connected its own pipes, and so
    // replaces the one for standard error.
    process.setChildProcessModifier([&ends] { ::dup2(ends[1], STDERR_FILENO); });
    Start(process, arguments);
    ::close(ends[1]);

    QByteArray err;
    char more[4096];
    ssize_t got = 0;
    // Takes 64 bytes and no more: enough to recognise the message, while most of it is still
    // waiting to be written. The program is thus held inside that write when the signal is sent.
    while (err.size() < 64 && (got = ::read(ends[0], more, 64 - std::size_t(err.size()))) > 0) {
        err.append(more, got);
    }
    ASSERT_TRUE(err.startsWith("quorvane-cli: cannot read xxx")) << err.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    // Emptying the pipe lets the blocked write finish. This has to come before Finish, or the
    // program could not end and the wait would run out.
    while ((got = ::read(ends[0], more, sizeof(more))) > 0) {
        err.append(more, got);
    }
    ::close(ends[0]);
    const CliResult result = Finish(process);

    EXPECT_EQ(result.exitCode, 130);
    EXPECT_FALSE(err.contains("last-missing.avi")) << "the whole list was checked";
    // Exactly one line with the program's name, the long refusal: neither another refusal nor a
    // further error was printed after the signal.
    EXPECT_EQ(err.count("quorvane-cli: "), 1) << err.right(300).toStdString();
    EXPECT_FALSE(result.out.contains(" -> ")) << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(Path("arguments"))) << "a converter ran";
    EXPECT_TRUE(QDir(Path("out")).isEmpty());
}

// `quorvane-cli ... | head -1`: its reader is gone before the first line.
// Nothing more is printed, the conversions stop as on Ctrl-C, nothing of the
// user's is removed, and it exits as a writer killed by SIGPIPE would.
TEST_F(CliRunTest, AClosedStandardOutputStopsTheBatchWithAWord) {
    WriteFile("a.avi", kWait);
    WriteFile("b.avi", kOk);
    WriteFile("out/b.wma", "old result\n");
    // The read end is closed before the program starts, so the child inherits no reader of its own
    // and its first write to standard output fails.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    QProcess process;
    process.setChildProcessModifier([&ends] { ::dup2(ends[1], STDOUT_FILENO); });
    Start(process, {"--preset", "WMA", "-j", "1", "--output-dir", "out", "a.avi", "b.avi"});
    ::close(ends[1]);
    const CliResult result = Finish(process);

    // 128 plus 13, the number of SIGPIPE.
    EXPECT_EQ(result.exitCode, 141);
    EXPECT_TRUE(result.err.startsWith("quorvane-cli: standard output is closed; stopping\n"))
        << result.err.toStdString();
    // Without -n the program would replace this file when converting b.avi, so the old content
    // shows that b.avi was not converted.
    EXPECT_EQ(ReadFile(Path("out/b.wma")), "old result\n");
    EXPECT_FALSE(QFile::exists(Path("out/a.wma")));
    // Both outcomes are allowed: the batch may stop before the converter has written its id, which
    // reads as 0, or after, and then that process must be gone too.
    const pid_t converter = ReadFile(Path("converter.pid")).trimmed().toInt();
    EXPECT_TRUE(converter == 0 || test_support::ProcessCollected(converter));
}

// How many conversions the stand-in saw running at once at most.
int MostAtOnce(const QByteArray& spans) {
    // Walks through the log in the order it was written. For start, start, end, start, end, end
    // the count goes 1, 2, 1, 2, 1, 0 and the result is 2. Other lines, and the empty piece after
    // the last line break, leave the count alone.
    int running = 0;
    int most = 0;
    for (const QByteArray& line : spans.split('\n')) {
        running += line.startsWith("start") ? 1 : line.startsWith("end") ? -1 : 0;
        most = std::max(most, running);
    }
    return most;
}

TEST_F(CliRunTest, JobsLimitsTheConversionsRunningAtOnce) {
    // In the last row the limit is 4 but there are just three inputs, so three is the most that
    // can overlap.
    const struct {
        QString jobs;
        int atOnce;
    } cases[] = {{"1", 1}, {"2", 2}, {"4", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs.toStdString());
        // The log of the round before would otherwise count towards the starts that the
        // conversions wait for, and they would go on without a real overlap.
        QFile::remove(Path("spans"));
        // Each run waits (20 s at most) until as many have started as may run
        // at once, so the overlap does not hang on how fast the machine is.
        for (const char* name : {"a.avi", "b.avi", "c.avi"}) {
            WriteFile(name, Steps("runlog {tool}/spans\nmeet {tool}/spans " +
                                  QByteArray::number(c.atOnce) + "\nresult converted\\n\n"));
        }

        const CliResult result = Run(
            {"--preset", "WMA", "-j", c.jobs, "--output-dir", "out", "a.avi", "b.avi", "c.avi"});

        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Equality checks both sides: a lower number means the limit was not used to the full, a
        // higher one that it was exceeded.
        EXPECT_EQ(MostAtOnce(ReadFile(Path("spans"))), c.atOnce);
        EXPECT_EQ(result.out.count(" -> "), 3);
        EXPECT_EQ(result.out.count("done in "), 3);
    }
}

// On one processor the automatic limit runs one file at a time, so a log gets
// each file's steps as with --jobs 1; taskset or a container's CPU set give a
// process one processor of many.
TEST_F(CliRunTest, OneProcessorMeansOneFileAtATimeWithItsSteps) {
    for (const char* name : {"a.avi", "b.avi"}) {
        // 4200000 of 10000000 is 42 per cent, the figure looked for on standard error below.
        WriteFile(name, Steps("out quorvane-progress 1 out_us=4200000 total_us=10000000 "
                              "speed=1.000 end=0\\n\nresult converted\\n\n"));
    }
    QProcess process;
    // The restriction is set in the child before exec and lasts through it, so the program sees
    // one processor while the test keeps its own. The processor the child is running on is chosen
    // because it is surely one it may use, which processor 0 need not be.
    process.setChildProcessModifier([] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    });
    // No -j here, as the automatic limit is what is tested.
    Start(process, {"--preset", "WMA", "--output-dir", "out", "a.avi", "b.avi"});
    const CliResult result = Finish(process);

    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Once for each file, although standard error is a pipe: these are log lines, not a line
    // redrawn in place.
    EXPECT_EQ(result.err.count("42%"), 2) << result.err.toStdString();
    EXPECT_EQ(result.out.count("done in "), 2) << result.out.toStdString();
}

// With several running, an end line that does not follow its own start line
// says which file it is about.
TEST_F(CliRunTest, EndLinesNameTheirFileWhenOthersCameBetween) {
    WriteFile("a.avi", kSlow);
    WriteFile("b.avi", kOk);

    // Both start at once and a.avi is the slow one, so the lines come as start of a, start of b,
    // end of b, end of a.
    const CliResult result =
        Run({"--preset", "WMA", "-j", "2", "--output-dir", "out", "a.avi", "b.avi"});

    EXPECT_EQ(result.exitCode, 0);
    // b's end follows its own start line; a's comes after it.
    EXPECT_TRUE(result.out.startsWith("a.avi -> out/a.wma\nb.avi -> out/b.wma\n  done in "))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("\n  a.avi: done in ")) << result.out.toStdString();
}

TEST_F(CliRunTest, CollisionsAreRefusedBeforeAnythingStartsAndTheOthersRun) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("a"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("b"));
    WriteFile("a/clip.avi", kOk);
    WriteFile("b/clip.avi", kOk);
    WriteFile("song.wav", kOk);
    WriteFile("song.mp3", "precious\n");

    // song.wav would overwrite the input song.mp3, and song.mp3 would be written onto itself. Both
    // clips lead to clip.mp3 in the working directory, where the first one listed keeps the name
    // and the second is refused.
    const CliResult result = Run({"--preset", "MP3 Sound (MP3)", "-j", "1", "song.wav", "song.mp3",
                                  "a/clip.avi", "b/clip.avi"});

    EXPECT_EQ(result.exitCode, 1);
    const QStringList refusals = result.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(refusals.size(), 3) << result.err.toStdString();
    for (const QString& line : refusals) {
        EXPECT_TRUE(line.startsWith("quorvane-cli: refused: ")) << line.toStdString();
    }
    EXPECT_TRUE(refusals[0].contains("song.wav") && refusals[0].contains("song.mp3"));
    EXPECT_TRUE(refusals[2].contains("b/clip.avi") && refusals[2].contains("a/clip.avi"));
    EXPECT_EQ(ReadFile(Path("song.mp3")), "precious\n");
    // One start line for four inputs, that of a/clip.avi, so a refused file was never announced as
    // started.
    EXPECT_EQ(result.out.count(" -> "), 1);
    EXPECT_TRUE(result.out.startsWith("a/clip.avi -> ")) << result.out.toStdString();
    EXPECT_EQ(ReadFile(Path("clip.mp3")), "converted\n");
}

TEST_F(CliRunTest, AnOutputDirectoryThatIsAFileIsCalledOne) {
    WriteFile("a.avi", kOk);
    WriteFile("plain", "");

    const CliResult result = Run({"--preset", "WMA", "--output-dir", "plain", "a.avi"});

    // Status 2, as for a directory that does not exist: no input could be converted, so the batch
    // is not begun.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.startsWith("quorvane-cli: the output directory plain is a file\n"))
        << result.err.toStdString();
}

TEST_F(CliRunTest, OutsideTextReachesTheTerminalEscaped) {
    // The name holds an escape character and the sequence that clears a terminal. The conversion
    // fails on purpose, so that the name passes through standard error as well, once from the
    // program and once in the converter's text.
    WriteFile("a\x1b[2J.avi", kFail);

    const CliResult result = Run({"--preset", "WMA", "--output-dir", "out", "a\x1b[2J.avi"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.out.contains('\x1b') || result.err.contains('\x1b'));
    // The escape character is shown as the four characters \x1b, in the input's name and in the
    // destination derived from it.
    EXPECT_TRUE(result.out.startsWith("a\\x1b[2J.avi -> out/a\\x1b[2J.wma\n"))
        << result.out.toStdString();
}

// The arguments go in as bytes: a QProcess would have to encode them as UTF-8.
TEST_F(CliRunTest, ANameThatIsNotUtf8IsRefusedByItsBytes) {
    const std::string folder = dir_.path().toStdString();
    // These three bytes are the UTF-8 form of U+FFFD, the character a decoder puts in place of a
    // bad byte. Decoded that way, the second name would turn into this one, and the program would
    // convert this file in place of the one meant.
    WriteFile("caf\xef\xbf\xbd.avi", kOk);
    test_support::WriteFile(folder + "/caf\xe9.avi", kOk.toStdString());

    const test_support::ProcessResult result =
        test_support::RunProgram(Path("quorvane-cli").toStdString(),
                                 {"--preset", "WMA", "--output-dir", folder + "/out",
                                  folder + "/caf\xef\xbf\xbd.avi", folder + "/caf\xe9.avi"},
                                 {}, folder + "/cli-output");

    // The valid name comes first and could be converted, yet nothing starts: one unusable name
    // turns down the whole call.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output,
              "quorvane-cli: the name " + folder +
                  "/caf\\xe9.avi is not valid UTF-8; rename the file to convert it\n");
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

// The message says what the bytes were meant to be: no preset or folder is a file to rename.
TEST_F(CliRunTest, ArgumentsThatAreNotUtf8AreNamedByTheirRole) {
    const std::string folder = dir_.path().toStdString();
    WriteFile("a.avi", kOk);
    // Both ways of giving a value are covered, as a separate argument and after an equals sign.
    // The last row has the bad byte in the option's own name, where there is no role to tell, so
    // it is simply called an argument.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-p", "MP3 Sound (MP3\xff)", "a.avi"},
         "the preset name MP3 Sound (MP3\\xff) is not valid UTF-8; every preset name is (see "
         "--list-presets)"},
        {{"--preset=WMA\xff", "a.avi"},
         "the preset name WMA\\xff is not valid UTF-8; every preset name is (see "
         "--list-presets)"},
        {{"-p", "WMA", "-o", "out\xe9", "a.avi"},
         "the output directory out\\xe9 is not valid UTF-8; rename the folder to convert into "
         "it"},
        {{"-p", "WMA", "--jobs\xe9", "a.avi"}, "the argument --jobs\\xe9 is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const test_support::ProcessResult result = test_support::RunProgram(
            Path("quorvane-cli").toStdString(), c.arguments, {}, folder + "/cli-output");
        EXPECT_EQ(result.status, 2);
        // The whole output is this one line, without the usage hint that other errors with status
        // 2 bring.
        EXPECT_EQ(result.output, "quorvane-cli: " + c.message + "\n");
    }
    EXPECT_FALSE(QFile::exists(Path("arguments")));
}

}  // namespace
