#include <gtest/gtest.h>

#include <ostream>

#include <QTimer>
#include <functional>

#include "engine/avc.h"
#include "engine/command_line.h"
#include "engine_fixture.h"

namespace engine {
namespace {

const QString kTool = QStringLiteral("/opt/quorvane/avformat.dll");

struct CommandLineCase {
    const char* name;
    std::function<void(AVC&)> configure;
    bool overWrite;
    const char* expected;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

// The command line the engine builds; the tool is missing, so nothing starts.
QString BuiltCommandLine(const CommandLineCase& c, const QString& appDir = "/opt/quorvane") {
    // A QTimer cannot be copied, so the engine works on this very object; declared first, it is
    // destroyed after the engine.
    QTimer timer;
    AVC avc(timer, appDir);
    avc.setSourceFile(QStringLiteral("/in/clip.avi"));
    avc.setDestFile(QStringLiteral("/out/clip.mp4"));
    c.configure(avc);
    // The case is const, so the flag is passed from a local variable; were ConvertMedia to take it
    // by reference and change it, the check after the call would fail.
    bool overWrite = c.overWrite;
    avc.ConvertMedia(overWrite);
    EXPECT_EQ(overWrite, c.overWrite);
    return avc.CommandLine();
}

class CommandLineTextTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTextTest, IsBuiltExactly) {
    EXPECT_EQ(BuiltCommandLine(GetParam()), QString::fromUtf8(GetParam().expected));
}

// The expected texts are literal, so option order, quotes and blanks all count. Source and
// destination are quoted in each row, while option values and this tool path are not.
const CommandLineCase kCommandLineCases[] = {
    {"WorkedExampleWave",
     [](AVC& avc) {
         avc.setForceFormat("wav");
         avc.setAudioCodec("pcm_s16le");
         avc.setAudioBitrate("128");
         avc.setAudioSamples("41000");
         avc.setAudioChannels("2");
     },
     true,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -y -f wav -acodec pcm_s16le -ab 128 "
     "-ar 41000 -ac 2 \"/out/clip.mp4\""},
    {"NothingSet", [](AVC&) {}, false,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" \"/out/clip.mp4\""},
    {"OnlyOverWrite", [](AVC&) {}, true,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -y \"/out/clip.mp4\""},
    {"KeepBothBeforeTheOptions",
     [](AVC& avc) {
         avc.setKeepBoth(true);
         avc.setAudioCodec("mp3");
     },
     false,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -keep_both -acodec mp3 \"/out/clip.mp4\""},
    {"ValueWithBlankIsVerbatim", [](AVC& avc) { avc.setVideoSize("320 240"); }, false,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -s 320 240 \"/out/clip.mp4\""},
    {"SingleBlankValueIsEmitted", [](AVC& avc) { avc.setAudioChannels(" "); }, false,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -ac   \"/out/clip.mp4\""},
    {"FlagsBetweenMaxrateAndAcodec",
     [](AVC& avc) {
         avc.setAudioCodec("aac");
         avc.setSameQuality(true);
         avc.setDeInterlace(true);
         avc.setMaxVideoBitrate("768k");
     },
     false,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -maxrate 768k -deinterlace -sameq "
     "-acodec aac \"/out/clip.mp4\""},
    {"EveryOptionInItsOrder",
     [](AVC& avc) {
         // These calls run in exactly the reverse of the expected order, from -ac back to -b, so a
         // builder that followed the order of calls would fail here.
         avc.setAudioChannels("2");
         avc.setAudioSamples("44100");
         avc.setAudioBitrate("128");
         avc.setAudioFourCCTag("mp4a");
         avc.setAudioCodec("aac");
         avc.setSameQuality(true);
         avc.setDeInterlace(true);
         avc.setMaxVideoBitrate("1000k");
         avc.setVideoQuantiserScale("3");
         avc.setGroupOfPictureSize("12");
         avc.setRateControlBuffer("2000k");
         avc.setTargetFormat("vcd");
         avc.setForceFormat("mp4");
         avc.setVideoBitrateTolerance("100");
         avc.setVideoAspectRatio("4:3");
         avc.setVideoFourCCTag("XVID");
         avc.setVideoCodec("mpeg4");
         avc.setVideoSize("320x240");
         avc.setVideoFrameRate("29.97");
         avc.setVideoBitrate("768");
     },
     true,
     "/opt/quorvane/avformat.dll -i \"/in/clip.avi\" -y -b 768 -r 29.97 -s 320x240 "
     "-vcodec mpeg4 -vtag XVID -aspect 4:3 -bt 100 -f mp4 -target vcd -bufsize 2000k -g 12 "
     "-qscale 3 -maxrate 1000k -deinterlace -sameq -acodec aac -atag mp4a -ab 128 -ar 44100 "
     "-ac 2 \"/out/clip.mp4\""},
    {"NamesAreNotEscaped",
     [](AVC& avc) {
         // Both calls replace the names BuiltCommandLine set before. The inner quotes stay as they
         // are, so splitting this text at its quotes would not give the name back.
         avc.setSourceFile("/in/my \"best\" clip.avi");
         avc.setDestFile("/out/-clip €.mp4");
     },
     false, "/opt/quorvane/avformat.dll -i \"/in/my \"best\" clip.avi\" \"/out/-clip €.mp4\""},
};

// Each row's name becomes part of the test name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTextTest, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTextTest, ToolPathWithBlankIsQuoted) {
    const CommandLineCase c{"", [](AVC&) {}, false, ""};
    // The folder ends with a slash, yet the expected path has only one before the file name. The
    // blank in the folder is what brings the quotes: /opt/quorvane in the table stays bare.
    EXPECT_EQ(BuiltCommandLine(c, "/opt/my apps/"),
              "\"/opt/my apps/avformat.dll\" -i \"/in/clip.avi\" \"/out/clip.mp4\"");
}

// How a command line splits into words: blanks separate, double quotes group.
QStringList SplitCommandLine(const QString& text) {
    // Walks the text once, with `quoted` telling whether a blank belongs to the word and `inWord`
    // whether a word has begun. A quote has no escape, so this suits only values that hold none.
    // For example, -i "/in/two  blanks.avi" gives -i and /in/two  blanks.avi, with both blanks
    // kept.
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // The quote itself is dropped but begins a word, so a pair with nothing between gives
            // an empty word instead of none.
            inWord = true;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !quoted) {
            // In a run of blanks only the first ends a word; the others find none begun and add
            // nothing.
            if (inWord) {
                words << word;
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

// File names may hold blanks here because the text quotes them; option values may not, as the text
// leaves them bare. The second tool path has a blank to bring the tool's own quotes into the
// comparison.
TEST(ArgumentVectorTest, EqualsTheSplitCommandLineForValuesWithoutBlanks) {
    JobSettings settings;
    settings.SourceFile = QStringLiteral("/in/two  blanks.avi");
    settings.DestFile = QStringLiteral("/out/-dash ü.mp4");
    settings.VideoSize = QStringLiteral("320x240");
    settings.AudioChannels = QStringLiteral("2");
    settings.DeInterlace = true;
    const QString options = OptionString(settings, true);
    for (const QString& tool : {kTool, QStringLiteral("/my apps/avformat.dll")}) {
        EXPECT_EQ(ArgumentVector(tool, settings, true),
                  SplitCommandLine(CommandLineText(tool, settings, options)));
    }
}

// The text shows a value as it is, blanks and all; the converter gets it as
// one argument, so "44100 notes.mp4" can never become a second output.
TEST(ArgumentVectorTest, EveryValueIsOneArgument) {
    JobSettings settings;
    settings.SourceFile = QStringLiteral("/in/clip.avi");
    settings.DestFile = QStringLiteral("/out/clip.mp3");
    settings.VideoSize = QStringLiteral("320 240");
    settings.AudioSamples = QStringLiteral("44100 notes.mp4");
    settings.AudioChannels = QStringLiteral(" ");
    settings.SameQuality = true;
    EXPECT_EQ(ArgumentVector(kTool, settings, false),
              (QStringList{kTool, "-i", "/in/clip.avi", "-s", "320 240", "-sameq", "-ar",
                           "44100 notes.mp4", "-ac", " ", "/out/clip.mp3"}));
    // Split at blanks, this text would give 320 and 240 as two words and lose the value of -ac, so
    // it cannot take the place of the list.
    EXPECT_EQ(CommandLineText(kTool, settings, OptionString(settings, false)),
              kTool +
                  " -i \"/in/clip.avi\" -s 320 240 -sameq -ar 44100 notes.mp4 -ac   "
                  "\"/out/clip.mp3\"");
}

TEST_F(EngineTest, ASettingWithABlankReachesTheConverterAsOneArgument) {
    InstallConverter({"args " + Path("args")});
    SetFiles();
    avc_->setAudioSamples(QStringLiteral("44100 notes.mp4"));
    Convert(false);
    ASSERT_TRUE(WaitForComplete());
    EXPECT_EQ(RecordedArguments(Path("args")),
              (QStringList{Path("avformat.dll"), "-i", Path("input.avi"), "-ar", "44100 notes.mp4",
                           Path("output.mp4")}));
    EXPECT_EQ(avc_->Arguments(), RecordedArguments(Path("args")));
}

// The converter really receives hostile names as single arguments.
struct HostileName {
    const char* name;
    const char* source;
    const char* dest;
};

void PrintTo(const HostileName& c, std::ostream* out) {
    *out << c.name;
}

// EngineTest is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in ::testing::Test a second time.
class HostileNameTest : public EngineTest, public ::testing::WithParamInterface<HostileName> {};

TEST_P(HostileNameTest, ReachesTheConverterAsOneArgument) {
    InstallConverter({"args " + Path("args")});
    const QString source = Path(QString::fromUtf8(GetParam().source));
    const QString dest = Path(QString::fromUtf8(GetParam().dest));
    avc_->setSourceFile(source);
    avc_->setDestFile(dest);
    avc_->setVideoCodec(QStringLiteral("mpeg4"));
    Convert();
    ASSERT_TRUE(WaitForComplete());
    const QString tool = Path(QStringLiteral("avformat.dll"));
    EXPECT_EQ(RecordedArguments(Path("args")),
              (QStringList{tool, "-i", source, "-y", "-vcodec", "mpeg4", dest}));
    EXPECT_FALSE(QFile::exists(Path("pwned")));
}

const HostileName kHostileNames[] = {
    {"Blanks", "my  clip .avi", "out put.mp4"},
    {"DoubleQuotes", "say \"hi\".avi", "\" -f null \".mp4"},
    {"LeadingDash", "-i.avi", "-y.mp4"},
    {"ShellSyntax", "$(touch pwned);`touch pwned`.avi", "a|b&c>d<e'f.mp4"},
    {"NonAscii", "Grüße 日本.avi", "ça va ✓.mp4"},
    {"Backslashes", "back\\slash\\\".avi", "trailing\\.mp4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileNameTest, ::testing::ValuesIn(kHostileNames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
