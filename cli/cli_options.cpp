/*
 * Reads the decoded arguments into options, one role per argument read, and at most one error
 * text. A single pass goes from left to right and stops at the first error; each argument is tried
 * as an input, then as a plain flag, then as an option with a value. An option whose value is the
 * next word moves the loop's index past it. Only when the whole list has been read are the action
 * chosen and the combinations checked. Errors are returned as text and nothing is printed here.
 * The usage, help and version texts are built here as well.
 */
#include "cli/cli_options.h"

namespace cli {
namespace {

// An option that takes a value, with its short and long names ("-p", "--preset").
struct ValueOption {
    QLatin1StringView shortName;
    QLatin1StringView longName;
};

constexpr ValueOption kPresetOption{QLatin1StringView("-p"), QLatin1StringView("--preset")};
constexpr ValueOption kOutputOption{QLatin1StringView("-o"), QLatin1StringView("--output-dir")};
constexpr ValueOption kJobsOption{QLatin1StringView("-j"), QLatin1StringView("--jobs")};

// Takes the value of the option in any of its forms: "-p NAME", "-pNAME",
// "--preset NAME" or "--preset=NAME"; false when the argument is not that
// option.
bool TakeValue(const ValueOption& option, const QStringList& arguments, qsizetype& index,
               QString& value, QString& error) {
    const QString& argument = arguments[index];
    QString given;
    if (argument == option.shortName || argument == option.longName) {
        given = argument;
        // Still answers true: the option was recognised, and false would let the caller go on to
        // report it as unknown.
        if (index + 1 >= arguments.size()) {
            error = given + QStringLiteral(" needs a value");
            return true;
        }
        // Moves the caller's index too, so its loop does not read the value again as an argument.
        // Whatever comes next is taken, even with a hyphen in front: "-p -x" gives the value "-x".
        value = arguments[++index];
    } else if (argument.startsWith(option.longName + u'=')) {
        given = option.longName;
        // The added 1 skips the equals sign: for "--jobs=4" the name has 6 characters, and the
        // text from position 7 on is "4".
        value = argument.mid(option.longName.size() + 1);
    } else if (argument.startsWith(option.shortName) && !argument.startsWith(u"--")) {
        // The bare short name was matched above, so at least one character follows it here: "-j4"
        // gives "4".
        given = option.shortName;
        value = argument.mid(option.shortName.size());
    } else {
        return false;
    }
    // Reached by "--preset=" and by an empty word after "-p". Refusing empty values lets an empty
    // field mean "not given yet".
    if (value.isEmpty()) {
        error = given + QStringLiteral(" needs a value");
    }
    return true;
}

// Tells a repeated option by its field being filled already. An error that is set before the call
// is kept, so a missing value is not reported as a repetition.
void SetOnce(const ValueOption& option, const QString& value, QString& field, QString& error) {
    if (!field.isEmpty() && error.isEmpty()) {
        error = option.longName + QStringLiteral(" is given more than once");
    }
    field = value;
}

void SetJobs(const QString& value, CliOptions& options, QString& error) {
    // 0 can stand for "not given yet" because an accepted value is at least 1.
    if (options.jobs != 0) {
        error = QStringLiteral("--jobs is given more than once");
        return;
    }
    // Digits only: toInt alone would take " 4" or "+4".
    bool digits = !value.isEmpty() && value.size() <= 3;
    // One wrong character spoils the whole value. The comparison also refuses digits of other
    // scripts, and the limit of three characters keeps the number far from overflowing: "007" is
    // read as 7, while "0064" is refused.
    for (const QChar character : value) {
        digits = digits && character >= u'0' && character <= u'9';
    }
    // Text that is not a number becomes 0 and so fails the range test below: "4x" and "65" end in
    // the same message.
    const int jobs = digits ? value.toInt() : 0;
    if (jobs < 1 || jobs > kMaxJobs) {
        // The user's text is put in last, so that a "%1" inside it is not taken for a place to
        // fill.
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
    bool version = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size() && parsed.error.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        ArgumentRole role = ArgumentRole::Option;
        // A lone hyphen counts as an input, and so does an empty argument, since it does not begin
        // with a hyphen.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u'-') {
            role = ArgumentRole::Input;
            options.inputs.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (argument == QLatin1String("--list-presets")) {
            listPresets = true;
        } else if (argument == QLatin1String("--no-clobber") || argument == QLatin1String("-n")) {
            // Unlike the options with a value, a flag may be repeated without an error.
            options.noClobber = true;
        } else if (argument == QLatin1String("--keep-both")) {
            options.keepBoth = true;
        } else if (TakeValue(kPresetOption, arguments, i, value, parsed.error)) {
            role = ArgumentRole::Preset;
            // Called even when the value was missing; the error that is already set survives.
            SetOnce(kPresetOption, value, options.preset, parsed.error);
        } else if (TakeValue(kOutputOption, arguments, i, value, parsed.error)) {
            role = ArgumentRole::OutputDirectory;
            SetOnce(kOutputOption, value, options.outputDirectory, parsed.error);
        } else if (TakeValue(kJobsOption, arguments, i, value, parsed.error)) {
            role = ArgumentRole::Jobs;
            // This test is needed because SetJobs writes its error over an earlier one: without
            // it, "-j" at the end would be reported as a bad number.
            if (parsed.error.isEmpty()) {
                SetJobs(value, options, parsed.error);
            }
        } else {
            // Short flags cannot be joined, so "-hn" ends here, as does a flag given a value, such
            // as "--help=1".
            parsed.error = QStringLiteral("unknown option ") + argument;
        }
        // "-p NAME" gives both words the role; the option's own bytes are plain.
        parsed.roles.resize(std::size_t(i) + 1, role);
    }
    // The checks below judge the arguments as a whole, so they need a list that was read to its
    // end.
    if (!parsed.error.isEmpty()) {
        return parsed;
    }
    // Help wins over the version, and the version over the list, in whatever order they were
    // given. Help and version skip the checks below, so they need neither a preset nor an input.
    if (help) {
        options.action = CliOptions::Action::Help;
    } else if (version) {
        options.action = CliOptions::Action::Version;
    } else if (listPresets) {
        options.action = CliOptions::Action::ListPresets;
        if (!options.preset.isEmpty() || !options.inputs.isEmpty()) {
            parsed.error = QStringLiteral("--list-presets takes no other arguments");
        }
    } else if (options.noClobber && options.keepBoth) {
        parsed.error = QStringLiteral("--no-clobber and --keep-both cannot be given together");
    } else if (options.preset.isEmpty()) {
        // Comes before the test for inputs, so a call with nothing but "-n" is told about the
        // preset first.
        parsed.error = QStringLiteral("--preset NAME is required");
    } else if (options.inputs.isEmpty()) {
        parsed.error = QStringLiteral("no input file given");
    }
    return parsed;
}

// Ends with a line break, since both the help text and the hint of a bare run are appended
// straight to it.
QString UsageText() {
    return QStringLiteral(
        "Usage: quorvane-cli -p NAME [-o DIR] [-j N] [-n | --keep-both] [--] INPUT...\n"
        "       quorvane-cli --list-presets\n"
        "       quorvane-cli --help | --version\n");
}

// The limits, defaults and exit statuses are written out here by hand: a change to kMaxJobs, for
// one, must be repeated in the "1 to 64" below.
QString HelpText() {
    return UsageText() +
           QStringLiteral(
               "\n"
               "Converts each INPUT with the named preset, as the Quorvane window does, up to N\n"
               "at a time.\n"
               "The output file is named after the input: its name without its extension\n"
               "(\"clip.webm\" gives \"clip\"), then the preset's extension. An existing file of\n"
               "that name is replaced, unless -n or --keep-both is given.\n"
               "\n"
               "Options:\n"
               "  -p, --preset NAME     the preset, exactly as --list-presets prints it (quote\n"
               "                        it: the names hold blanks); \"WMA\" is accepted as well\n"
               "  -o, --output-dir DIR  where the output files go (default: the current\n"
               "                        directory)\n"
               "  -j, --jobs N          how many files convert at once, 1 to 64 (default: half\n"
               "                        the online processors, at least 1)\n"
               "  -n, --no-clobber      skip an input whose output file exists already\n"
               "      --keep-both       keep an existing output file and name the new one\n"
               "                        after it with the next free number: \"clip (1).mp3\"\n"
               "      --list-presets    print the preset names, one a line, and exit\n"
               "  -h, --help            print this text and exit\n"
               "      --version         print the program's version and exit\n"
               "  --                    end of options: what follows are input files\n"
               "The options that take a value also take it as -pNAME or --preset=NAME.\n"
               "\n"
               "Before anything starts, an input that cannot be read is refused, with -n an\n"
               "input whose output file exists is skipped, and an input whose result would\n"
               "overwrite an input or an earlier result of the same call is refused; the\n"
               "others still convert.\n"
               "\n"
               "For each input the destination is printed when it starts, then the outcome and\n"
               "the time taken, with the name really written where --keep-both chose another.\n"
               "Every error line begins with \"quorvane-cli: \". On a terminal,\n"
               "standard error shows a line per running file (percentage, elapsed time, time\n"
               "left, speed) and a summary, redrawn in place; otherwise, when one file\n"
               "converts at a time, a line at each tenth of the way and at least every half\n"
               "minute.\n"
               "\n"
               "Ctrl-C stops every running conversion (partial output is removed) and skips\n"
               "the waiting inputs. The conversions also stop when this program is killed.\n"
               "\n"
               "Exit status:\n"
               "  0    every conversion succeeded (inputs skipped by -n included)\n"
               "  1    a conversion failed (the converter's last message is printed) or an\n"
               "       input was refused\n"
               "  2    a usage error, an unknown preset or a file name that is not UTF-8\n"
               "  130  interrupted by Ctrl-C (128 plus the signal's number for other stops)\n"
               "  141  standard output was closed by its reader (| head): the conversions\n"
               "       stop as on Ctrl-C\n"
               "\n"
               "The converter tool \"avformat.dll\" must lie beside this program; it drives\n"
               "FFmpeg (Debian packages \"ffmpeg\" and \"libavcodec-extra\").\n");
}

// The version macro must expand to a string literal, because it is joined to its neighbours when
// the program is compiled.
QString VersionText() {
    return QStringLiteral("quorvane-cli " QUORVANE_VERSION "\n");
}

}  // namespace cli
