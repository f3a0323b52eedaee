// What ConvertMedia refuses before anything starts, and what it leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>
#include <ostream>

#include <QDir>
#include <QFile>
#include <functional>

#include "engine/conversion.h"
#include "engine/converter_tool.h"
#include "engine_fixture.h"
#include "tests/support/process_support.h"

namespace engine {
namespace {

using CheckTest = EngineTest;

// The first start has neither name set, the second only the destination, and both report the
// source. The empty command line shows that this check comes before the line is built.
TEST_F(CheckTest, EmptySourceIsReportedFirst) {
    Convert();
    avc_->setDestFile(Path("out.mp4"));
    Convert();
    EXPECT_EQ(errors_, (QStringList{"No source filename defined", "No source filename defined"}));
    EXPECT_TRUE(avc_->CommandLine().isEmpty());
}

TEST_F(CheckTest, EmptyDestinationIsReported) {
    avc_->setSourceFile(Path("in.avi"));
    Convert();
    EXPECT_EQ(errors_, QStringList{"No destination filename defined"});
}

// A way to put something, or nothing, in the tool's place, and whether the engine should accept
// it.
struct ToolCase {
    const char* name;
    std::function<void(const QString& appDir)> place;
    bool found;
};

// GoogleTest finds this by the argument's type and prints the case's name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const ToolCase& c, std::ostream* out) {
    *out << c.name;
}

// EngineTest is a fixture without parameters, so the parameter interface is added beside it.
class ToolCheckTest : public EngineTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolCheckTest, NeedsAVisibleRegularFile) {
    GetParam().place(AppDir());
    SetFiles();
    avc_->setForceFormat("wav");
    Convert();
    // The command line is built before the tool is looked for.
    EXPECT_TRUE(avc_->CommandLine().contains(" -f wav "));
    // An accepted tool really starts, so the run is waited for before the fixture is taken down. A
    // refused one leaves no run and no timer behind.
    if (GetParam().found) {
        EXPECT_TRUE(errors_.isEmpty());
        EXPECT_TRUE(avc_->IsRunning());
        ASSERT_TRUE(WaitForComplete());
    } else {
        EXPECT_EQ(errors_, QStringList{"Unable to locate avformat.dll"});
        EXPECT_FALSE(avc_->IsRunning());
        EXPECT_FALSE(timer_.isActive());
    }
}

// A link is judged by what it leads to, so the dangling one fails and the one to a real file
// passes. The name has to match in case as well: AVFORMAT.DLL is not found.
const ToolCase kToolCases[] = {
    {"Missing", [](const QString&) {}, false},
    {"Directory", [](const QString& dir) { QDir(dir).mkdir("avformat.dll"); }, false},
    {"DanglingLink",
     [](const QString& dir) { QFile::link(dir + "/nowhere", dir + "/avformat.dll"); }, false},
    {"OtherCase",
     [](const QString& dir) {
         // A failed ASSERT leaves only this lambda; the test body goes on, but the test is still
         // marked as failed.
         ASSERT_TRUE(test_support::InstallStandIn(dir, {}));
         QFile::rename(dir + "/avformat.dll", dir + "/AVFORMAT.DLL");
     },
     false},
    {"RegularFile", [](const QString& dir) { ASSERT_TRUE(test_support::InstallStandIn(dir, {})); },
     true},
    {"LinkToRegularFile",
     [](const QString& dir) {
         QDir(dir).mkdir("real");
         ASSERT_TRUE(test_support::InstallStandIn(dir + "/real", {}));
         QFile::link(dir + "/real/avformat.dll", dir + "/avformat.dll");
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolCheckTest, ::testing::ValuesIn(kToolCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two files differ only in the leading dot, so the name alone decides.
TEST(VisibleFileTest, HiddenNamesDoNotCount) {
    QTemporaryDir dir;
    TouchFile(dir.filePath(".avformat.dll"));
    TouchFile(dir.filePath("avformat.dll"));
    EXPECT_FALSE(IsVisibleRegularFile(dir.filePath(".avformat.dll")));
    EXPECT_TRUE(IsVisibleRegularFile(dir.filePath("avformat.dll")));
}

// The first start fails for want of a tool, which must not use up the settings. In the second, wav
// is still there without being set again, and mp3 has replaced pcm_s16le instead of adding a
// second -acodec.
TEST_F(CheckTest, SettingsSurviveAnErrorAndAreEmittedNextTime) {
    SetFiles();
    avc_->setForceFormat("wav");
    avc_->setAudioCodec("pcm_s16le");
    Convert();
    ASSERT_EQ(errors_, QStringList{"Unable to locate avformat.dll"});

    avc_->setAudioCodec("mp3");
    Convert();
    EXPECT_TRUE(
        avc_->CommandLine().endsWith("-y -f wav -acodec mp3 \"" + Path("output.mp4") + "\""));
}

struct SameFileCase {
    const char* name;
    // Makes the destination name for the source file.
    std::function<QString(const QString& appDir, const QString& source)> destination;
};

void PrintTo(const SameFileCase& c, std::ostream* out) {
    *out << c.name;
}

class SameFileTest : public EngineTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileTest, IsRefusedAndNothingIsOverwritten) {
    InstallConverter({"mark " + Path("started")});
    const QString source = Path("clip.avi");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("media");
    file.close();
    avc_->setSourceFile(source);
    avc_->setDestFile(GetParam().destination(AppDir(), source));
    Convert();
    EXPECT_EQ(errors_, QStringList{"Source and destination are the same file"});
    EXPECT_FALSE(avc_->IsRunning());
    EXPECT_FALSE(QFile::exists(Path("started")));
    EXPECT_EQ(ReadFile(source), "media");
}

// Each case reaches the same file by another name, so comparing the two texts is not enough. The
// hard link is the strictest: it is no link that could be resolved to the source's path, and only
// the file's identity gives it away.
const SameFileCase kSameFileCases[] = {
    {"SamePath", [](const QString&, const QString& source) { return source; }},
    {"OtherSpelling",
     [](const QString& dir, const QString&) { return dir + "/./sub/../clip.avi"; }},
    {"SymbolicLink",
     [](const QString& dir, const QString& source) {
         QFile::link(source, dir + "/link.avi");
         return dir + "/link.avi";
     }},
    {"HardLink",
     [](const QString& dir, const QString& source) {
         const QString link = dir + "/hard.avi";
         ::link(QFile::encodeName(source).constData(), QFile::encodeName(link).constData());
         return link;
     }},
    {"RelativePath",
     [](const QString& dir, const QString&) {
         // Relative to the test's working directory, so it matches only if the engine resolves it
         // from there too.
         return QDir::current().relativeFilePath(dir + "/clip.avi");
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SameFileTest, ::testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe or a folder as the source would keep the converter waiting
// for ever; neither is opened to tell, so the pipe's writer goes on.
TEST_F(CheckTest, ASourceThatIsNoRegularFileIsRefused) {
    // A working tool is installed so that the source is the only reason left to refuse the start.
    InstallConverter({"mark " + Path("started")});
    const QString pipe = Path("pipe.avi");
    test_support::PipeWithWriter writer(QFile::encodeName(pipe).toStdString());
    ASSERT_TRUE(QDir(AppDir()).mkdir("folder.avi"));
    for (const QString& source : {pipe, Path("folder.avi")}) {
        SCOPED_TRACE(source.toStdString());
        // The list collects messages across starts, so the pipe's message would otherwise still be
        // there when the folder is checked.
        errors_.clear();
        avc_->setSourceFile(source);
        avc_->setDestFile(Path("out.mp3"));
        Convert();
        EXPECT_EQ(errors_, QStringList{"Source is not a regular file"});
        EXPECT_FALSE(avc_->IsRunning());
    }
    EXPECT_FALSE(QFile::exists(Path("started")));
    EXPECT_EQ(writer.WriterStatus(), 0);
}

// A conversion given for the start ends there when the start is refused, and
// the engine lets go of it: the next start runs one of its own.
TEST_F(CheckTest, ARefusedStartSettlesTheConversionGivenForIt) {
    ConversionRequest request;
    request.input = Path("input.avi");
    // The test keeps its own share of the conversion, so it can still read the state after the
    // engine has let go.
    const auto given = std::make_shared<Conversion>(request);
    avc_->setConversion(given);
    SetFiles();
    Convert();
    EXPECT_EQ(errors_, QStringList{"Unable to locate avformat.dll"});
    EXPECT_EQ(given->State(), ConversionState::Failed);
    EXPECT_EQ(given->Reason(), "Unable to locate avformat.dll");
    // Tells a refused start from a run that failed, as the state is Failed in both cases.
    EXPECT_FALSE(given->Ran());

    // The missing tool was the reason for the refusal; with it in place the same settings can
    // start.
    InstallConverter({"exit 0"});
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(avc_->LastOutcome(), ConversionState::Done);
    // The second start ended as Done, so an unchanged Failed here proves that it did not reuse the
    // given conversion.
    EXPECT_EQ(given->State(), ConversionState::Failed);
}

// A way to damage an installed tool so that it is found but cannot be executed, with the full
// message expected.
struct StartFailureCase {
    const char* name;
    std::function<void(const QString& tool)> spoil;
    const char* message;
};

void PrintTo(const StartFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class StartFailureTest : public EngineTest,
                         public ::testing::WithParamInterface<StartFailureCase> {};

// Unlike a missing tool, these pass the check for a regular file and fail only when the system is
// asked to run them.
TEST_P(StartFailureTest, IsReportedWithTheReasonAndLeavesNothingBehind) {
    InstallConverter({});
    GetParam().spoil(Path("avformat.dll"));
    // Counted after the tool is spoiled and just before the start, so that a pipe end left open by
    // the failed start would show as a difference. The zombie count does the same for a child that
    // was not reaped.
    const int descriptors = OpenDescriptorCount();
    SetFiles();
    avc_->setVideoCodec("mpeg4");
    Convert();
    EXPECT_EQ(errors_, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_FALSE(avc_->IsRunning());
    EXPECT_FALSE(timer_.isActive());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(ZombieChildCount(), 0);

    // The settings stay for the next try.
    InstallConverter({"args " + Path("args")});
    // The codec is not set again, so finding mpeg4 among the recorded arguments proves that it
    // outlived the failed start.
    Convert();
    ASSERT_TRUE(WaitForComplete());
    EXPECT_TRUE(RecordedArguments(Path("args")).contains("mpeg4"));
}

// The end of each message is the system's own text for the error. With no execute bit at all even
// root is denied, so the first case does not depend on who runs the tests.
const StartFailureCase kStartFailureCases[] = {
    {"NotExecutable", [](const QString& tool) { QFile::setPermissions(tool, QFile::ReadOwner); },
     "Unable to start avformat.dll: Permission denied"},
    {"NotAProgram",
     [](const QString& tool) {
         QFile file(tool);
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         file.write("not a program\n");
         file.close();
         // The permissions come last because they take away the right to write, which the lines
         // above still need.
         QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
     },
     "Unable to start avformat.dll: Exec format error"},
    {"MissingInterpreter",
     [](const QString& tool) {
         QFile file(tool);
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         // The tool itself exists here; "No such file or directory" is about the interpreter named
         // on its first line.
         file.write("#!/nonexistent/interpreter\n");
         file.close();
         QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
     },
     "Unable to start avformat.dll: No such file or directory"},
};

// The case names end up in the test names, so a single case can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, StartFailureTest, ::testing::ValuesIn(kStartFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
