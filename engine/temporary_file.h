#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Before FFmpeg starts, the tool names its hidden temporary output on its
// standard output: "quorvane-temporary <path>", every byte outside 0x21..0x7E
// and '%' written as %XX.
inline constexpr std::string_view kTemporaryAnnouncementPrefix = "quorvane-temporary ";

// The decoded path of an announcement line (without its line end); empty
// for any other line or a broken encoding.
std::optional<std::string> ParseTemporaryAnnouncement(std::string_view line);

// Removes an announced file the tool could not remove itself, but only what
// it can have been: a regular file (not a link) whose name starts with "."
// in destination's folder. True when it removed the file.
bool RemoveLeftTemporary(const std::string& path, const std::string& destination);

}  // namespace engine
