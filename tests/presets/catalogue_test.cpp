#include <gtest/gtest.h>

#include "fake_window.h"
#include "presets/apply_preset.h"
#include "recording_job.h"
#include "tests/support/preset_table.h"
#include "tests/support/qstring_printer.h"

namespace {

using test_support::PresetRow;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The whole option string the engine is handed: it always starts with "-y"
// and every option is followed by a blank.
QString EngineOptions(const PresetRow& row) {
    return QStringLiteral("-y ") + Text(row.options) + u' ';
}

class CatalogueTest : public ::testing::TestWithParam<PresetRow> {};

TEST_P(CatalogueTest, PresetHandsTheEngineExactlyItsSettings) {
    const PresetRow& row = GetParam();
    FakeWindow window;
    RecordingJob job;

    presets::ApplyPresetAndConvert(Text(row.name), window, job);

    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_EQ(job.Options(), EngineOptions(row));
    EXPECT_EQ(job.texts["SourceFile"], QString("/home/me/My Clips/clip.avi"));
    EXPECT_EQ(job.texts["DestFile"], QStringLiteral("/home/me/Out/clip") + Text(row.extension));
    EXPECT_EQ(job.convertCalls, 1);
    EXPECT_TRUE(job.overWrite);
}

// A preset touches only what it lists: no setting is cleared, no flag set
// false, nothing set twice.
TEST_P(CatalogueTest, PresetTouchesOnlyTheSettingsItLists) {
    FakeWindow window;
    RecordingJob job;

    presets::ApplyPresetAndConvert(Text(GetParam().name), window, job);

    EXPECT_EQ(job.calls.removeDuplicates(), 0) << job.calls.join(' ').toStdString();
    for (const QString& value : job.texts) {
        EXPECT_FALSE(value.isEmpty());
    }
    for (bool flag : job.flags) {
        EXPECT_TRUE(flag);
    }
}

INSTANTIATE_TEST_SUITE_P(AllRows, CatalogueTest, ::testing::ValuesIn(test_support::kPresetRows));

}  // namespace
