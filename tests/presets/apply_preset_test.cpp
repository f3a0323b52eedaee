/*
 * Runs the preset entry point against a fake window and a recording job, then checks what reached
 * each. The window supplies the input path, output directory and title; the job keeps the settings
 * it is given and counts the starts. Together the tests fix how names are looked up, how the
 * destination path is built and how the choice for an existing destination reaches the job.
 */
#include <gtest/gtest.h>

#include "fake_window.h"
#include "presets/apply_preset.h"
#include "recording_job.h"
#include "tests/support/qstring_printer.h"

namespace {

// The lookup is exact: letter case and a trailing blank both matter. The name goes into the
// message unaltered, so an empty one leaves two blanks after the colon.
TEST(NotSupportedTest, NameOutsideTheCatalogueOnlyShowsTheMessage) {
    const struct {
        QString name;
        QString text;
    } cases[] = {
        {"mp3 sound (mp3)", "Error: mp3 sound (mp3) is not defined."},
        {"", "Error:  is not defined."},
        {"MP3 Sound (MP3) ", "Error: MP3 Sound (MP3)  is not defined."},
        {"custom format", "Error: custom format is not defined."},
        {"wma", "Error: wma is not defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Fresh for every case, so the counts below start at zero.
        FakeWindow window;
        RecordingJob job;

        presets::ApplyPresetAndConvert(c.name, window, job);

        // Must be an ASSERT, since the next lines index messages[0]. A failure also ends the loop,
        // so later cases don't run.
        ASSERT_EQ(window.messages.size(), 1);
        EXPECT_EQ(window.messages[0].text, c.text);
        EXPECT_EQ(window.messages[0].title, QString("Not Supported"));
        EXPECT_EQ(window.messages[0].icon, presets::MessageIcon::Exclamation);
        // An unknown name must be rejected before any setting is handed over, not only before the
        // start.
        EXPECT_TRUE(job.calls.isEmpty());
        EXPECT_EQ(job.convertCalls, 0);
    }
}

TEST(OutputNameTest, DestinationIsDirectoryTitleWithoutItsExtensionAndTheNewExtension) {
    const struct {
        QString directory;
        QString title;
        QString destination;
    } cases[] = {
        {"/home/me/Out/", "movie.avi", "/home/me/Out/movie.avi"},
        // Extensions of any length go whole, not four characters of them.
        {"/home/me/Out/", "clip.webm", "/home/me/Out/clip.avi"},
        {"/home/me/Out/", "song.flac", "/home/me/Out/song.avi"},
        {"/home/me/Out/", "holiday.mpeg", "/home/me/Out/holiday.avi"},
        {"/home/me/Out/", "clip.ts", "/home/me/Out/clip.avi"},
        // Only the last extension is the file's type.
        {"/home/me/Out/", "show.part1.mkv", "/home/me/Out/show.part1.avi"},
        {"/home/me/Out/", "clip.", "/home/me/Out/clip.avi"},
        // No extension, or only a leading dot: the whole title stays.
        {"/home/me/Out/", "abcd", "/home/me/Out/abcd.avi"},
        {"/home/me/Out/", "ab", "/home/me/Out/ab.avi"},
        {"/home/me/Out/", ".hidden", "/home/me/Out/.hidden.avi"},
        {"/home/me/Out/", QString::fromUtf8("\xF0\x9F\x98\x80.ts"),
         QString::fromUtf8("/home/me/Out/\xF0\x9F\x98\x80.avi")},
        // A directory without its trailing separator gets one.
        {"/home/me/Videos", "clip.avi", "/home/me/Videos/clip.avi"},
        {"/", "clip.avi", "/clip.avi"},
        // No directory: the name stays relative instead of landing in the root.
        {"", "clip.avi", "clip.avi"},
        {"/home/me/My Videos/", "my clip.avi", "/home/me/My Videos/my clip.avi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.directory + " + " + c.title).toStdString());
        FakeWindow window;
        window.outputDirectory = c.directory;
        // The input keeps the fake's default path, so an expected name such as show.part1.avi
        // proves that the title is used and not the input.
        window.fileTitle = c.title;
        RecordingJob job;

        presets::ApplyPresetAndConvert("AVI (MPEG4-DivX-Compatible)", window, job);

        // A destination that was never set reads as an empty string here and fails the comparison.
        EXPECT_EQ(job.texts["DestFile"], c.destination);
    }
}

TEST(ExistingDestinationTest, EachChoiceStartsTheJobAsItAsks) {
    // At most one of the two flags is true. Keep is the case with neither, which also matches the
    // job's initial values, so only the start count shows that the job ran.
    const struct {
        engine::ExistingDestination existing;
        bool overWrite;
        bool keepBoth;
    } cases[] = {
        {engine::ExistingDestination::Replace, true, false},
        {engine::ExistingDestination::Keep, false, false},
        {engine::ExistingDestination::KeepBoth, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.existing));
        FakeWindow window;
        RecordingJob job;
        presets::ApplyPresetAndConvert("MP3 Sound (MP3)", window, job, c.existing);
        EXPECT_EQ(job.convertCalls, 1);
        EXPECT_EQ(job.overWrite, c.overWrite);
        EXPECT_EQ(job.keepBoth, c.keepBoth);
    }
}

TEST(OutputNameTest, SourceIsTheInputTextVerbatim) {
    FakeWindow window;
    window.input = "/media/Clips/movie.avi";
    window.fileTitle = "movie.avi";
    window.outputDirectory = "/media/Out/";
    RecordingJob job;

    presets::ApplyPresetAndConvert("MP3 Sound (MP3)", window, job);

    EXPECT_EQ(job.texts["SourceFile"], QString("/media/Clips/movie.avi"));
    EXPECT_EQ(job.texts["DestFile"], QString("/media/Out/movie.mp3"));
    // The leading -y shows that leaving out the fourth argument means overwriting. Every option,
    // the last included, is followed by a blank.
    EXPECT_EQ(job.Options(), QString("-y -f mp3 -acodec mp3 -ab 128 -ar 44100 -ac 2 "));
}

}  // namespace
