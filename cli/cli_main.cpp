#include "cli/cli_main.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "cli/cli_options.h"
#include "cli/conversion_batch.h"
#include "cli/interrupt_watcher.h"
#include "cli/progress_report.h"
#include "engine/avc.h"
#include "presets/preset_catalogue.h"

namespace cli {
namespace {

int UsageError(std::ostream& err, const QString& message) {
    err << "quorvane-cli: " << message.toStdString() << "\n"
        << "Try 'quorvane-cli --help'." << std::endl;
    return kExitUsage;
}

int Convert(const CliOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    const QString outputDirectory =
        options.outputDirectory.isEmpty() ? QDir::currentPath() : options.outputDirectory;
    if (!QFileInfo(outputDirectory).isDir()) {
        return UsageError(err, QStringLiteral("the output directory ") + outputDirectory +
                                   QStringLiteral(" does not exist"));
    }
    // The custom format takes its settings from the window's option panels.
    if (options.preset == QLatin1String(presets::kCustomFormat)) {
        return UsageError(err, QStringLiteral("\"Custom Format\" is available in the window only"));
    }
    QTimer timer;
    engine::AVC engine(timer);
    ProgressReport progress(err, errIsTerminal);
    ConversionBatch batch(engine, out, err, progress);
    InterruptWatcher interrupts;
    QObject::connect(&interrupts, &InterruptWatcher::Interrupted, &batch,
                     &ConversionBatch::Interrupt);
    return batch.Run(options.preset, outputDirectory, options.inputs);
}

}  // namespace

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    const ParsedArguments parsed = ParseArguments(arguments);
    if (!parsed.error.isEmpty()) {
        return UsageError(err, parsed.error);
    }
    switch (parsed.options.action) {
        case CliOptions::Action::Help:
            out << HelpText().toStdString() << std::flush;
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
    return Convert(parsed.options, out, err, errIsTerminal);
}

}  // namespace cli
