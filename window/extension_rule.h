#pragma once

#include <QString>
#include <optional>

class QComboBox;

// The custom format's output extension (Combo9): a dot and one to five
// letters or digits, so that what is typed there is a file extension and
// never a path or a second name.
namespace window {

bool IsAcceptedExtension(const QString& text);

// Typing that cannot lead to such an extension is refused; the list's items
// that do not fit are greyed. Text set from the stored options is kept as it
// is, so that nothing stored is lost unseen.
void ApplyExtensionRule(QComboBox& extensionList);

// For "Convert": the status line's text when the custom format is chosen with
// an extension that does not fit; none otherwise.
std::optional<QString> ExtensionRefusal(const QString& presetName, const QString& extension);

}  // namespace window
