// FFmpeg's common errors in plain words, and the line the failure box opens at.
#include <gtest/gtest.h>

#include "window/failure_hints.h"

namespace {

// The hint is compared by its start, so its later wording can change freely. The line is a
// zero-based index into lines, or -1 when none of them is an error.
struct HintCase {
    const char* name;
    QStringList lines;
    const char* hintStart;  // empty: no hint
    qsizetype firstErrorLine;
};

// GoogleTest finds this by its argument type and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.name;
}

// Four lines, none of which may count as an error. An error placed directly after them therefore
// has index 4.
const QStringList kBanner{
    "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers",
    "built with gcc 12 (Debian 12.2.0-14)",
    "configuration: --prefix=/usr --extra-version=0+deb12u1 --enable-gpl --disable-stripping",
    "libavutil      57. 28.100 / 57. 28.100",
};

QStringList AfterBanner(const QStringList& lines) {
    return kBanner + lines;
}

class FailureHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(FailureHintTest, ExplainsTheErrorAndFindsItsLine) {
    const QString hint = window::FailureHint(GetParam().lines);
    // An empty expectation needs its own check: startsWith("") is true for any text, so a hint
    // shown by mistake would pass.
    if (*GetParam().hintStart == '\0') {
        EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
    } else {
        EXPECT_TRUE(hint.startsWith(QString::fromUtf8(GetParam().hintStart))) << hint.toStdString();
    }
    // Checked apart from the hint, because an error can mark its line without having an
    // explanation.
    EXPECT_EQ(window::FirstErrorLine(GetParam().lines), GetParam().firstErrorLine);
}

// The indices count the banner. In IncompleteFile four banner lines and the format line come
// first, so "moov atom not found" is at 5. In UnknownError the line at 4 is passed over and
// "Conversion failed!" at 5 is taken. Where two lines report errors, as in OddFrameSize, the first
// one counts. Without any error line, or without any lines, the result is -1.
const HintCase kHintCases[] = {
    // The incomplete file wins over the invalid data FFmpeg reports after it.
    {"IncompleteFile",
     AfterBanner({"Format mov,mp4,m4a,3gp,3g2,mj2 detected only with low score of 1",
                  "moov atom not found",
                  "file:/home/u/Videos/clip.mp4: Invalid data found when processing input"}),
     "The input file is incomplete", 5},
    {"NotMedia", AfterBanner({"file:/home/u/notes.txt: Invalid data found when processing input"}),
     "The input is not a media file", 4},
    {"UnknownEncoder", AfterBanner({"Unknown encoder 'libfdk_aac'"}), "This FFmpeg has no encoder",
     4},
    {"EncoderNotFound", {"Encoder not found"}, "This FFmpeg has no encoder", 0},
    {"DiskFull",
     AfterBanner({"Error writing trailer of /media/out/clip.mp3: No space left on device"}),
     "The disk of the output folder is full", 4},
    {"NoPermission",
     {"Input #0, wav, from 'a.wav':", "/music/out/a.mp3: Permission denied"},
     "Quorvane may not read",
     1},
    {"NoSuchFile",
     {"/gone/clip.avi: No such file or directory"},
     "The input file or the output",
     0},
    {"NoStream",
     {"Output #0, mp3, to 'out.mp3':", "Output file #0 does not contain any stream"},
     "The result would hold nothing",
     1},
    {"OddFrameSize",
     {"width not divisible by 2 (321x241)",
      "Error initializing output stream 0:0 -- Error while opening encoder for output stream "
      "#0:0 - maybe incorrect parameters such as bit_rate, rate, width or height"},
     "The encoder refused the settings",
     0},
    {"InvalidArgument",
     {"Error opening output files: Invalid argument"},
     "The encoder refused the settings",
     0},
    {"MissingDecoder",
     {"Decoder (codec none) not found for input stream #0:0"},
     "This FFmpeg cannot read",
     0},
    // An error the table does not know still marks its line.
    {"UnknownError", AfterBanner({"Stream map '0:v' matches no streams.", "Conversion failed!"}),
     "", 5},
    {"NoError", kBanner, "", -1},
    {"NothingWritten", {}, "", -1},
};

// ValuesIn takes the length from the array, so a new case needs no change here, only a name that
// is unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Errors, FailureHintTest, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
