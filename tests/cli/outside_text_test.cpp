/*
 * Checks how text from outside is made fit to show and to use: control characters become visible
 * escapes, and argument bytes are either decoded as strict UTF-8 or, when malformed, shown byte by
 * byte.
 */
#include <gtest/gtest.h>

#include "cli/outside_text.h"

namespace {

TEST(EscapedTextTest, ControlCharactersOtherThanTabAreShownAsEscapes) {
    const struct {
        QString text;
        std::string shown;
    } cases[] = {
        {"clip.avi", "clip.avi"},
        {"a\tb", "a\tb"},
        {"\x1b]0;owned\x07name", "\\x1b]0;owned\\x07name"},
        {"line\nbreak\r", "line\\x0abreak\\x0d"},
        {"del\x7f", "del\\x7f"},
        {QString(QChar(0x9b)) + "2J", "\\u009b2J"},
        {QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::EscapedText(c.text).toStdString(), c.shown);
    }
}

TEST(DecodeArgumentTest, OnlyWellFormedUtf8IsText) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"clip.avi", true},
        {"", true},
        {"caf\xc3\xa9.avi", true},
        {"ab\xf0\x9f\x98\x80.ts", true},
        {"caf\xe9.avi", false},       // Latin-1
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xef\xbf\xbd.avi", true},   // U+FFFD itself is a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto decoded = cli::DecodeArgument(c.bytes);
        EXPECT_EQ(decoded.has_value(), c.valid);
        if (decoded) {
            // Encoding the text again must give the same bytes, so nothing was replaced on the
            // way.
            EXPECT_EQ(decoded->toStdString(), c.bytes);
        }
    }
}

TEST(EscapedBytesTest, BadBytesShownOneByOneTheRestAsText) {
    EXPECT_EQ(cli::EscapedBytes("caf\xe9.avi").toStdString(), "caf\\xe9.avi");
    // The first two bytes form one character and stay; 0xff can never occur in UTF-8, and ESC is
    // valid UTF-8 but a control character.
    EXPECT_EQ(cli::EscapedBytes("\xc3\xa9\xff\x1b").toStdString(), "\xc3\xa9\\xff\\x1b");
}

}  // namespace
