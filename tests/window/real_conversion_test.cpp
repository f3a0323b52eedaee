// The window driving the real converter tool and FFmpeg, as a person would:
// pick a file, pick a preset, press "Convert", get a playable file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSpinBox>

#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

using window::WindowState;

// Runs a program to its end and returns what it wrote to standard output.
QString RunToEnd(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started or is still running
    // after 60 seconds. The reason comes back as text in angle brackets, so a caller that compares
    // the result with an expected value fails and shows it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    }
    // Trimming drops the final line break, so the output for a single stream compares equal to a
    // plain "mp3,44100,2".
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The streams of a file as "codec,width,height,sample rate,channels" lines.
QString Streams(const QString& file) {
    // Each stream gives one line holding just the fields that apply to it: a video stream gives
    // "mpeg4,368,208", a sound stream "aac,24000,2". A file with both gives two lines joined by a
    // line break.
    return RunToEnd(
        "ffprobe", {"-v", "error", "-show_entries",
                    "stream=codec_name,width,height,sample_rate,channels", "-of", "csv=p=0", file});
}

struct RealCase {
    const char* name;
    const char* preset;
    const char* output;   // file name in the output directory
    const char* streams;  // ffprobe's view of the output
};

class RealConversion : public WindowTest, public ::testing::WithParamInterface<RealCase> {
  protected:
    // A failed ASSERT in here keeps the test body from running, so no conversion is tried without
    // the library link or the input clip.
    void SetUp() override {
        ASSERT_TRUE(QFile::link(QStringLiteral(REAL_AVFORMAT), InApp("avformat.dll")));
        input_ = InApp("holiday clip.avi");
        // ffmpeg writes the clip to a file, so success returns an empty string and anything else
        // is the failure text. The clip is 320x240 with 44100 Hz stereo sound, which differs from
        // the 368x208 and 24000 Hz expected of the PSP preset, so an input merely copied would not
        // pass.
        const QString made =
            RunToEnd("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t",
                                "2", "-ac", "2", "-c:v", "mpeg4", "-c:a", "mp2", input_});
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }

    QString input_;
};

TEST_P(RealConversion, EndsWithConversionCompleteAndAPlayableFile) {
    Start();
    Controls().Combo1->setCurrentText(GetParam().preset);
    ChooseInput(input_);
    Press(Controls().Command1);
    // Both conditions must hold in the same poll before the label and the output folder are read.
    ASSERT_TRUE(WaitUntil(
        [&] { return Form().State() == WindowState::Ready && !Form().AVC1()->IsRunning(); }));
    EXPECT_EQ(Controls().Label9->text(), "Conversion Complete");
    // The name is appended without a separator, so the text in Text2 has to end with a slash. The
    // PSP result has the same file name as the input, and the two stay apart because they lie in
    // different folders.
    const QString output = Controls().Text2->text() + GetParam().output;
    EXPECT_EQ(Streams(output), GetParam().streams);
    // Only the finished file is left in the output directory.
    EXPECT_EQ(QDir(Controls().Text2->text()).entryList(QDir::Files | QDir::Hidden),
              QStringList{GetParam().output});
}

INSTANTIATE_TEST_SUITE_P(
    Presets, RealConversion,
    ::testing::Values(RealCase{"Mp3Sound", "MP3 Sound (MP3)", "holiday clip.mp3", "mp3,44100,2"},
                      RealCase{"SonyPspNormal", "Sony PSP (Normal)", "holiday clip.avi",
                               "mpeg4,368,208\naac,24000,2"}),
    [](const ::testing::TestParamInfo<RealCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ACorruptInputEndsWithConversionFailed) {
    ASSERT_TRUE(QFile::link(QStringLiteral(REAL_AVFORMAT), InApp("avformat.dll")));
    Start();
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    ChooseInput(MakeInputFile("broken.avi"));
    Press(Controls().Command1);
    ASSERT_TRUE(WaitUntil(
        [&] { return Form().State() == WindowState::Ready && !Form().AVC1()->IsRunning(); }));
    // Only the prefix is compared, because the reason after it depends on the failure.
    EXPECT_TRUE(Controls().Label9->text().startsWith("Conversion Failed: "))
        << Controls().Label9->text().toStdString();
    EXPECT_FALSE(QFile::exists(Controls().Text2->text() + "broken.mp3"));
}

}  // namespace

// Two files through the queue at once, each into a playable result.
TEST_F(WindowTest, AQueueOfTwoFilesRunsInParallel) {
    ASSERT_TRUE(QFile::link(QStringLiteral(REAL_AVFORMAT), InApp("avformat.dll")));
    QStringList inputs;
    for (const QString& name : {QStringLiteral("first.wav"), QStringLiteral("second.wav")}) {
        inputs << InApp(name);
        const QString made =
            RunToEnd("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "3",
                                "-ac", "2", inputs.back()});
        ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    }
    Start();
    // The limit is set before the start, since the test needs both files converting at the same
    // moment.
    Form().QueuePanel1()->RunsField()->setValue(2);
    Controls().Combo1->setCurrentText("MP3 Sound (MP3)");
    desktop_.FileChoices << inputs;
    Press(Controls().Command2);
    Press(Controls().Command1);
    // This wait has to come first: it proves the overlap, and it keeps the next wait from being
    // met by a window that is Ready because nothing has started yet.
    ASSERT_TRUE(WaitUntil([&] { return Form().Queue().Progress().running == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return Form().State() == WindowState::Ready; }));
    EXPECT_EQ(Controls().Label9->text(), "Conversion Complete: 2 files");
    for (const QString& name : {QStringLiteral("first.mp3"), QStringLiteral("second.mp3")}) {
        EXPECT_EQ(Streams(Controls().Text2->text() + name), "mp3,44100,2");
    }
}
