/*
 * Tells whether two requests would do the same work, comparing paths by spelling alone. The index
 * looks up a key made of input, preset and folder, then lets SameConversion settle the matches.
 */
#include "queue/same_conversion.h"

#include <QDir>
#include <QFileInfo>

#include "presets/preset_catalogue.h"

namespace queue {
namespace {

// One spelling for "/a/b/", "/a/b" and "/a//b".
QString Spelling(const QString& path) {
    // A relative path is taken from the current directory. Symbolic links are not followed, so two
    // links to one file stay different.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Equal for requests SameConversion may find the same; it leaves the custom
// controls to SameConversion.
QString Key(const engine::ConversionRequest& request) {
    // A null character cannot occur in a path, so it keeps the parts from running together.
    return Spelling(request.input) + QChar(0) + request.preset + QChar(0) +
           Spelling(request.outputDirectory);
}

}  // namespace

bool SameConversion(const engine::ConversionRequest& first,
                    const engine::ConversionRequest& second) {
    if (first.preset != second.preset || Spelling(first.input) != Spelling(second.input) ||
        Spelling(first.outputDirectory) != Spelling(second.outputDirectory)) {
        return false;
    }
    return first.preset != QLatin1String(presets::kCustomFormat) ||
           first.customControls == second.customControls;
}

bool ConversionIndex::Insert(const engine::ConversionRequest& request) {
    const QString key = Key(request);
    // Entries with equal keys are adjacent in a QMultiHash. Only custom format requests can share
    // one.
    for (auto kept = kept_.constFind(key); kept != kept_.constEnd() && kept.key() == key; ++kept) {
        if (SameConversion(*kept, request)) {
            return false;
        }
    }
    kept_.insert(key, request);
    return true;
}

}  // namespace queue
