#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace cli {

struct CliOptions {
    enum class Action { Convert, ListPresets, Help, Version };

    Action action = Action::Convert;
    QString preset;
    QString outputDirectory;  // empty: the current directory
    QStringList inputs;
    // How many files convert at once; 0 leaves it to the queue's default.
    int jobs = 0;
    // An input whose destination exists already is skipped, not converted.
    bool noClobber = false;
    // The existing destination stays and the result gets the next free
    // name beside it ("clip (1).mp3").
    bool keepBoth = false;
};

inline constexpr int kMaxJobs = 64;

// What an argument was read as, so that a fault in its bytes is told by what
// it is: a file name, a preset name, a folder.
enum class ArgumentRole { Option, Preset, OutputDirectory, Jobs, Input };

struct ParsedArguments {
    CliOptions options;
    QString error;  // a usage error when not empty
    // One per argument read before the error, if any.
    std::vector<ArgumentRole> roles;
};

// Reads the arguments that follow the program name. "--" ends the options, so
// an input may begin with a hyphen.
ParsedArguments ParseArguments(const QStringList& arguments);

// The synopsis, shown alone when the program is run without arguments.
QString UsageText();
QString HelpText();
// "quorvane-cli" and the version it was built as.
QString VersionText();

}  // namespace cli
