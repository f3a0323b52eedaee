#pragma once

#include <QString>
#include <QStringList>

namespace cli {

inline constexpr int kMostSuggestions = 4;

// The candidates closest to a name that is not one of them, letter case
// ignored: one that differs in case only first, then those a few typing
// slips away or holding the name as a part, nearest first, at most
// kMostSuggestions.
QStringList ClosestNames(const QString& name, const QStringList& candidates);

// The line for a preset name outside the catalogue: the window's "Error: NAME
// is not defined.", the closest presets the command line accepts and where to
// see them all.
QString UnknownPresetText(const QString& name);

}  // namespace cli
