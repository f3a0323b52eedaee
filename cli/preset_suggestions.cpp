#include "cli/preset_suggestions.h"

#include <algorithm>
#include <vector>

#include "cli/outside_text.h"
#include "presets/preset_catalogue.h"

namespace cli {
namespace {

// Insertions, deletions and substitutions that turn one text into the other.
qsizetype EditDistance(const QString& from, const QString& to) {
    std::vector<qsizetype> previous(std::size_t(to.size() + 1));
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= to.size(); ++j) {
        previous[std::size_t(j)] = j;
    }
    for (qsizetype i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= to.size(); ++j) {
            const qsizetype substitution =
                previous[std::size_t(j - 1)] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[std::size_t(j)] = std::min(
                {substitution, previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1});
        }
        std::swap(previous, current);
    }
    return previous.back();
}

// A part shorter than this ("a", "mp") would match most of the names.
constexpr qsizetype kShortestPart = 3;

struct Suggestion {
    qsizetype distance;
    qsizetype order;
};

}  // namespace

QStringList ClosestNames(const QString& name, const QStringList& candidates) {
    const QString folded = name.toCaseFolded();
    // A third of the name may be mistyped, and two letters of any name.
    const qsizetype tolerance = std::max<qsizetype>(2, folded.size() / 3);
    std::vector<Suggestion> found;
    for (qsizetype order = 0; order < candidates.size(); ++order) {
        const QString candidate = candidates[order].toCaseFolded();
        const qsizetype distance = EditDistance(folded, candidate);
        const bool part = folded.size() >= kShortestPart && candidate.contains(folded);
        if (distance <= tolerance || part) {
            found.push_back({distance, order});
        }
    }
    // Equal distances keep the candidates' own order.
    std::stable_sort(found.begin(), found.end(), [](const Suggestion& a, const Suggestion& b) {
        return a.distance < b.distance;
    });
    QStringList closest;
    for (const Suggestion& suggestion : found) {
        if (closest.size() == kMostSuggestions) {
            break;
        }
        closest << candidates[suggestion.order];
    }
    return closest;
}

QString UnknownPresetText(const QString& name) {
    // The names the command line converts with: the listed ones and "WMA".
    QStringList accepted;
    for (const presets::Preset& preset : presets::PresetCatalogue()) {
        if (!preset.Custom) {
            accepted << QString::fromLatin1(preset.Name);
        }
    }
    QString text =
        QStringLiteral("Error: ") + EscapedText(name) + QStringLiteral(" is not defined.");
    const QStringList closest = ClosestNames(name, accepted);
    if (!closest.isEmpty()) {
        text += QStringLiteral(" Did you mean \"") + closest.join(QStringLiteral("\", \"")) +
                QStringLiteral("\"?");
    }
    return text + QStringLiteral(" See 'quorvane-cli --list-presets'.");
}

}  // namespace cli
