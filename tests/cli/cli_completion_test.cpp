// The bash completion, sourced in a bare shell and called as bash calls it
// when Tab is pressed, against the program built beside this test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "presets/preset_catalogue.h"

namespace {

// Arguments: the script, the index of the word being completed, the words.
constexpr char kCompleteScript[] = R"(
source "$1" || exit 1
COMP_CWORD=$2
shift 2
COMP_WORDS=("$@")
_quorvane_cli "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)";

class CompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("out"));
        QFile file(dir_.filePath("clip.avi"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The replies, one a line; the line being typed starts with the program.
    QStringList Complete(const QStringList& typedWords) {
        QProcess bash;
        bash.setWorkingDirectory(dir_.path());
        const QStringList words = QStringList{QUORVANE_CLI} + typedWords;
        bash.start("bash", QStringList{"--norc", "--noprofile", "-c", kCompleteScript, "bash",
                                       COMPLETION_SCRIPT, QString::number(words.size() - 1)} +
                               words);
        EXPECT_TRUE(bash.waitForFinished(30000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
};

TEST_F(CompletionTest, PresetNamesComeQuotedForTheLine) {
    const struct {
        QStringList words;
        QStringList replies;
    } cases[] = {
        // Outside quotes, the blanks and parentheses are escaped.
        {{"-p", "MP3"}, {"MP3\\ Sound\\ \\(MP3\\)"}},
        {{"--preset", "iPOD\\ Video"},
         {"iPOD\\ Video\\ \\(320x240\\)\\ MPEG4", "iPOD\\ Video2\\ \\(640x480\\)\\ MPEG4"}},
        {{"-p", "Sony\\ PSP\\ \\(N"}, {"Sony\\ PSP\\ \\(Normal\\)"}},
        // Inside an opened quote they go in as they are; the line closes it.
        {{"-p", "\"Zune MPEG-4 A"}, {"Zune MPEG-4 AVC"}},
        {{"-p", "'WMV(WindowsMedia-B"}, {"WMV(WindowsMedia-Best Quality)"}},
        // "--preset=NAME" reaches the completion split at the "=".
        {{"--preset", "=", "Quick"}, {"QuickTime\\ MOV"}},
        {{"--preset", "="}, {}},  // every name: checked below
        {{"-p", "nothing like it"}, {}},
        // After "--" every word is an input file.
        {{"--", "-p", "MP3"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const QStringList replies = Complete(c.words);
        if (c.words.last() == "=") {
            EXPECT_EQ(replies.size(), presets::ListedPresetNames().size());
        } else {
            EXPECT_EQ(replies.join(" | ").toStdString(), c.replies.join(" | ").toStdString());
        }
    }
}

TEST_F(CompletionTest, OptionsDirectoriesAndFiles) {
    const struct {
        QStringList words;
        QStringList replies;
    } cases[] = {
        {{"--no"}, {"--no-clobber"}},
        {{"-p", "WMA", "--o"}, {"--output-dir"}},
        {{"--v"}, {"--version"}},
        {{"-o", ""}, {"out"}},
        {{"--output-dir", "o"}, {"out"}},
        {{"-p", "WMA", "cl"}, {"clip.avi"}},
        {{"-j", ""}, {}},
        // After "--" even a word with a hyphen is a file.
        {{"-p", "WMA", "--", "--n"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        EXPECT_EQ(Complete(c.words).join(" | ").toStdString(), c.replies.join(" | ").toStdString());
    }
}

TEST_F(CompletionTest, EveryNameListedIsOfferedAsTheShellReadsIt) {
    const QStringList replies = Complete({"-p", ""});
    const QStringList names = presets::ListedPresetNames();
    ASSERT_EQ(replies.size(), names.size());
    // What the shell makes of each reply is the name itself.
    for (qsizetype i = 0; i < names.size(); ++i) {
        QProcess bash;
        bash.start("bash", {"--norc", "--noprofile", "-c", "eval \"set -- $1\"; printf %s \"$*\"",
                            "bash", replies[i]});
        ASSERT_TRUE(bash.waitForFinished(30000));
        EXPECT_EQ(bash.readAllStandardOutput().toStdString(), names[i].toStdString());
    }
}

}  // namespace
