// The status line's texts during and after a run or a queue.
#include <gtest/gtest.h>

#include "window/status_texts.h"

namespace {

using engine::ConversionProgress;
using queue::QueueProgress;

// The progress of one run with the status line and the bar value it must give.
struct RunCase {
    const char* name;
    ConversionProgress progress;
    const char* status;
    // No value means that no percentage can be given, which is different from 0 percent.
    std::optional<int> percent;
};

class RunStatusTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunStatusTest, SaysHowFarTheRunHasCome) {
    EXPECT_EQ(window::RunStatus(GetParam().progress).toStdString(), GetParam().status);
    EXPECT_EQ(window::BarPercent(GetParam().progress), GetParam().percent);
}

// Builds progress with a known total. The seconds are fixed at 10 of 20, which would be 50%, so a
// row that expects 42% also proves that the percentage is taken from the fraction.
ConversionProgress Known(double fraction, std::optional<double> left = std::nullopt) {
    return {.reported = true,
            .totalKnown = true,
            .fraction = fraction,
            .processedSeconds = 10,
            .totalSeconds = 20,
            .speed = 1,
            .secondsLeft = left};
}

// Percentages are cut, not rounded: 0.429 gives 42. Time left is rounded up, so 34.2 seconds show
// as 0:35, and from an hour on it gains a third part: 3723 = 3600 + 2 * 60 + 3 shows as 1:02:03.
// Values out of range are clamped, 1.3 to 100% and -4 seconds to 0:00.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunStatusTest,
    ::testing::Values(
        RunCase{"BeforeTheFirstRecord", {}, "Converting", std::nullopt},
        RunCase{"TotalUnknown",
                {.reported = true, .processedSeconds = 12, .secondsLeft = std::nullopt},
                "Converting",
                std::nullopt},
        RunCase{"PercentOnly", Known(0.429), "Converting 42%", 42},
        RunCase{"WithTimeLeft", Known(0.42, 34.2), "Converting 42% \u00b7 0:35 left", 42},
        RunCase{"HoursLeft", Known(0.01, 3723), "Converting 1% \u00b7 1:02:03 left", 1},
        RunCase{"NeverAboveTheWhole", Known(1.3, -4), "Converting 100% \u00b7 0:00 left", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// One set of counts and the three texts made from it. Counts a row leaves out are not part of its
// case.
struct QueueCase {
    const char* name;
    QueueProgress progress;
    // Used only for the end text, which lists the names in this order after the number of
    // failures.
    QStringList failedNames;
    const char* running;
    const char* ended;
    const char* summary;
};

class QueueStatusTest : public ::testing::TestWithParam<QueueCase> {};

// Each row passes the same counts to all three functions, even where a text would not be shown at
// that moment. "SecondOfFive" is still running, yet its end text is checked too: with files left
// over it reads as cancelled.
TEST_P(QueueStatusTest, CountsTheFilesOfTheQueue) {
    EXPECT_EQ(window::QueueRunStatus(GetParam().progress).toStdString(), GetParam().running);
    EXPECT_EQ(window::QueueEndStatus(GetParam().progress, GetParam().failedNames).toStdString(),
              GetParam().ended);
    EXPECT_EQ(window::QueueSummary(GetParam().progress).toStdString(), GetParam().summary);
}

// The position in the running text equals the total less the waiting files: 5 - 3 = 2 for
// "SecondOfFive", and the full total once none wait. Failed and refused files are added together,
// so 1 + 1 gives "2 of 5". Skipped files never count as converted. A cancelled queue says only
// that at its end, even with skipped files, while the summary still mentions the skipped ones.
INSTANTIATE_TEST_SUITE_P(
    Queues, QueueStatusTest,
    ::testing::Values(
        QueueCase{"SecondOfFive",
                  {.total = 5,
                   .waiting = 3,
                   .running = 1,
                   .done = 1,
                   .fraction = 0.42,
                   .secondsLeft = 70},
                  {},
                  "Converting 2 of 5 \u00b7 42% \u00b7 1:10 left",
                  "Conversion Cancelled",
                  "1 of 5 converted"},
        QueueCase{"AllDone",
                  {.total = 3, .done = 3, .fraction = 1, .secondsLeft = std::nullopt},
                  {},
                  "Converting 3 of 3 \u00b7 100%",
                  "Conversion Complete: 3 files",
                  "3 of 3 converted"},
        QueueCase{"OneDone",
                  {.total = 1, .done = 1, .fraction = 1, .secondsLeft = std::nullopt},
                  {},
                  "Converting 1 of 1 \u00b7 100%",
                  "Conversion Complete: 1 file",
                  "1 of 1 converted"},
        QueueCase{"FailedAndRefused",
                  {.total = 5,
                   .done = 3,
                   .failed = 1,
                   .refused = 1,
                   .fraction = 1,
                   .secondsLeft = std::nullopt},
                  {"b.wav", "d.wav"},
                  "Converting 5 of 5 \u00b7 100%",
                  "Conversion Failed: 2 of 5 \u00b7 b.wav, d.wav",
                  "3 of 5 converted, 2 failed"},
        QueueCase{
            "Cancelled",
            {.total = 4, .done = 1, .cancelled = 3, .fraction = 0.3, .secondsLeft = std::nullopt},
            {},
            "Converting 4 of 4 \u00b7 30%",
            "Conversion Cancelled",
            "1 of 4 converted"},
        QueueCase{"SomeSkipped",
                  {.total = 3, .done = 2, .skipped = 1, .fraction = 1, .secondsLeft = std::nullopt},
                  {},
                  "Converting 3 of 3 \u00b7 100%",
                  "Conversion Complete: 2 files \u00b7 1 skipped",
                  "2 of 3 converted, 1 skipped"},
        QueueCase{"AllSkipped",
                  {.total = 2, .skipped = 2, .fraction = 1, .secondsLeft = std::nullopt},
                  {},
                  "Converting 2 of 2 \u00b7 100%",
                  "Conversion Complete: 2 files skipped",
                  "0 of 2 converted, 2 skipped"},
        QueueCase{"SkippedThenCancelled",
                  {.total = 3,
                   .done = 1,
                   .cancelled = 1,
                   .skipped = 1,
                   .fraction = 0.5,
                   .secondsLeft = std::nullopt},
                  {},
                  "Converting 3 of 3 \u00b7 50%",
                  "Conversion Cancelled",
                  "1 of 3 converted, 1 skipped"}),
    [](const auto& info) { return std::string(info.param.name); });

// What one choice of files did to the list: the files it now counts, the names that were there
// already and the number that were new.
struct AddedCase {
    const char* name;
    int listed;
    QStringList repeated;
    int added;
    const char* status;
};

class AddedFilesStatusTest : public ::testing::TestWithParam<AddedCase> {};

// The number of new files decides the wording: with none, the text speaks only of the repeated
// ones.
TEST_P(AddedFilesStatusTest, SaysWhatWasAlreadyInTheList) {
    const AddedCase& c = GetParam();
    EXPECT_EQ(window::AddedFilesStatus(c.listed, c.repeated, c.added).toStdString(), c.status);
}

// A single repeated file is named, several are counted. When something was added, the first number
// is the listed count and not the added one: 5 listed with 3 added reads "Loaded 5 files",
// followed by the 2 repeated.
INSTANTIATE_TEST_SUITE_P(
    Choices, AddedFilesStatusTest,
    ::testing::Values(
        AddedCase{"AllNew", 3, {}, 3, "Loaded 3 files"},
        AddedCase{"OneRepeated", 2, {"a.wav"}, 0, "Already in the list: a.wav"},
        AddedCase{"SeveralRepeated", 2, {"a.wav", "b.wav"}, 0, "Already in the list: 2 files"},
        AddedCase{
            "SomeNew", 5, {"a.wav", "b.wav"}, 3, "Loaded 5 files \u00b7 2 already in the list"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
