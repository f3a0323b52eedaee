/*
 * Checks what the user is offered after typing a preset name that does not exist. ClosestNames
 * ranks a given list of names against the typed text, and UnknownPresetText puts its suggestions
 * into the full error message. The expected results depend on the real catalogue, so a preset
 * added or renamed there can change them.
 */
#include <gtest/gtest.h>

#include "cli/preset_suggestions.h"
#include "presets/preset_catalogue.h"

namespace {

using cli::ClosestNames;

TEST(ClosestNamesTest, SuggestsTheNearestCatalogueNames) {
    // WMA is added to the listed names by hand; the message for "wmv" further down suggests it
    // too.
    const QStringList names = presets::ListedPresetNames() << "WMA";
    // Among names that contain the typed text, the shorter one is nearer: the four for "psp" have
    // 17, 18, 23 and 28 characters. Text that resembles nothing, the empty text included, gives an
    // empty list rather than a poor guess.
    const struct {
        QString typed;
        QStringList closest;
    } cases[] = {
        // Letter case alone comes first, before names as near by their letters.
        {"mp3 sound (mp3)", {"MP3 Sound (MP3)", "M4A Sound (AAC)"}},
        {"wma", {"WMA"}},
        {"sony psp (normal)", {"Sony PSP (Normal)"}},
        // Typing slips.
        {"Zune WMW", {"Zune WMV"}},
        {"Quicktime MOV", {"QuickTime MOV"}},
        {"3GP (for mobile", {"3GP (for Mobile)", "3G2 (for Mobile)"}},
        // A part of several names: the nearest first, no more than a handful.
        {"psp",
         {"Sony PSP (Normal)", "Sony PSP (PSP AVC)", "Sony PSP (Minimal Size)",
          "Sony PSP (Excellent Quality)"}},
        {"mp3", {"MP3 (best, V0)", "iPOD Nano (MP3)", "iPOD Mini (MP3)", "MP3 Sound (MP3)"}},
        // Nothing alike.
        {"Betamax", {}},
        {"", {}},
        {"x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Joined into one string, so that a failure shows both lists whole and in order.
        EXPECT_EQ(ClosestNames(c.typed, names).join(" | ").toStdString(),
                  c.closest.join(" | ").toStdString());
    }
}

TEST(ClosestNamesTest, NeverMoreThanAHandful) {
    const QStringList names = presets::ListedPresetNames();
    // Short pieces that can occur in many names put the limit to the test.
    for (const QString& typed : {QString("video"), QString("i"), QString("(")}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_LE(ClosestNames(typed, names).size(), cli::kMostSuggestions);
    }
}

TEST(UnknownPresetTextTest, KeepsTheWindowsWordsAndPointsToTheList) {
    // For "wmv", WMA is one letter away and comes before the longer names that contain the typed
    // text. Without suggestions the question is left out altogether, and control characters in the
    // name are escaped before they reach the terminal.
    const struct {
        QString name;
        QString text;
    } cases[] = {
        {"mp3 sound (mp3)",
         "Error: mp3 sound (mp3) is not defined. Did you mean \"MP3 Sound (MP3)\", "
         "\"M4A Sound (AAC)\"? See 'quorvane-cli --list-presets'."},
        {"wmv",
         "Error: wmv is not defined. Did you mean \"WMA\", \"Zune WMV\", "
         "\"WMV(WindowsMedia-Compatible)\", \"WMV(WindowsMedia-Best Quality)\"? "
         "See 'quorvane-cli --list-presets'."},
        {"Betamax", "Error: Betamax is not defined. See 'quorvane-cli --list-presets'."},
        // The window's own format is not one the command line converts with.
        {"custom format",
         "Error: custom format is not defined. See 'quorvane-cli --list-presets'."},
        {"a\x1b[2J", "Error: a\\x1b[2J is not defined. See 'quorvane-cli --list-presets'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(cli::UnknownPresetText(c.name).toStdString(), c.text.toStdString());
    }
}

}  // namespace
