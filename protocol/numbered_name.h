#pragma once

#include <optional>
#include <string>
#include <string_view>

// The names a new file gets beside an existing one it must not replace
// ("Keep both"): "clip (1).mp3", "clip (2).mp3" and so on. The tool tries them
// in turn at the final move; the program accepts the name the tool reports
// only when it is one of them.
namespace protocol {

inline constexpr int kMaxNameNumber = 9999;

// `name` with " (number)" before its extension, the text from its last dot
// unless that dot starts the name ("notes" gives "notes (1)", ".mp3" gives
// ".mp3 (1)"). A number already in the name stays: "clip (3).mp3" gives
// "clip (3) (1).mp3". The stem is shortened, never within a UTF-8 sequence,
// so that the name stays within the file system's limit.
std::string NumberedName(std::string_view name, int number);

// 0 when `candidate` is `name` itself, n when it is NumberedName(name, n) for
// 1 <= n <= kMaxNameNumber, otherwise empty.
std::optional<int> NameNumber(std::string_view candidate, std::string_view name);

}  // namespace protocol
