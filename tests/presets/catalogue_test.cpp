#include <gtest/gtest.h>

#include "fake_window.h"
#include "presets/apply_preset.h"
#include "qstring_printer.h"
#include "recording_job.h"

namespace {

struct CatalogueRow {
    const char* name;
    const char* extension;
    const char* options;  // the engine's option string, "-y" included
};

void PrintTo(const CatalogueRow& row, std::ostream* os) {
    *os << row.name;
}

// Written out by hand from the catalogue's documentation, in the engine's
// option order; not derived from the code's own table.
const CatalogueRow kRows[] = {
    {"AVI (MPEG4-DivX-Compatible)", ".avi",
     "-y -b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq -ab 48 -ar 22050 -ac 2 "},
    {"AVI (MPEG4-DivX-Best Quality)", ".avi",
     "-y -b 360 -r 29.97 -s 320x240 -vcodec mpeg4 -deinterlace -sameq -ac 2 "},
    {"AVI (MPEG4-XviD-Compatible)", ".avi",
     "-y -b 360 -r 29.97 -s 320x240 -vcodec xvid -deinterlace -sameq -ab 48 -ar 22050 -ac 2 "},
    {"AVI (MPEG4-XviD-Best Quality)", ".avi",
     "-y -b 360 -r 29.97 -s 320x240 -vcodec xvid -deinterlace -sameq -ac 2 "},
    {"iPOD Video (320x240) MPEG4", ".mpg",
     "-y -b 512 -s 320x240 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 64 -ar 44100 -ac 2 "},
    {"iPOD Video2 (640x480) MPEG4", ".mpg",
     "-y -b 1200 -s 640x480 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 80 -ar 44100 -ac 2 "},
    {"iPhone Video", ".mpg",
     "-y -b 1200 -s 320x240 -vcodec mpeg4 -aspect 4:3 -acodec aac -ab 80 -ar 44100 -ac 2 "},
    {"iPOD Nano (MP3)", ".mp3", "-y -acodec mp3 "},
    {"iPOD Mini (MP3)", ".mp3", "-y -acodec mp3 "},
    {"iPOD Shuffle (MP3)", ".mp3", "-y -acodec mp3 "},
    {"MPEG (Max Compatible)", ".mpg",
     "-y -r 29.97 -vcodec mpeg1video -deinterlace -sameq -ar 44100 -ac 2 "},
    {"MPEG (Best Quality)", ".mpg", "-y -r 29.97 -vcodec mpeg1video -deinterlace -sameq -ac 2 "},
    {"WMV(WindowsMedia-Compatible)", ".wmv",
     "-y -vcodec wmv2 -deinterlace -sameq -ar 44100 -ac 2 "},
    {"WMV(WindowsMedia-Best Quality)", ".wmv", "-y -vcodec wmv2 -deinterlace -sameq -ac 2 "},
    {"RM (RealONE/RealPlayer)", ".rm", "-y -vcodec rv20 -deinterlace -sameq -ar 44100 -ac 2 "},
    {"QuickTime MOV", ".mov",
     "-y -b 360 -r 29.97 -s 320x240 -deinterlace -sameq -acodec aac -ab 48 -ar 44100 -ac 2 "},
    {"FLV (Flash Live Video)", ".flv",
     "-y -b 360 -r 25 -s 352x288 -vcodec h263 -acodec mp3 -ab 64 -ar 22050 -ac 1 "},
    {"Sony PSP (Normal)", ".avi",
     "-y -b 512 -r 29.97 -s 368x208 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2 "},
    {"Sony PSP (Excellent Quality)", ".avi",
     "-y -b 768 -r 29.97 -s 368x208 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2 "},
    {"Sony PSP (Minimal Size)", ".avi",
     "-y -b 216 -r 29.97 -s 160x112 -vcodec xvid -acodec aac -ab 64 -ar 24000 -ac 2 "},
    {"Sony PSP (PSP AVC)", ".avi",
     "-y -b 400 -r 29.97 -s 368x208 -vcodec h264 -bufsize 128 -g 250 -qscale 25 -maxrate 1500 "
     "-acodec aac -ab 128 -ar 48000 -ac 2 "},
    {"Zune MPEG-4 Video", ".avi",
     "-y -b 1500 -r 29.97 -s 320x240 -vcodec mpeg4 -acodec aac -ab 128 -ar 48000 -ac 2 "},
    {"Zune MPEG-4 AVC", ".avi",
     "-y -b 1500 -r 29.97 -s 320x240 -vcodec h264 -bufsize 128 -g 250 -qscale 25 -maxrate 1500 "
     "-acodec aac -ab 64 -ar 48000 -ac 2 "},
    {"Zune WMV", ".wmv",
     "-y -b 1500 -r 29.97 -s 320x240 -vcodec wmv2 -acodec mp3 -ab 128 -ar 48000 -ac 2 "},
    {"3GP (for Mobile)", ".3gp",
     "-y -b 120 -r 11 -s 176x144 -vcodec h263 -bt 60 -acodec amr_nb -ab 48 -ar 8000 -ac 1 "},
    {"3G2 (for Mobile)", ".3g2",
     "-y -b 120 -r 11 -s 176x144 -vcodec mpeg4 -bt 60 -acodec amr_nb -ab 48 -ar 8000 -ac 1 "},
    {"WAVE Sound (WAV)", ".wav", "-y -f wav -acodec pcm_s16le -ab 128 -ar 41000 -ac 2 "},
    {"MP3 Sound (MP3)", ".mp3", "-y -f mp3 -acodec mp3 -ab 128 -ar 44100 -ac 2 "},
    {"WMA", ".wma", "-y -acodec mp3 -ab 128 -ar 48000 -ac 2 "},
};

class CatalogueTest : public ::testing::TestWithParam<CatalogueRow> {};

TEST_P(CatalogueTest, PresetHandsTheEngineExactlyItsSettings) {
    const CatalogueRow& row = GetParam();
    FakeWindow window;
    RecordingJob job;

    presets::ApplyPresetAndConvert(row.name, window, job);

    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_EQ(job.Options(), QString(row.options));
    EXPECT_EQ(job.texts["SourceFile"], QString("/home/me/My Clips/clip.avi"));
    EXPECT_EQ(job.texts["DestFile"], QString("/home/me/Out/clip") + row.extension);
    EXPECT_EQ(job.convertCalls, 1);
    EXPECT_TRUE(job.overWrite);
}

// A preset touches only what it lists: no setting is cleared, no flag set
// false, nothing set twice.
TEST_P(CatalogueTest, PresetTouchesOnlyTheSettingsItLists) {
    FakeWindow window;
    RecordingJob job;

    presets::ApplyPresetAndConvert(GetParam().name, window, job);

    EXPECT_EQ(job.calls.removeDuplicates(), 0) << job.calls.join(' ').toStdString();
    for (const QString& value : job.texts) {
        EXPECT_FALSE(value.isEmpty());
    }
    for (bool flag : job.flags) {
        EXPECT_TRUE(flag);
    }
}

INSTANTIATE_TEST_SUITE_P(AllRows, CatalogueTest, ::testing::ValuesIn(kRows));

}  // namespace
