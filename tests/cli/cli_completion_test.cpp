// The bash completion against the program built beside this test: sourced
// in a bare shell and called as bash calls it when Tab is pressed, and typed
// into an interactive shell on a pseudo-terminal, where the line editor puts
// the replies into the line.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <chrono>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "presets/preset_catalogue.h"

namespace {

// Arguments: the script, the index of the word being completed, the words.
// The word goes to the function as bash gives it: without its opening quote,
// and empty while the cursor stands just after an "=".
constexpr char kCompleteScript[] = R"(
source "$1" || exit 1
COMP_CWORD=$2
shift 2
COMP_WORDS=("$@")
cur=${COMP_WORDS[COMP_CWORD]}
[[ $cur == "=" ]] && cur=""
_quorvane_cli "${COMP_WORDS[0]}" "${cur#[\"\']}" "${COMP_WORDS[COMP_CWORD - 1]}"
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
        {{"-p", "MP3"}, {"MP3\\ Sound\\ \\(MP3\\)", "MP3\\ \\(best\\,\\ V0\\)"}},
        {{"--preset", "iPOD\\ Video"},
         {"iPOD\\ Video\\ \\(320x240\\)\\ MPEG4", "iPOD\\ Video2\\ \\(640x480\\)\\ MPEG4"}},
        {{"-p", "Sony\\ PSP\\ \\(N"}, {"Sony\\ PSP\\ \\(Normal\\)"}},
        // Inside an opened quote they go in as they are; the line editor closes it.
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
        {{"-p", "WMA", "--ke"}, {"--keep-both"}},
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

// The shell's prompt, told apart from anything echoed or printed.
constexpr char kPrompt[] = "<ready> ";

// Types each line into an interactive bash, a Tab before its end, and returns
// for each the arguments that the completed line gave the command: a
// function that stands in for the program, asking it for the preset names.
std::vector<QStringList> TypeIntoShell(const QStringList& lines) {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PS1", kPrompt);
    environment.insert("TERM", "dumb");
    environment.insert("INPUTRC", "/dev/null");
    environment.insert("HISTFILE", "/dev/null");
    bash.setProcessEnvironment(environment);
    bash.setChildProcessModifier([slave] {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            ::dup2(slave, stream);
        }
    });
    bash.start("bash", {"--norc", "--noprofile", "-i"});
    ::close(slave);
    std::string received;
    // Reads until the prompt has been shown `count` times in all.
    const auto awaitPrompts = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t seen = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            seen = 0;
            for (auto at = received.find(kPrompt); at != std::string::npos;
                 at = received.find(kPrompt, at + 1)) {
                ++seen;
            }
            if (seen >= count) {
                return true;
            }
            pollfd ready{master, POLLIN, 0};
            char buffer[4096];
            if (::poll(&ready, 1, 100) > 0) {
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                received.append(buffer, std::size_t(got));
            }
        }
        return false;
    };
    const auto type = [&](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        EXPECT_EQ(::write(master, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    };
    std::size_t prompts = 1;
    bool ready = awaitPrompts(prompts);
    type(QString("source '%1'; quorvane-cli() { if [[ $1 == --list-presets ]]; then '%2' "
                 "--list-presets; else printf 'ARG[%s]\\n' \"$@\"; fi; }\n")
             .arg(COMPLETION_SCRIPT, QUORVANE_CLI));
    ready = ready && awaitPrompts(++prompts);
    const std::size_t firstAnswer = received.size();
    for (const QString& line : lines) {
        type(line + "\t\n");
        ready = ready && awaitPrompts(++prompts);
    }
    EXPECT_TRUE(ready) << received;
    type("exit\n");
    if (!bash.waitForFinished(5000)) {
        bash.kill();
        bash.waitForFinished();
    }
    ::close(master);
    // What followed each typed line, up to the next prompt.
    std::vector<QStringList> answers;
    const QString after = QString::fromStdString(received.substr(firstAnswer));
    const QStringList segments = after.split(kPrompt);
    const QRegularExpression argument("^ARG\\[(.*)\\]\r?$", QRegularExpression::MultilineOption);
    for (qsizetype i = 0; i < lines.size() && i < segments.size(); ++i) {
        QStringList arguments;
        for (const auto& match : argument.globalMatch(segments[i])) {
            arguments << match.captured(1);
        }
        answers.push_back(arguments);
    }
    return answers;
}

TEST(InteractiveCompletionTest, TheCompletedLineGivesTheProgramTheWholeName) {
    const struct {
        QString typed;
        QStringList arguments;
    } cases[] = {
        {"quorvane-cli -p MP3\\ S", {"-p", "MP3 Sound (MP3)"}},
        {"quorvane-cli -p Sony\\ PSP\\ \\(N", {"-p", "Sony PSP (Normal)"}},
        {"quorvane-cli -p \"Zune MPEG-4 A", {"-p", "Zune MPEG-4 AVC"}},
        {"quorvane-cli --preset 'iPOD N", {"--preset", "iPOD Nano (MP3)"}},
        {"quorvane-cli --preset=Quick", {"--preset=QuickTime MOV"}},
        {"quorvane-cli --preset=\"WMV(WindowsMedia-B", {"--preset=WMV(WindowsMedia-Best Quality)"}},
        {"quorvane-cli --no-c", {"--no-clobber"}},
    };
    QStringList typed;
    for (const auto& c : cases) {
        typed << c.typed;
    }
    const std::vector<QStringList> answers = TypeIntoShell(typed);
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(cases[i].typed.toStdString());
        EXPECT_EQ(answers[i].join(" | ").toStdString(),
                  cases[i].arguments.join(" | ").toStdString());
    }
}

}  // namespace
