/*
 * Checks the custom format's extension at three points with one pattern: while it is typed, in the
 * list's items, and when a conversion is about to start.
 */
#include "window/extension_rule.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "presets/preset_catalogue.h"
#include "window/encoder_availability.h"

namespace window {
namespace {

// Has no anchors of its own: the validator matches the whole text anyway, and IsAcceptedExtension
// adds them. ".mp3" fits; "mp3", ".tar.gz" and ".matroska" (eight letters) do not.
QRegularExpression ExtensionPattern() {
    return QRegularExpression(QStringLiteral("\\.[A-Za-z0-9]{1,5}"));
}

}  // namespace

bool IsAcceptedExtension(const QString& text) {
    static const QRegularExpression whole(
        QRegularExpression::anchoredPattern(ExtensionPattern().pattern()));
    return whole.match(text).hasMatch();
}

void ApplyExtensionRule(QComboBox& extensionList) {
    // The list owns the validator. Half-typed text such as "." is let through as the start of an
    // extension, which is why ExtensionRefusal checks again.
    extensionList.setValidator(new QRegularExpressionValidator(ExtensionPattern(), &extensionList));
    QHash<QString, QString> unfit;
    for (int row = 0; row < extensionList.count(); ++row) {
        const QString item = extensionList.itemText(row);
        if (!IsAcceptedExtension(item)) {
            unfit.insert(item, QStringLiteral("Not an extension the custom format can write: "
                                              "a dot and one to five letters or digits"));
        }
    }
    GreyItems(extensionList, unfit);
}

// Other presets pass whatever the extension says, since it is tested for the custom format alone.
std::optional<QString> ExtensionRefusal(const QString& presetName, const QString& extension) {
    if (presetName != QLatin1String(presets::kCustomFormat) || IsAcceptedExtension(extension)) {
        return std::nullopt;
    }
    return QStringLiteral(
               "Extension \"%1\" not accepted: use a dot and one to five letters or "
               "digits, such as \".avi\".")
        .arg(extension);
}

}  // namespace window
