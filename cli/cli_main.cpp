/*
 * Turns the raw argument bytes into one action and an exit status. The bytes are first decoded as
 * UTF-8, then parsed into options, and the chosen action either prints a text or goes on to a
 * conversion. Each step can end the call with the usage status, so a conversion starts only after
 * the arguments, the output folder and the preset's kind have passed their checks. The conversion
 * itself runs in a batch object, which is wired to the interrupt watcher before it starts.
 */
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

// Returns the status as well as writing the message, so that a caller can report and leave in one
// statement.
int UsageError(std::ostream& err, const QString& message) {
    err << "quorvane-cli: " << message.toStdString() << "\n"
        << "Try 'quorvane-cli --help'." << std::endl;
    return kExitUsage;
}

// What is wrong with an argument whose bytes are not UTF-8, by what it is:
// read as text it would name another file, preset or folder, or none.
QString NotUtf8Text(const std::string& argument, ArgumentRole role) {
    const QString bytes = EscapedBytes(argument);
    // The value alone, out of "--preset=NAME" or "-pNAME".
    std::string_view value = argument;
    // Cuts through the first equals sign, so "--preset=NAME" loses nine characters; the short form
    // loses two. A value given as an argument of its own, such as "NAME", stays whole.
    if (value.starts_with("--") && value.find('=') != std::string_view::npos) {
        value.remove_prefix(value.find('=') + 1);
    } else if (value.size() > 2 && value.starts_with('-') && value[1] != '-') {
        value.remove_prefix(2);
    }
    const QString valueBytes = EscapedBytes(value);
    switch (role) {
        case ArgumentRole::Preset:
            return QStringLiteral("the preset name ") + valueBytes +
                   QStringLiteral(" is not valid UTF-8; every preset name is (see --list-presets)");
        case ArgumentRole::OutputDirectory:
            return QStringLiteral("the output directory ") + valueBytes +
                   QStringLiteral(" is not valid UTF-8; rename the folder to convert into it");
        case ArgumentRole::Input:
            // Uses the whole argument, not the cut value: after "--" a file may really be called
            // "--a=b".
            return QStringLiteral("the name ") + bytes +
                   QStringLiteral(" is not valid UTF-8; rename the file to convert it");
        case ArgumentRole::Option:
        case ArgumentRole::Jobs:
            break;
    }
    return QStringLiteral("the argument ") + bytes + QStringLiteral(" is not valid UTF-8");
}

// Refuses the first argument that is not UTF-8 by its bytes. Such an
// argument is read with replacement characters only to learn its role.
std::optional<QStringList> DecodeArguments(const std::vector<std::string>& arguments,
                                           std::ostream& err) {
    QStringList decoded;
    // Holds the index of the first bad argument; later ones do not replace it.
    std::optional<std::size_t> invalid;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const std::optional<QString> text = DecodeArgument(argument);
        if (!text && !invalid) {
            invalid = index;
        }
        // A bad argument still gets an entry, so the indexes in the decoded list, and so in the
        // roles, match those of the raw arguments.
        decoded << text.value_or(QString::fromUtf8(argument.data(), qsizetype(argument.size())));
    }
    if (!invalid) {
        return decoded;
    }
    const std::vector<ArgumentRole> roles = ParseArguments(decoded).roles;
    // Parsing stops at its first error, so the roles may end before the bad argument. With an
    // unknown option at index 0 and bad bytes at index 2 there is one role, and the general
    // wording is used.
    const ArgumentRole role = *invalid < roles.size() ? roles[*invalid] : ArgumentRole::Option;
    err << "quorvane-cli: " << NotUtf8Text(arguments[*invalid], role).toStdString() << std::endl;
    return std::nullopt;
}

int Convert(const CliOptions& options, std::ostream& out, std::ostream& err,
            const ProgressStream& progressStream) {
    const QString outputDirectory =
        options.outputDirectory.isEmpty() ? QDir::currentPath() : options.outputDirectory;
    const QFileInfo outputInfo(outputDirectory);
    // A link to a folder passes, since the check follows links; a link to nowhere is reported as
    // not existing.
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
    // Declared before the watcher, so it is destroyed after it and outlives the object whose
    // signals it receives.
    ConversionBatch batch(QCoreApplication::applicationDirPath(), out, err, progressStream);
    InterruptWatcher interrupts;
    // Connected before Run, which handles events while it is still checking the inputs: a stop
    // request must reach the batch then too.
    QObject::connect(&interrupts, &InterruptWatcher::Interrupted, &batch,
                     &ConversionBatch::Interrupt);
    QObject::connect(&interrupts, &InterruptWatcher::Suspended, &batch, &ConversionBatch::Suspend);
    QObject::connect(&interrupts, &InterruptWatcher::Continued, &batch, &ConversionBatch::Continue);
    const int parallelRuns = options.jobs > 0 ? options.jobs : queue::DefaultParallelRuns();
    // The parser refuses both flags together, so the order of these tests does not decide
    // anything. With neither flag an existing file is replaced.
    const engine::ExistingDestination existing =
        options.noClobber  ? engine::ExistingDestination::Keep
        : options.keepBoth ? engine::ExistingDestination::KeepBoth
                           : engine::ExistingDestination::Replace;
    // Returns once the batch is over, with the exit status it worked out.
    return batch.Run({options.preset, outputDirectory, options.inputs, parallelRuns, existing});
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
    // The error has already been written by the decoding step, so only the status is left to give.
    if (!decoded) {
        return kExitUsage;
    }
    const ParsedArguments parsed = ParseArguments(*decoded);
    // Tested before the action, so "--help --bogus" is a usage error and prints no help.
    if (!parsed.error.isEmpty()) {
        // The error may quote an argument as the user typed it, so it is escaped before it reaches
        // the terminal.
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
