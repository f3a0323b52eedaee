#pragma once

#include <QString>
#include <QStringList>

namespace cli {

struct CliOptions {
    enum class Action { Convert, ListPresets, Help };

    Action action = Action::Convert;
    QString preset;
    QString outputDirectory;  // empty: the current directory
    QStringList inputs;
    // How many files convert at once; 0 leaves it to the queue's default.
    int jobs = 0;
};

inline constexpr int kMaxJobs = 64;

struct ParsedArguments {
    CliOptions options;
    QString error;  // a usage error when not empty
};

// Reads the arguments that follow the program name. "--" ends the options, so
// an input may begin with a hyphen.
ParsedArguments ParseArguments(const QStringList& arguments);

QString HelpText();

}  // namespace cli
