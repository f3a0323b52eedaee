/*
 * Builds the numbered variant of a file name and, in reverse, finds which number a given name
 * carries. The reverse direction only extracts a plausible number and then builds the name again
 * to compare, so the rules for extensions and shortening live in one place.
 */
#include "protocol/numbered_name.h"

#include <climits>
#include <string>

namespace protocol {
namespace {

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t ExtensionStart(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string NumberedName(std::string_view name, int number) {
    const std::size_t extensionStart = ExtensionStart(name);
    std::string stem(name.substr(0, extensionStart));
    const std::string_view extension = name.substr(extensionStart);
    const std::string mark = " (" + std::to_string(number) + ")";
    const std::size_t fixedLength = mark.size() + extension.size();
    // The first test keeps the unsigned subtraction from wrapping. For "clip.mp3" and 1, mark and
    // extension take 4 bytes each, leaving NAME_MAX - 8 for the stem.
    if (fixedLength < NAME_MAX && stem.size() > NAME_MAX - fixedLength) {
        std::size_t cut = NAME_MAX - fixedLength;
        // stem[cut] is the first byte to go; while it continues a sequence, the cut moves back to
        // that sequence's lead byte, which is dropped too.
        while (cut > 0 && IsUtf8Continuation(stem[cut])) {
            --cut;
        }
        stem.resize(cut);
    }
    return stem + mark + std::string(extension);
}

std::optional<int> NameNumber(std::string_view candidate, std::string_view name) {
    if (candidate == name) {
        return 0;
    }
    const std::string_view extension = name.substr(ExtensionStart(name));
    if (!candidate.ends_with(extension)) {
        return std::nullopt;
    }
    const std::string_view rest = candidate.substr(0, candidate.size() - extension.size());
    const std::size_t open = rest.rfind(" (");
    if (open == std::string_view::npos || !rest.ends_with(')')) {
        return std::nullopt;
    }
    // The closing bracket lies behind " (", so the length cannot go below zero. "clip (12)" has
    // size 9 and open 4, which gives substr(6, 2), "12".
    const std::string_view digits = rest.substr(open + 2, rest.size() - open - 3);
    // Nine digits always fit an int, so std::stoi cannot throw; refusing a leading zero rules out
    // "(0)" and "(01)".
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int number = std::stoi(std::string(digits));
    if (number > kMaxNameNumber || NumberedName(name, number) != candidate) {
        return std::nullopt;
    }
    return number;
}

}  // namespace protocol
