// The converter's log: the line that tells why a run failed, the last lines,
// and the temporary file the tool announced.
#include "engine/converter_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <string>

#include "engine/temporary_file.h"

namespace engine {
namespace {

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

TEST_P(LastMessageTest, IsTheMostTellingLine) {
    EXPECT_EQ(LogOf(GetParam().output).LastMessage(), QString::fromUtf8(GetParam().message));
}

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
    {"ToolMessageAfterTheError",
     "[error] Error while decoding stream #0:0\n"
     "avformat.dll: the result is 0:08 long, the input 0:20: the input may be damaged\n",
     "avformat.dll: the result is 0:08 long, the input 0:20: the input may be damaged"},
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

// The reason the user reads, for a run that wrote to /out/.clip.Ab12Cd.mp3
// on its way to /out/clip.mp3.
struct ReasonCase {
    const char* name;
    std::string output;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << c.name;
}

class FailureReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReasonTest, SpeaksOfWhatTheUserKnows) {
    EXPECT_EQ(FailureReason(LogOf(GetParam().output), "/out/clip.mp3"),
              QString::fromUtf8(GetParam().reason));
}

const std::string kAnnounced = "quorvane-temporary /out/.clip.Ab12Cd.mp3\n";

const ReasonCase kReasonCases[] = {
    {"Nothing", "", ""},
    {"ToolNameDropped", "avformat.dll: the input clip.avi cannot be read: Permission denied\n",
     "the input clip.avi cannot be read: Permission denied"},
    {"ToolNameOnlyAtTheStart", "[error] cannot load avformat.dll: bad ELF\n",
     "cannot load avformat.dll: bad ELF"},
    {"FfmpegLineAsItIs", "[error] clip.avi: Invalid data found when processing input\n",
     "clip.avi: Invalid data found when processing input"},
    {"TemporaryPathBecomesTheDestination",
     kAnnounced +
         "[error] Error writing trailer of /out/.clip.Ab12Cd.mp3: No space left on device\n",
     "Error writing trailer of /out/clip.mp3: No space left on device"},
    {"TemporaryNameBecomesTheDestinationName",
     kAnnounced + "[error] .clip.Ab12Cd.mp3: Disk quota exceeded\n",
     "clip.mp3: Disk quota exceeded"},
    {"ToolMessageAboutTheTemporary",
     kAnnounced + "avformat.dll: cannot write /out/.clip.Ab12Cd.mp3 to the disk\n",
     "cannot write /out/clip.mp3 to the disk"},
    {"EveryMentionReplaced",
     kAnnounced + "[error] /out/.clip.Ab12Cd.mp3 -> /out/.clip.Ab12Cd.mp3: busy\n",
     "/out/clip.mp3 -> /out/clip.mp3: busy"},
    {"WithoutAnAnnouncementNothingIsReplaced",
     "[error] Error writing trailer of /out/.clip.Ab12Cd.mp3: No space left on device\n",
     "Error writing trailer of /out/.clip.Ab12Cd.mp3: No space left on device"},
    {"EncodedTemporaryMatchesTheEscapedLine",
     "quorvane-temporary /out/.a%1Bb.Ab12Cd.mp3\n[error] /out/.a\x1b"
     "b.Ab12Cd.mp3: Broken pipe\n",
     "/out/clip.mp3: Broken pipe"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailureReasonTest, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailureReasonTest, ADestinationsControlBytesAreEscapedToo) {
    EXPECT_EQ(FailureReason(LogOf(kAnnounced + "[error] /out/.clip.Ab12Cd.mp3: busy\n"),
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
    const std::string flood(3000000, 'x');
    log.Append(flood.data(), flood.size());
    log.Append("\nclip.avi: Invalid data\n", 24);
    log.Finish();
    EXPECT_EQ(log.LastMessage(), "clip.avi: Invalid data");
    const QStringList lines = log.LastLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.front().size(), qsizetype(ConverterLog::kMaxLineBytes));
}

TEST(ConverterLogTest, TheAnnouncementIsRememberedButNeverShown) {
    const ConverterLog log =
        LogOf("avformat.dll: starting\nquorvane-temporary /out/.clip.Ab12Cd%20x%25.mp3\n");
    ASSERT_TRUE(log.AnnouncedTemporary());
    EXPECT_EQ(*log.AnnouncedTemporary(), "/out/.clip.Ab12Cd x%.mp3");
    EXPECT_EQ(log.LastMessage(), "avformat.dll: starting");
    EXPECT_EQ(log.LastLines(), QStringList{"avformat.dll: starting"});
}

struct AnnouncementCase {
    const char* name;
    std::string line;
    std::optional<std::string> path;
};

void PrintTo(const AnnouncementCase& c, std::ostream* out) {
    *out << c.name;
}

class AnnouncementTest : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(AnnouncementTest, IsDecodedOrRefused) {
    EXPECT_EQ(ParseTemporaryAnnouncement(GetParam().line), GetParam().path);
}

const AnnouncementCase kAnnouncementCases[] = {
    {"Plain", "quorvane-temporary /out/.a.XXXXXX.mp3", "/out/.a.XXXXXX.mp3"},
    {"EncodedBytes", "quorvane-temporary /o%C3%BCt/.caf%e9%0A.mp3", "/oüt/.caf\xe9\n.mp3"},
    {"OtherLine", "quorvane-progress 1 out_us=0 total_us=unknown speed=unknown end=0",
     std::nullopt},
    {"Empty", "quorvane-temporary ", std::nullopt},
    {"RawBlank", "quorvane-temporary /out/.a b.mp3", std::nullopt},
    {"RawHighByte", "quorvane-temporary /out/.caf\xc3\xa9.mp3", std::nullopt},
    {"BrokenEscape", "quorvane-temporary /out/.a%2", std::nullopt},
    {"NotHex", "quorvane-temporary /out/.a%zz.mp3", std::nullopt},
    {"NotAtTheStart", "x quorvane-temporary /out/.a.mp3", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnnouncementTest, ::testing::ValuesIn(kAnnouncementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a run's end may remove: only what the tool's temporary file can be.
class LeftTemporaryTest : public ::testing::Test {
  protected:
    std::string Path(const QString& name) const {
        return QFile::encodeName(dir_.filePath(name)).toStdString();
    }
    void Make(const QString& name) const {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    bool Exists(const QString& name) const {
        return QFileInfo(dir_.filePath(name)).exists() ||
               QFileInfo(dir_.filePath(name)).isSymLink();
    }

    QTemporaryDir dir_;
};

TEST_F(LeftTemporaryTest, RemovesAHiddenFileBesideTheDestination) {
    Make(".clip.Ab12Cd.mp3");
    EXPECT_TRUE(RemoveLeftTemporary(Path(".clip.Ab12Cd.mp3"), Path("clip.mp3")));
    EXPECT_FALSE(Exists(".clip.Ab12Cd.mp3"));
    // The folder spelled another way is still the destination's folder.
    Make(".other.mp3");
    EXPECT_TRUE(RemoveLeftTemporary(Path("./.other.mp3"), Path("clip.mp3")));
}

TEST_F(LeftTemporaryTest, LeavesEverythingElseAlone) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    Make("clip.mp3");
    Make("sub/.clip.Ab12Cd.mp3");
    Make("target");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(".hidden-folder"));
    ASSERT_EQ(::symlink(Path("target").c_str(), Path(".link.mp3").c_str()), 0);

    EXPECT_FALSE(RemoveLeftTemporary(Path("clip.mp3"), Path("clip.mp3")));
    EXPECT_FALSE(RemoveLeftTemporary(Path("sub/.clip.Ab12Cd.mp3"), Path("clip.mp3")));
    EXPECT_FALSE(RemoveLeftTemporary(Path(".hidden-folder"), Path("clip.mp3")));
    EXPECT_FALSE(RemoveLeftTemporary(Path(".link.mp3"), Path("clip.mp3")));
    EXPECT_FALSE(RemoveLeftTemporary(Path(".gone.mp3"), Path("clip.mp3")));
    for (const QString name :
         {"clip.mp3", "sub/.clip.Ab12Cd.mp3", ".hidden-folder", ".link.mp3", "target"}) {
        EXPECT_TRUE(Exists(name)) << name.toStdString();
    }
}

}  // namespace
}  // namespace engine
