/*
 * Turns a job's settings into the converter's command, once as a single text and once as an
 * argument list. Both take their options from ForEachOption, so the choice and order of options
 * stay the same in the two forms. CommandLineText gets its options ready-made: the caller has to
 * build them with OptionString from the same settings.
 */
#include "engine/command_line.h"

namespace engine {

namespace {

// Calls visit(literal, value) for every option of the job in its fixed order;
// value is null for the flags ("-y" among them).
template <typename Visit>
void ForEachOption(const JobSettings& settings, bool overWrite, Visit visit) {
    if (overWrite) {
        visit("-y", nullptr);
    }
    for (const JobField<QString>& field : kJobFields<QString>) {
        if (field.Option == nullptr) {
            continue;  // the two files have places of their own
        }
        // A null TextField means the entry is a flag, so its FlagField must be set. An empty text
        // drops the option along with its value.
        if (field.TextField != nullptr) {
            if (const QString& value = settings.*field.TextField; !value.isEmpty()) {
                visit(field.Option, &value);
            }
        } else if (settings.*field.FlagField) {
            visit(field.Option, nullptr);
        }
    }
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool HoldsBlank(const QString& text) {
    return text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\t'));
}

}  // namespace

QString OptionString(const JobSettings& settings, bool overWrite) {
    QString options;
    ForEachOption(settings, overWrite, [&](const char* literal, const QString* value) {
        options += QLatin1String(literal) + QLatin1Char(' ');
        if (value != nullptr) {
            options += *value + QLatin1Char(' ');
        }
    });
    return options;
}

QString CommandLineText(const QString& toolPath, const JobSettings& settings,
                        const QString& options) {
    const QString tool = HoldsBlank(toolPath) ? Quoted(toolPath) : toolPath;
    // Nothing is put between options and destination, as each option ends with its own blank.
    // Without options the blank after the source parts the two paths: tool -i "a" "b".
    return tool + QStringLiteral(" -i ") + Quoted(settings.SourceFile) + QLatin1Char(' ') +
           options + Quoted(settings.DestFile);
}

QStringList ArgumentVector(const QString& toolPath, const JobSettings& settings, bool overWrite) {
    QStringList arguments{toolPath, QStringLiteral("-i"), settings.SourceFile};
    ForEachOption(settings, overWrite, [&](const char* literal, const QString* value) {
        arguments << QLatin1String(literal);
        if (value != nullptr) {
            arguments << *value;
        }
    });
    arguments << settings.DestFile;
    return arguments;
}

}  // namespace engine
