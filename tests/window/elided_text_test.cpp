// Shortening a status that does not fit: the folders go before the reason.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "window/elided_text.h"

namespace {

// A size in pixels, not points, keeps the measured widths independent of the screen's resolution.
QFontMetrics Metrics() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return QFontMetrics(font);
}

// The room is given as a text, not in pixels, so the cases hold no numbers that depend on the
// font.
struct ElideCase {
    const char* name;
    const char* text;
    // What is shown in the width of this text.
    const char* fitting;
    // Null: the fitting text exactly. Otherwise it is cut at its end, after this start.
    const char* cutAfter = nullptr;
};

// GoogleTest finds this by its name and argument type and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const ElideCase& c, std::ostream* out) {
    *out << c.name;
}

class ElideTest : public ::testing::TestWithParam<ElideCase> {};

TEST_P(ElideTest, KeepsTheStartTheFileNameAndTheReason) {
    const QFontMetrics metrics = Metrics();
    const QString fitting = QString::fromUtf8(GetParam().fitting);
    const QString shown = window::ElidePathsFirst(QString::fromUtf8(GetParam().text), metrics,
                                                  metrics.horizontalAdvance(fitting));
    // Without cutAfter the result must equal the fitting text, character for character.
    if (GetParam().cutAfter == nullptr) {
        EXPECT_EQ(shown, fitting);
        return;
    }
    // Where a cut at the end falls depends on the widths of single letters, so only the start, the
    // closing ellipsis and the width limit are checked.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(GetParam().cutAfter))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), metrics.horizontalAdvance(fitting));
}

// The cases go from no loss to the greatest. /home/user/Videos/holiday 2023/clip.mp4 first loses
// user and Videos but keeps its outer and its last folder; with less room only /…/clip.mp3 is left
// of a path. With two paths, the first is already down to /…/a.wav while the second still shows
// /home. The end of the text is cut only when there is no path or shortening it was not enough.
const ElideCase kElideCases[] = {
    {"FitsAsItIs", "Conversion Failed: /a/clip.mp4: Permission denied",
     "Conversion Failed: /a/clip.mp4: Permission denied"},
    {"InnerFoldersGoFirst",
     "Conversion Failed: file:/home/user/Videos/holiday 2023/clip.mp4: Invalid data found when "
     "processing input",
     "Conversion Failed: file:/home/…/holiday 2023/clip.mp4: Invalid data found when processing "
     "input"},
    {"ThenEveryFolder",
     "Conversion Failed: Error writing trailer of /media/disk/out/clip.mp3: No space left on "
     "device",
     "Conversion Failed: Error writing trailer of /…/clip.mp3: No space left on device"},
    {"TheFirstPathBeforeTheSecond", "Loaded /home/u/in/a.wav and /home/u/out/b.mp3",
     "Loaded /…/a.wav and /home/…/b.mp3"},
    {"WithoutAPathTheEndIsCut", "Conversion Failed: the result holds no audio stream",
     "Conversion Failed: the result h…", "Conversion Failed: the result"},
    {"TooNarrowForTheReason", "Conversion Failed: /home/user/Videos/clip.mp4: Invalid data",
     "Conversion Failed: /…/clip.m…", "Conversion Failed: /…/clip"},
};

INSTANTIATE_TEST_SUITE_P(Texts, ElideTest, ::testing::ValuesIn(kElideCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
