/*
 * Checks that text passed through PlainToolTip() reads the same on screen as it was given, whether
 * or not Qt would take it for markup.
 */
#include "window/plain_tooltip.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include "tests/support/qstring_printer.h"

namespace {

// What a tooltip shows: Qt renders it as rich text when it may be markup.
QString Shown(const QString& toolTip) {
    // Makes the same choice as QToolTip: text that does not look like markup is shown as it is.
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(PlainToolTip, ShowsFileNamesAsTheyAreEvenWhenTheyLookLikeMarkup) {
    const QString cases[] = {
        "/home/ann/clip.mp3",
        "/home/ann/<b>bold</b>.mp3",
        "/tmp/<img src=\"/etc/passwd\">.wav\nDuration 0:03",
        "<a href=\"https://example.org\">x</a> & <i>y</i>.ogg",
        "two  spaces\nand a second line",
    };
    for (const QString& text : cases) {
        // Compares what is displayed, not the returned string, so the escaping used is left open.
        EXPECT_EQ(Shown(window::PlainToolTip(text)), text);
    }
}

TEST(PlainToolTip, LeavesTextThatCannotBeMarkupAlone) {
    EXPECT_EQ(window::PlainToolTip("Converting 42% \u00b7 1:02:03 left"),
              QString("Converting 42% \u00b7 1:02:03 left"));
    EXPECT_TRUE(window::PlainToolTip(QString()).isEmpty());
}

}  // namespace
