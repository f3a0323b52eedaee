/*
 * Checks the command-line parser by itself: argument lists go into ParseArguments and the options
 * or the error text that come back are compared with tables. A parse has succeeded when its error
 * is empty, so the tests of accepted forms look at that before the options. The tables name no
 * program, since the parser is given the arguments that follow it. No file or preset is looked up
 * for these names, which makes a new case just one more row.
 */
#include <gtest/gtest.h>

#include "cli/cli_options.h"

namespace {

using cli::CliOptions;
using cli::ParseArguments;

// When several actions are asked for, the order of the arguments does not decide: help wins over
// version, and version over the preset list. What was parsed along the way is kept, so "--preset
// WMA -h" gives Help with the preset still WMA and needs no input.
TEST(ParseArgumentsTest, AcceptedForms) {
    const struct {
        QStringList arguments;
        CliOptions::Action action;
        QString preset;
        QString outputDirectory;
        QStringList inputs;
    } cases[] = {
        {{"--preset", "MP3 Sound (MP3)", "a.avi"},
         CliOptions::Action::Convert,
         "MP3 Sound (MP3)",
         "",
         {"a.avi"}},
        {{"--preset=WMA", "--output-dir=/tmp/out", "a.avi", "b c.avi"},
         CliOptions::Action::Convert,
         "WMA",
         "/tmp/out",
         {"a.avi", "b c.avi"}},
        {{"a.avi", "--output-dir", "out", "--preset", "WMA", "b.avi"},
         CliOptions::Action::Convert,
         "WMA",
         "out",
         {"a.avi", "b.avi"}},
        {{"--preset", "WMA", "--", "-odd.avi", "--help"},
         CliOptions::Action::Convert,
         "WMA",
         "",
         {"-odd.avi", "--help"}},
        {{"--list-presets"}, CliOptions::Action::ListPresets, "", "", {}},
        {{"--help"}, CliOptions::Action::Help, "", "", {}},
        {{"--preset", "WMA", "-h"}, CliOptions::Action::Help, "WMA", "", {}},
        {{"-p", "WMA", "-o", "out", "a.avi"}, CliOptions::Action::Convert, "WMA", "out", {"a.avi"}},
        {{"-pWMA", "-oout", "a.avi"}, CliOptions::Action::Convert, "WMA", "out", {"a.avi"}},
        {{"-p", "WMA", "--", "-x.avi"}, CliOptions::Action::Convert, "WMA", "", {"-x.avi"}},
        // A value is taken whole, even when it looks like an option.
        {{"-p", "-o", "a.avi"}, CliOptions::Action::Convert, "-o", "", {"a.avi"}},
        {{"--version"}, CliOptions::Action::Version, "", "", {}},
        {{"--version", "--help"}, CliOptions::Action::Help, "", "", {}},
        {{"--list-presets", "--version"}, CliOptions::Action::Version, "", "", {}},
    };
    // The joined arguments in the trace tell which row failed, as the checks below are the same
    // lines for the whole table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const cli::ParsedArguments parsed = ParseArguments(c.arguments);
        EXPECT_EQ(parsed.error.toStdString(), "");
        EXPECT_EQ(parsed.options.action, c.action);
        EXPECT_EQ(parsed.options.preset, c.preset);
        EXPECT_EQ(parsed.options.outputDirectory, c.outputDirectory);
        EXPECT_EQ(parsed.options.inputs, c.inputs);
    }
}

// 0 is the value when no limit was given, and it cannot be asked for: "-j 0" is among the usage
// errors below. 64 is the highest number accepted, with 65 refused there. After "--" the text
// "-j2" is an input's name and leaves the limit at 0.
TEST(ParseArgumentsTest, JobsInEveryForm) {
    const struct {
        QStringList arguments;
        int jobs;
    } cases[] = {
        {{"--preset", "WMA", "a.avi"}, 0},
        {{"--preset", "WMA", "--jobs", "4", "a.avi"}, 4},
        {{"--preset", "WMA", "--jobs=1", "a.avi"}, 1},
        {{"--preset", "WMA", "-j", "64", "a.avi"}, 64},
        {{"-j3", "--preset", "WMA", "a.avi"}, 3},
        {{"--preset", "WMA", "--", "-j2"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const cli::ParsedArguments parsed = ParseArguments(c.arguments);
        EXPECT_EQ(parsed.error.toStdString(), "");
        EXPECT_EQ(parsed.options.jobs, c.jobs);
    }
}

// The two flags are reported separately and both start out false. Giving them together is a usage
// error, which is why no row here has both true.
TEST(ParseArgumentsTest, NoClobberInEitherFormAndKeepBoth) {
    const struct {
        QStringList arguments;
        bool noClobber;
        bool keepBoth;
    } cases[] = {
        {{"-p", "WMA", "a.avi"}, false, false},
        {{"-p", "WMA", "-n", "a.avi"}, true, false},
        {{"--no-clobber", "-p", "WMA", "a.avi"}, true, false},
        {{"-p", "WMA", "--", "-n"}, false, false},
        {{"-p", "WMA", "--keep-both", "a.avi"}, false, true},
        {{"-p", "WMA", "--", "--keep-both"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const cli::ParsedArguments parsed = ParseArguments(c.arguments);
        EXPECT_EQ(parsed.error.toStdString(), "");
        EXPECT_EQ(parsed.options.noClobber, c.noClobber);
        EXPECT_EQ(parsed.options.keepBoth, c.keepBoth);
    }
}

// Rows that must fail whatever the wording. An option given twice is an error even with the same
// value, and also when one form is short and the other long. A number must be plain digits from 1
// to 64, so " 4", "+4" and "2x" fail. Short flags are not bundled ("-nj2"), flags take no value
// ("--keep-both=yes"), and a longer word that begins like an option ("--versions") is not that
// option.
TEST(ParseArgumentsTest, UsageErrors) {
    const QList<QStringList> cases = {
        {},
        {"a.avi"},
        {"--preset", "WMA"},
        {"--preset"},
        {"--preset="},
        {"--preset", "WMA", "--output-dir"},
        {"--preset", "WMA", "--preset", "WMA", "a.avi"},
        {"--preset", "WMA", "--bogus", "a.avi"},
        {"--list-presets", "a.avi"},
        {"--preset", "WMA", "--jobs", "a.avi"},
        {"--preset", "WMA", "-j", "0", "a.avi"},
        {"--preset", "WMA", "-j", "-1", "a.avi"},
        {"--preset", "WMA", "-j", "65", "a.avi"},
        {"--preset", "WMA", "-j", " 4", "a.avi"},
        {"--preset", "WMA", "-j", "+4", "a.avi"},
        {"--preset", "WMA", "--jobs=", "a.avi"},
        {"--preset", "WMA", "-j2x", "a.avi"},
        {"--preset", "WMA", "-j", "2", "--jobs", "3", "a.avi"},
        {"--preset", "WMA", "a.avi", "-j"},
        {"-p"},
        {"-p", "WMA", "-o"},
        {"-p", "WMA", "--preset=MP3", "a.avi"},
        {"-p", "WMA", "-o", "a", "--output-dir=b", "c.avi"},
        {"-p", "WMA", "--no-clobber=yes", "a.avi"},
        {"-p", "WMA", "--keep-both", "-n", "a.avi"},
        {"-p", "WMA", "--keep-both=yes", "a.avi"},
        {"-p", "WMA", "-nj2", "a.avi"},
        {"-p", "WMA", "--preset-name", "a.avi"},
        {"-p", "WMA", "--versions"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_FALSE(ParseArguments(arguments).error.isEmpty());
    }
}

// The message repeats the option as it was typed: "-p" stays short, and "--preset=" loses its
// equals sign. An empty argument after "--output-dir" counts as a missing value, just like the end
// of the list.
TEST(ParseArgumentsTest, AValueMissingNamesTheFormGiven) {
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"-p"}, "-p needs a value"},
        {{"--preset="}, "--preset needs a value"},
        {{"-p", "WMA", "-o"}, "-o needs a value"},
        {{"-p", "WMA", "--output-dir", ""}, "--output-dir needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(ParseArguments(c.arguments).error, c.error);
    }
}

}  // namespace
