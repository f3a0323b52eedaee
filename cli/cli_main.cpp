#include "cli/cli_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/cli_options.h"
#include "cli/interrupt_watcher.h"
#include "cli/outside_text.h"
#include "presets/preset_catalogue.h"
#include "queue/conversion_queue.h"

namespace cli {
namespace {

int UsageError(std::ostream& err, const QString& message) {
    err << "quorvane-cli: " << message.toStdString() << "\n"
        << "Try 'quorvane-cli --help'." << std::endl;
    return kExitUsage;
}

// Refuses the first argument that is not UTF-8 by its bytes: read as text it
// would name another file, or none.
std::optional<QStringList> DecodeArguments(const std::vector<std::string>& arguments,
                                           std::ostream& err) {
    QStringList decoded;
    for (const std::string& argument : arguments) {
        const std::optional<QString> text = DecodeArgument(argument);
        if (!text) {
            err << "quorvane-cli: the name " << EscapedBytes(argument).toStdString()
                << " is not valid UTF-8; rename the file to convert it" << std::endl;
            return std::nullopt;
        }
        decoded << *text;
    }
    return decoded;
}

int Convert(const CliOptions& options, std::ostream& out, std::ostream& err,
            const ProgressStream& progressStream) {
    const QString outputDirectory =
        options.outputDirectory.isEmpty() ? QDir::currentPath() : options.outputDirectory;
    const QFileInfo outputInfo(outputDirectory);
    if (!outputInfo.isDir()) {
        const QString problem =
            outputInfo.exists() ? QStringLiteral(" is a file") : QStringLiteral(" does not exist");
        return UsageError(
            err, QStringLiteral("the output directory ") + EscapedText(outputDirectory) + problem);
    }
    // The custom format takes its settings from the window's option panels.
    if (options.preset == QLatin1String(presets::kCustomFormat)) {
        return UsageError(err, QStringLiteral("\"Custom Format\" is available in the window only"));
    }
    ConversionBatch batch(QCoreApplication::applicationDirPath(), out, err, progressStream);
    InterruptWatcher interrupts;
    QObject::connect(&interrupts, &InterruptWatcher::Interrupted, &batch,
                     &ConversionBatch::Interrupt);
    const int parallelRuns = options.jobs > 0 ? options.jobs : queue::DefaultParallelRuns();
    return batch.Run(
        {options.preset, outputDirectory, options.inputs, parallelRuns, options.noClobber});
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const ProgressStream& progressStream) {
    // Run bare, it says how to run it, on the stream a script does not parse.
    if (arguments.empty()) {
        err << UsageText().toStdString() << "Try 'quorvane-cli --help'." << std::endl;
        return kExitUsage;
    }
    const std::optional<QStringList> decoded = DecodeArguments(arguments, err);
    if (!decoded) {
        return kExitUsage;
    }
    const ParsedArguments parsed = ParseArguments(*decoded);
    if (!parsed.error.isEmpty()) {
        return UsageError(err, EscapedText(parsed.error));
    }
    switch (parsed.options.action) {
        case CliOptions::Action::Help:
            out << HelpText().toStdString() << std::flush;
            return kExitSucceeded;
        case CliOptions::Action::Version:
            out << VersionText().toStdString() << std::flush;
            return kExitSucceeded;
        case CliOptions::Action::ListPresets:
            for (const QString& name : presets::ListedPresetNames()) {
                out << name.toStdString() << '\n';
            }
            out << std::flush;
            return kExitSucceeded;
        case CliOptions::Action::Convert:
            break;
    }
    return Convert(parsed.options, out, err, progressStream);
}

}  // namespace cli
