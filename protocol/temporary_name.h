#pragma once

#include <string>
#include <string_view>

// The names the converter tool gives the hidden files FFmpeg writes into:
// ".<stem>.quorvane-<unique><extension>" beside the destination, the unique
// part drawn at random. The program checks an announced file against them
// before it removes it.
namespace protocol {

// Long enough that no name a user gives a file matches by chance.
inline constexpr std::size_t kTemporaryUniqueLength = 16;
inline constexpr std::string_view kTemporaryUniqueAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct TemporaryNameParts {
    std::string prefix;  // ".<stem>.quorvane-"
    std::string extension;
};

// The parts for a destination's file name; the stem is shortened so that the
// whole name stays within the file system's limit.
TemporaryNameParts TemporaryNamePartsFor(std::string_view destinationName);

// Whether name is a temporary name for destinationName.
bool IsTemporaryNameFor(std::string_view name, std::string_view destinationName);

// Whether name has the form of a temporary name, for whichever destination.
bool HasTemporaryNaming(std::string_view name);

}  // namespace protocol
