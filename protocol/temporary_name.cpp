/*
 * Splits a destination's name into the fixed parts around a random middle, and checks names
 * against that pattern. The strict check builds the parts for one known destination and compares
 * them, so it follows the same shortening as the creation of the name. The loose check knows no
 * destination and looks only at the leading dot, the marker, the unique part and the form of the
 * extension.
 */
#include "protocol/temporary_name.h"

#include <climits>

namespace protocol {
namespace {

constexpr std::string_view kMarker = ".quorvane-";

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsUniquePart(std::string_view text) {
    return text.size() == kTemporaryUniqueLength &&
           text.find_first_not_of(kTemporaryUniqueAlphabet) == std::string_view::npos;
}

}  // namespace

TemporaryNameParts TemporaryNamePartsFor(std::string_view destinationName) {
    // A dot at the very start counts as the extension's too: ".mp3" has an empty stem and gives
    // the prefix "..quorvane-".
    const std::size_t dot = destinationName.find_last_of('.');
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : destinationName.substr(dot);
    std::string stem(destinationName.substr(0, destinationName.size() - extension.size()));
    // For ".mp3" this is 1 + 10 + 16 + 4 = 31, so the stem may keep NAME_MAX - 31 bytes.
    const std::size_t fixedLength = 1 + kMarker.size() + kTemporaryUniqueLength + extension.size();
    if (fixedLength < NAME_MAX && stem.size() > NAME_MAX - fixedLength) {
        std::size_t cut = NAME_MAX - fixedLength;
        while (cut > 0 && IsUtf8Continuation(stem[cut])) {
            --cut;
        }
        stem.resize(cut);
    }
    return {"." + stem + std::string(kMarker), std::string(extension)};
}

bool IsTemporaryNameFor(std::string_view name, std::string_view destinationName) {
    const TemporaryNameParts parts = TemporaryNamePartsFor(destinationName);
    // The exact size comes first: it keeps prefix, unique part and extension from overlapping in a
    // short name, and keeps the substr in range.
    return name.size() == parts.prefix.size() + kTemporaryUniqueLength + parts.extension.size() &&
           name.starts_with(parts.prefix) && name.ends_with(parts.extension) &&
           IsUniquePart(name.substr(parts.prefix.size(), kTemporaryUniqueLength));
}

bool HasTemporaryNaming(std::string_view name) {
    // The last marker counts, because the stem may contain the same text. A marker at 0 is
    // refused, since a temporary name has its own dot in front of the stem.
    const std::size_t marker = name.rfind(kMarker);
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos || marker == 0) {
        return false;
    }
    const std::string_view rest = name.substr(marker + kMarker.size());
    if (rest.size() < kTemporaryUniqueLength ||
        !IsUniquePart(rest.substr(0, kTemporaryUniqueLength))) {
        return false;
    }
    const std::string_view extension = rest.substr(kTemporaryUniqueLength);
    // At most one dot, at the front, because the extension was cut at the destination's last dot.
    return extension.empty() ||
           (extension.front() == '.' && extension.find('.', 1) == std::string_view::npos);
}

}  // namespace protocol
