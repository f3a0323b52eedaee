/*
 * Covers the one preset whose settings come from the window's controls instead of a fixed row.
 * Each fixture test changes the control values, converts, and reads the option string, destination
 * or flags back from the job. The last test stands apart and checks which controls are switched on
 * for a given preset name.
 */
#include <gtest/gtest.h>

#include "fake_window.h"
#include "presets/apply_preset.h"
#include "presets/custom_controls.h"
#include "recording_job.h"
#include "tests/support/qstring_printer.h"

namespace {

using engine::CheckValue;

// GoogleTest builds a new fixture for each test, so changes to window.custom don't carry over.
class CustomFormatTest : public ::testing::Test {
  protected:
    void Convert() { presets::ApplyPresetAndConvert("Custom Format", window, job); }

    FakeWindow window;
    RecordingJob job;
};

TEST_F(CustomFormatTest, TypedTextsGoToTheEngineUnchanged) {
    // None of these texts is an item of the matching drop-down list, so the test shows that typed
    // values aren't checked against the lists.
    window.custom = {.Combo2 = "mycodec",
                     .Combo3 = "777",
                     .Combo4 = "myaudio",
                     .Combo5 = "99",
                     .Combo6 = "12345",
                     .Combo7 = "15",
                     .Combo8 = "100x100",
                     .Combo9 = ".mkv",
                     .Check1 = CheckValue::Checked,
                     .Check2 = CheckValue::Checked,
                     .Option1 = true,
                     .Option2 = false};

    Convert();

    // The options follow the engine's fixed order, not the order of the controls: Combo3 comes
    // first as -b and Combo2 only later as -vcodec.
    EXPECT_EQ(job.Options(), QString("-y -b 777 -r 15 -s 100x100 -vcodec mycodec -deinterlace "
                                     "-sameq -acodec myaudio -ab 99 -ar 12345 -ac 1 "));
    EXPECT_EQ(job.texts["DestFile"], QString("/home/me/Out/clip.mkv"));
    EXPECT_EQ(job.convertCalls, 1);
    EXPECT_TRUE(job.overWrite);
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(CustomFormatTest, EmptyTextsGiveNoOptionsAndNoExtension) {
    window.custom = {};

    Convert();

    // The remaining -ac 2 comes from the default channel choice; clearing both options removes it,
    // as a later test shows.
    EXPECT_EQ(job.Options(), QString("-y -ac 2 "));
    EXPECT_EQ(job.texts["DestFile"], QString("/home/me/Out/clip"));
}

TEST_F(CustomFormatTest, ExtensionWithoutDotIsAppendedAsTyped) {
    window.custom.Combo9 = "avi";

    Convert();

    EXPECT_EQ(job.texts["DestFile"], QString("/home/me/Out/clipavi"));
}

TEST_F(CustomFormatTest, OnlyTheCheckedStateSetsAFlag) {
    // The third state counts as not checked, so a test for "not Unchecked" would be wrong.
    window.custom.Check1 = CheckValue::Grayed;
    window.custom.Check2 = CheckValue::Unchecked;

    Convert();

    EXPECT_FALSE(job.flags.contains("SameQuality"));
    EXPECT_FALSE(job.flags.contains("DeInterlace"));
}

TEST_F(CustomFormatTest, NeitherChannelOptionPassesNoChannelSetting) {
    window.custom.Option1 = false;
    window.custom.Option2 = false;

    Convert();

    EXPECT_FALSE(job.calls.contains("AudioChannels"));
    EXPECT_EQ(job.Options(), QString("-y "));
}

TEST(UpdateCustomControlsTest, EnablesTheTwelveControlsOnlyForCustomFormat) {
    const QStringList order = {"Combo9", "Combo2", "Combo3", "Combo4", "Combo5",  "Combo6",
                               "Combo7", "Combo8", "Check1", "Check2", "Option1", "Option2"};
    const struct {
        QString combo1Text;
        bool enabled;
    } cases[] = {
        {"Custom Format", true},
        {"custom format", false},
        {"Custom Format ", false},
        {"MP3 Sound (MP3)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo1Text.toStdString());
        QStringList names;
        QList<bool> states;

        // Records names and states in call order, so a missing, repeated or reordered control
        // fails the comparison.
        presets::UpdateCustomControls(c.combo1Text, [&](presets::Control control, bool enabled) {
            names.append(presets::ControlName(control));
            states.append(enabled);
        });

        EXPECT_EQ(names, order);
        // Builds twelve copies of the expected state, one per control.
        EXPECT_EQ(states, QList<bool>(order.size(), c.enabled));
    }
}

}  // namespace
