// The converter's log: the line that tells why a run failed, the last lines,
// and what a run's end may remove.
#include "engine/converter_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>

#include "engine/temporary_file.h"
#include "tests/support/process_support.h"

namespace engine {
namespace {

// Finish comes after the whole output, so a last line without a line end counts too: "one\ntwo"
// yields "two".
ConverterLog LogOf(const std::string& output) {
    ConverterLog log;
    log.Append(output.data(), output.size());
    log.Finish();
    return log;
}

struct MessageCase {
    const char* name;
    std::string output;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.name;
}

class LastMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Together the rows fix a ranking. An error or fatal line wins over later info lines, "Conversion
// failed!" is used only when there is no other error, and without errors the last line with text
// counts, but never a stats line. Level tag and component prefixes are cut off. So in
// ErrorOverTheClosingSummary the second of four lines wins.
TEST_P(LastMessageTest, IsTheMostTellingLine) {
    EXPECT_EQ(LogOf(GetParam().output).LastMessage(), QString::fromUtf8(GetParam().message));
}

// The literal in C1ControlEscapedTabKept is split because a C++ hex escape takes in all hex digits
// that follow: unsplit, \x9b would swallow the 2. The bytes \xc2\x9b are the UTF-8 form of one
// character, U+009B, so they appear as one escape.
const MessageCase kMessageCases[] = {
    // Without level tags: the last line that holds more than blanks.
    {"Nothing", "", ""},
    {"OnlyBlankLines", "\n  \n\t\n", ""},
    {"TrailingBlankLines", "first\nclip.avi: Invalid data found\n\n  \n",
     "clip.avi: Invalid data found"},
    {"NoFinalLineEnd", "one\ntwo", "two"},
    {"LinesEndingWithCarriageReturn", "frame=1\rframe=2\rUnknown encoder 'xvid'\r",
     "Unknown encoder 'xvid'"},
    {"WindowsLineEnds", "one\r\ntwo\r\n", "two"},
    {"Utf8", "Datei „Grüße.avi“ fehlt\n", "Datei „Grüße.avi“ fehlt"},
    // Tagged lines.
    {"ErrorOverTheClosingSummary",
     "[info] Output #0, mp3, to 'out.mp3':\n"
     "[mp3 @ 0x55d1c0a3e2c0] [error] Error writing trailer: No space left on device\n"
     "[info] size=  512kB time=00:00:30.00 bitrate= 139.8kbits/s speed=40x\n"
     "[error] Conversion failed!\n",
     "Error writing trailer: No space left on device"},
    {"FatalAfterInfo", "[info] Input #0, wav\n[fatal] Unknown encoder 'nosuch'\n[info] bye\n",
     "Unknown encoder 'nosuch'"},
    {"NestedComponents",
     "[aost#0:0/libmp3lame @ 0x5581] [mp3 @ 0x5582] [error] Invalid sample rate\n",
     "Invalid sample rate"},
    {"OnlyTheSummary", "[info] Stream mapping:\n[error] Conversion failed!\n",
     "Conversion failed!"},
    // The tool's reason comes as a record; in the log a name can fake its look.
    {"ALookAlikeToolLineIsNoReason",
     "[error] Error while decoding stream #0:0\n"
     "avformat.dll: the result is 0:08 long, the input 0:20: the input may be damaged\n",
     "Error while decoding stream #0:0"},
    {"ErrorAfterTheToolMessage",
     "avformat.dll: running ffmpeg\n[error] out.mp3: Permission denied\n",
     "out.mp3: Permission denied"},
    {"WarningIsNoError", "[warning] Estimating duration from bitrate\n[info] done\n", "done"},
    // FFmpeg killed in the middle of its stats.
    {"NeverAStatsLine",
     "working on clip.avi\n"
     "frame= 1180 fps=464 q=-1.0 size=    2048kB time=00:00:39.30 bitrate= 426.9kbits/s\r"
     "size=     512kB time=00:00:30.00 bitrate= 139.8kbits/s speed=40x\r",
     "working on clip.avi"},
    {"NeverAStatsLineCutShort", "working on clip.avi\nframe= 1180 fps=464 q=28.0 siz",
     "working on clip.avi"},
    // Never raw on a terminal or in a label.
    {"ControlBytesEscaped", "[error] bad \x1b[31mred\x1b[0m\x07 name\x7f\n",
     "bad \\x1b[31mred\\x1b[0m\\x07 name\\x7f"},
    {"C1ControlEscapedTabKept",
     "col\tumn \xc2\x9b"
     "2J\n",
     "col\tumn \\x9b2J"},
    {"InvalidUtf8Replaced", "caf\xe9.avi: No such file\n", "caf\xef\xbf\xbd.avi: No such file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LastMessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The reason the user reads, for a run that wrote to the temporary file on
// its way to /out/clip.mp3.
const std::string kTemporary = "/out/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3";

// An unset `toolMessage` means the tool sent no message of its own, an unset `temporary` that it
// announced no temporary file.
struct ReasonCase {
    const char* name;
    std::string output;
    std::optional<std::string> toolMessage;
    std::optional<std::string> temporary;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureReasonTest : public ::testing::TestWithParam<ReasonCase> {};

// The tool's own message, when set, is taken over the log's line. In either one, the announced
// temporary path becomes the destination's path and its bare name the destination's name, at every
// mention.
TEST_P(FailureReasonTest, SpeaksOfWhatTheUserKnows) {
    EXPECT_EQ(FailureReason(LogOf(GetParam().output), GetParam().toolMessage, GetParam().temporary,
                            "/out/clip.mp3"),
              QString::fromUtf8(GetParam().reason));
}

// Escaping has to agree on both sides of the replacement: in EscapedTemporaryMatchesTheEscapedLine
// the announced path holds a raw escape byte, while the cleaned log line shows it as \x1b. With
// only one side escaped, the path would not be found in the line.
const ReasonCase kReasonCases[] = {
    {"Nothing", "", std::nullopt, std::nullopt, ""},
    {"ToolMessageOverFfmpegsError", "[error] Conversion failed!\n",
     "the input clip.avi cannot be read: Permission denied", std::nullopt,
     "the input clip.avi cannot be read: Permission denied"},
    {"ToolMessageEscaped", "", "bad \x1b[2J name\n", std::nullopt, "bad \\x1b[2J name"},
    {"FfmpegLineAsItIs", "[error] clip.avi: Invalid data found when processing input\n",
     std::nullopt, std::nullopt, "clip.avi: Invalid data found when processing input"},
    {"TemporaryPathBecomesTheDestination",
     "[error] Error writing trailer of " + kTemporary + ": No space left on device\n", std::nullopt,
     kTemporary, "Error writing trailer of /out/clip.mp3: No space left on device"},
    {"TemporaryNameBecomesTheDestinationName",
     "[error] .clip.quorvane-Ab12Cd34Ef56Gh78.mp3: Disk quota exceeded\n", std::nullopt, kTemporary,
     "clip.mp3: Disk quota exceeded"},
    {"ToolMessageAboutTheTemporary", "", "cannot write " + kTemporary + " to the disk", kTemporary,
     "cannot write /out/clip.mp3 to the disk"},
    {"EveryMentionReplaced", "[error] " + kTemporary + " -> " + kTemporary + ": busy\n",
     std::nullopt, kTemporary, "/out/clip.mp3 -> /out/clip.mp3: busy"},
    {"WithoutAnAnnouncementNothingIsReplaced",
     "[error] Error writing trailer of " + kTemporary + ": No space left on device\n", std::nullopt,
     std::nullopt,
     "Error writing trailer of /out/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3: No space left on device"},
    {"EscapedTemporaryMatchesTheEscapedLine",
     "[error] /out/.a\x1b"
     "b.quorvane-Ab12Cd34Ef56Gh78.mp3: Broken pipe\n",
     std::nullopt,
     "/out/.a\x1b"
     "b.quorvane-Ab12Cd34Ef56Gh78.mp3",
     "/out/clip.mp3: Broken pipe"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailureReasonTest, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The destination enters the text through the replacement, so a control byte in it needs escaping
// even when the log line has none.
TEST(FailureReasonTest, ADestinationsControlBytesAreEscapedToo) {
    EXPECT_EQ(FailureReason(LogOf("[error] " + kTemporary + ": busy\n"), std::nullopt, kTemporary,
                            "/out/a\x1b[2Jb.mp3"),
              "/out/a\\x1b[2Jb.mp3: busy");
}

TEST(ConverterLogTest, KeepsTheLastTwentyLinesCleaned) {
    std::string output;
    for (int i = 1; i <= 25; ++i) {
        output += "[info] line " + std::to_string(i) + "\n\n";
    }
    output += "[mp3 @ 0x1] [error] No space\x1b left\n";
    const QStringList lines = LogOf(output).LastLines();
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.front(), "line 7");
    EXPECT_EQ(lines[18], "line 25");
    EXPECT_EQ(lines.back(), "No space\\x1b left");
}

TEST(ConverterLogTest, StaysBoundedAndFindsTheReasonAfterAFlood) {
    ConverterLog log;
    // Three million bytes without a line end form one line, of which only kMaxLineBytes bytes are
    // kept.
    const std::string flood(3000000, 'x');
    log.Append(flood.data(), flood.size());
    // The leading line end closes the flood; 24 is the length of this literal without its closing
    // null.
    log.Append("\nclip.avi: Invalid data\n", 24);
    log.Finish();
    EXPECT_EQ(log.LastMessage(), "clip.avi: Invalid data");
    const QStringList lines = log.LastLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.front().size(), qsizetype(ConverterLog::kMaxLineBytes));
}

// What a run's end may remove: only what the tool's temporary file can be.
class LeftTemporaryTest : public ::testing::Test {
  protected:
    // Fits the destination clip.mp3: a dot, the base name, the marker, 16 characters and the
    // destination's extension.
    const QString kOurs = ".clip.quorvane-Ab12Cd34Ef56Gh78.mp3";

    std::string Path(const QString& name) const {
        return QFile::encodeName(dir_.filePath(name)).toStdString();
    }
    void Make(const QString& name) const {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    bool Exists(const QString& name) const {
        // QFileInfo::exists follows links, so a link whose target is gone needs the second check
        // to count as there.
        return QFileInfo(dir_.filePath(name)).exists() ||
               QFileInfo(dir_.filePath(name)).isSymLink();
    }

    QTemporaryDir dir_;
};

TEST_F(LeftTemporaryTest, RemovesTheDestinationsTemporaryBesideIt) {
    Make(kOurs);
    // The result has two layers: it is an error or a bool, and the bool tells whether a file was
    // removed.
    EXPECT_TRUE(*RemoveLeftTemporary(Path(kOurs), Path("clip.mp3")));
    EXPECT_FALSE(Exists(kOurs));
    // The folder spelled another way is still the destination's folder.
    Make(kOurs);
    EXPECT_TRUE(*RemoveLeftTemporary(Path("./" + kOurs), Path("clip.mp3")));
}

// The names in `sub/`, `folder` and `link` look right, but the first lies in the wrong folder and
// the other two are no regular files. `kOurs` was made only in `sub/`, so beside the destination
// it stands for a file that is already gone. Each name must give success with false, not an error.
TEST_F(LeftTemporaryTest, LeavesEverythingElseAlone) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    const QString other = ".other.quorvane-Ab12Cd34Ef56Gh78.mp3";
    const QString link = ".clip.quorvane-LinkLinkLinkLink.mp3";
    const QString folder = ".clip.quorvane-DirDirDirDirDirD.mp3";
    Make("clip.mp3");
    Make(".clip.backup.mp3");
    Make(other);
    Make("sub/" + kOurs);
    Make("target");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(folder));
    ASSERT_EQ(::symlink(Path("target").c_str(), Path(link).c_str()), 0);

    for (const QString& name : {QString("clip.mp3"), QString(".clip.backup.mp3"), other,
                                "sub/" + kOurs, folder, link, kOurs}) {
        const posix::Result<bool> removed = RemoveLeftTemporary(Path(name), Path("clip.mp3"));
        ASSERT_TRUE(removed) << name.toStdString();
        EXPECT_FALSE(*removed) << name.toStdString();
    }
    // `kOurs` is not in this list because it never existed here; `target` joins it, since a
    // removal that followed the link would have hit that file.
    for (const QString& name : {QString("clip.mp3"), QString(".clip.backup.mp3"), other,
                                "sub/" + kOurs, folder, link, QString("target")}) {
        EXPECT_TRUE(Exists(name)) << name.toStdString();
    }
}

TEST_F(LeftTemporaryTest, OneThatCannotBeRemovedIsNamed) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
    Make("out/" + kOurs);
    const std::filesystem::path folder = Path("out");
    // Deleting a file takes write permission on its folder, not on the file, so the folder is what
    // gets locked.
    if (!test_support::MakeFolderUnwritable(folder)) {
        GTEST_SKIP() << "no way to make a folder unwritable here";
    }
    const posix::Result<bool> removed =
        RemoveLeftTemporary(Path("out/" + kOurs), Path("out/clip.mp3"));
    // Restored before the assertions: a failed ASSERT returns at once, and the temporary directory
    // could then not delete its contents.
    test_support::MakeFolderWritable(folder);
    ASSERT_FALSE(removed);
    EXPECT_NE(removed.Error().find(Path("out/" + kOurs)), std::string::npos) << removed.Error();
    EXPECT_TRUE(Exists("out/" + kOurs));
}

}  // namespace
}  // namespace engine
