#pragma once

#include <QString>
#include <QStringList>

#include "engine/job_settings.h"

namespace engine {

// The converter's options: "-y" when overwriting, "-keep_both" when asked,
// then every setting that is set in its fixed order, each option followed by
// one blank.
QString OptionString(const JobSettings& settings, bool overWrite);

// The command line text: tool path (quoted when it holds a blank), " -i ",
// the quoted source, one blank, the option string, the quoted destination.
QString CommandLineText(const QString& toolPath, const JobSettings& settings,
                        const QString& options);

// The argument vector the converter is started with: the options of the
// command line text, but every path and every setting's value is one
// argument, whatever characters it holds.
QStringList ArgumentVector(const QString& toolPath, const JobSettings& settings, bool overWrite);

}  // namespace engine
