/*
 * Checks and escapes outside text one UTF-8 sequence at a time. SequenceLength is the shared
 * judge: at the first 0 it returns, DecodeArgument gives up the whole argument, while EscapedBytes
 * shows that single byte in hex and goes on. Well-formed sequences pass through EscapedText, which
 * replaces the control characters.
 */
#include "cli/outside_text.h"

namespace cli {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `position` (no overlong
// forms, no surrogates, nothing above U+10FFFF); 0 when there is none.
std::size_t SequenceLength(std::string_view bytes, std::size_t position) {
    // Past the end this reads as 0, which is no continuation byte, so a sequence cut short is
    // refused without a separate length check.
    const auto at = [&](std::size_t offset) {
        return position + offset < bytes.size()
                   ? static_cast<unsigned char>(bytes[position + offset])
                   : 0;
    };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // Only the second byte has a range that depends on the lead: after 0xE0 it starts at 0xA0 to
    // bar overlong forms, after 0xED it ends at 0x9F to bar surrogates.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at(1) < low || at(1) > high) {
        return 0;
    }
    for (std::size_t offset = 2; offset < length; ++offset) {
        if (!IsContinuation(at(offset))) {
            return 0;
        }
    }
    return length;
}

bool IsControl(char16_t unit) {
    return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F);
}

QString Escape(const char* format, unsigned value) {
    return QString::asprintf(format, value);
}

}  // namespace

QString EscapedText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (!IsControl(unit)) {
            escaped += character;
        } else {
            escaped += Escape(unit < 0x80 ? "\\x%02x" : "\\u%04x", unit);
        }
    }
    return escaped;
}

std::optional<QString> DecodeArgument(std::string_view bytes) {
    for (std::size_t position = 0; position < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, position);
        if (length == 0) {
            return std::nullopt;
        }
        position += length;
    }
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString EscapedBytes(std::string_view bytes) {
    QString shown;
    for (std::size_t position = 0; position < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, position);
        if (length == 0) {
            shown += Escape("\\x%02x", static_cast<unsigned char>(bytes[position]));
            // Only one byte is passed over, so the next is judged afresh: in "caf\xe9.avi" the dot
            // after 0xE9 stays readable.
            ++position;
            continue;
        }
        shown += EscapedText(QString::fromUtf8(bytes.data() + position, qsizetype(length)));
        position += length;
    }
    return shown;
}

}  // namespace cli
