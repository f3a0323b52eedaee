#include "cli/cli_options.h"

namespace cli {
namespace {

// Takes the value of an option given as "--name VALUE" or "--name=VALUE";
// false when the argument is not that option.
bool TakeValue(const QString& name, const QStringList& arguments, qsizetype& index, QString& value,
               QString& error) {
    const QString& argument = arguments[index];
    if (argument.startsWith(name + u'=')) {
        value = argument.mid(name.size() + 1);
    } else if (argument == name) {
        if (index + 1 >= arguments.size()) {
            error = name + QStringLiteral(" needs a value");
            return true;
        }
        value = arguments[++index];
    } else {
        return false;
    }
    if (value.isEmpty()) {
        error = name + QStringLiteral(" needs a value");
    }
    return true;
}

void SetOnce(const QString& name, const QString& value, QString& field, QString& error) {
    if (!field.isEmpty() && error.isEmpty()) {
        error = name + QStringLiteral(" is given more than once");
    }
    field = value;
}

// "--jobs N", "--jobs=N", "-j N" or "-jN"; false when the argument is none of these.
bool TakeJobs(const QStringList& arguments, qsizetype& index, QString& value, QString& error) {
    const QString& argument = arguments[index];
    if (argument.startsWith(QLatin1String("-j")) && argument.size() > 2) {
        value = argument.mid(2);
        return true;
    }
    if (argument == QLatin1String("-j")) {
        if (index + 1 >= arguments.size()) {
            error = QStringLiteral("-j needs a value");
            return true;
        }
        value = arguments[++index];
        return true;
    }
    return TakeValue(QStringLiteral("--jobs"), arguments, index, value, error);
}

void SetJobs(const QString& value, CliOptions& options, QString& error) {
    if (options.jobs != 0) {
        error = QStringLiteral("--jobs is given more than once");
        return;
    }
    // Digits only: toInt alone would take " 4" or "+4".
    bool digits = !value.isEmpty() && value.size() <= 3;
    for (const QChar character : value) {
        digits = digits && character >= u'0' && character <= u'9';
    }
    const int jobs = digits ? value.toInt() : 0;
    if (jobs < 1 || jobs > kMaxJobs) {
        error = QStringLiteral("--jobs takes a whole number from 1 to %1, not \"%2\"")
                    .arg(kMaxJobs)
                    .arg(value);
        return;
    }
    options.jobs = jobs;
}

}  // namespace

ParsedArguments ParseArguments(const QStringList& arguments) {
    ParsedArguments parsed;
    CliOptions& options = parsed.options;
    bool listPresets = false;
    bool help = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size() && parsed.error.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (optionsEnded || !argument.startsWith(u'-') || argument == u'-') {
            options.inputs.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--list-presets")) {
            listPresets = true;
        } else if (TakeValue(QStringLiteral("--preset"), arguments, i, value, parsed.error)) {
            SetOnce(QStringLiteral("--preset"), value, options.preset, parsed.error);
        } else if (TakeValue(QStringLiteral("--output-dir"), arguments, i, value, parsed.error)) {
            SetOnce(QStringLiteral("--output-dir"), value, options.outputDirectory, parsed.error);
        } else if (TakeJobs(arguments, i, value, parsed.error)) {
            if (parsed.error.isEmpty()) {
                SetJobs(value, options, parsed.error);
            }
        } else {
            parsed.error = QStringLiteral("unknown option ") + argument;
        }
    }
    if (!parsed.error.isEmpty()) {
        return parsed;
    }
    if (help) {
        options.action = CliOptions::Action::Help;
    } else if (listPresets) {
        options.action = CliOptions::Action::ListPresets;
        if (!options.preset.isEmpty() || !options.inputs.isEmpty()) {
            parsed.error = QStringLiteral("--list-presets takes no other arguments");
        }
    } else if (options.preset.isEmpty()) {
        parsed.error = QStringLiteral("--preset NAME is required");
    } else if (options.inputs.isEmpty()) {
        parsed.error = QStringLiteral("no input file given");
    }
    return parsed;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: quorvane-cli --preset NAME [--output-dir DIR] [--jobs N] INPUT...\n"
        "       quorvane-cli --list-presets\n"
        "       quorvane-cli --help\n"
        "\n"
        "Converts each INPUT with the named preset, as the Quorvane window does, up to N\n"
        "at a time.\n"
        "The output file is named after the input: its name without its extension\n"
        "(\"clip.webm\" gives \"clip\"), then the preset's extension. An existing file of\n"
        "that name is replaced.\n"
        "\n"
        "Options:\n"
        "  --preset NAME       the preset, exactly as --list-presets prints it (quote it:\n"
        "                      the names hold blanks); \"WMA\" is accepted as well\n"
        "  --output-dir DIR    where the output files go (default: the current directory)\n"
        "  -j, --jobs N        how many files convert at once, 1 to 64 (default: half\n"
        "                      the online processors, at least 1)\n"
        "  --list-presets      print the preset names, one a line, and exit\n"
        "  -h, --help          print this text and exit\n"
        "  --                  end of options: what follows are input files\n"
        "\n"
        "Before anything starts, an input whose result would overwrite an input or an\n"
        "earlier result of the same call is refused (the others still convert).\n"
        "\n"
        "For each input the destination is printed when it starts, then the outcome and\n"
        "the time taken. On a terminal, standard error shows a line per running file\n"
        "(percentage, elapsed time, time left, speed) and a summary, redrawn in place;\n"
        "otherwise, when one file converts at a time, a line at each tenth of the way\n"
        "and at least every half minute.\n"
        "\n"
        "Ctrl-C stops every running conversion (partial output is removed) and skips\n"
        "the waiting inputs. The conversions also stop when this program is killed.\n"
        "\n"
        "Exit status:\n"
        "  0    every conversion succeeded\n"
        "  1    a conversion failed (the converter's last message is printed) or an\n"
        "       input was refused\n"
        "  2    a usage error, an unknown preset or a file name that is not UTF-8\n"
        "  130  interrupted by Ctrl-C (128 plus the signal's number for other stops)\n"
        "\n"
        "The converter tool \"avformat.dll\" must lie beside this program; it drives\n"
        "FFmpeg (Debian packages \"ffmpeg\" and \"libavcodec-extra\").\n");
}

}  // namespace cli
