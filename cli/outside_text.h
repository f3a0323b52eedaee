#pragma once

#include <QString>
#include <optional>
#include <string_view>

// Text that comes from outside the program (file names, the converter's
// messages) on its way to a terminal, where a control byte could move the
// cursor, change colours or retitle the window.
namespace cli {

// Control characters other than tab shown as \xNN (C1 controls as \u00NN).
QString EscapedText(const QString& text);

// The argument as text; none when its bytes are not valid UTF-8, since any
// other reading would name a different file.
std::optional<QString> DecodeArgument(std::string_view bytes);

// The bytes as text, each one that is not part of valid UTF-8 shown as \xNN
// ("caf\xe9.avi"), control characters escaped as by EscapedText.
QString EscapedBytes(std::string_view bytes);

}  // namespace cli
