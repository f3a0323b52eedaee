// The box that shows why a conversion failed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "window/failure_box.h"

namespace {

// The first line contains what looks like markup and the second starts with spaces. Both must
// reach the user as written, which a widget that read the text as HTML would not manage.
const QStringList kLastLines{
    QStringLiteral("Input #0, wav, from '/music/a <b>b</b>.wav':"),
    QStringLiteral("  Duration: 00:00:10.00, bitrate: 1411 kb/s"),
    QStringLiteral("/music/out/a.mp3: Permission denied"),
};

TEST(FailureBox, ShowsTheTextAndTheLinesInAMonospaceArea) {
    window::FailureBox box(nullptr, QStringLiteral("Conversion Failed: Permission denied"),
                           QStringLiteral("Quorvane"), kLastLines);
    EXPECT_EQ(box.windowTitle(), "Quorvane");
    EXPECT_EQ(box.Message()->text(), "Conversion Failed: Permission denied");
    EXPECT_EQ(box.Lines()->toPlainText(), kLastLines.join('\n'));
    // Measured as drawn: fontconfig does not call every face of one width
    // monospaced (Debian's "Noto Sans Mono" is not, to Qt).
    const QFontMetricsF drawn(box.Lines()->font(), box.Lines()->viewport());
    // In a proportional face four "i" are narrower than four "M"; equal widths mean that the font
    // in use has one width. The family name is printed on failure because it depends on the
    // machine.
    EXPECT_EQ(drawn.horizontalAdvance(QStringLiteral("iiii")),
              drawn.horizontalAdvance(QStringLiteral("MMMM")))
        << QFontInfo(box.Lines()->font()).family().toStdString();
    // The ampersand only marks the shortcut key, and it may sit anywhere in the label.
    EXPECT_EQ(box.CloseButton()->text().remove('&'), "Close");
}

TEST(FailureBox, TheUserCanSelectAndCopyButNotEditTheLines) {
    window::FailureBox box(nullptr, QStringLiteral("Conversion Failed"), QString(), kLastLines);
    box.show();
    QPlainTextEdit* lines = box.Lines();
    // Typing, Delete and Backspace are separate ways to change the text, and each must leave it
    // alone.
    QTest::keyClicks(lines, QStringLiteral("typed"));
    QTest::keyClick(lines, Qt::Key_Delete);
    QTest::keyClick(lines, Qt::Key_Backspace);
    EXPECT_EQ(lines->toPlainText(), kLastLines.join('\n'));

    // Emptied first, so that text copied earlier cannot make the last check pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(lines, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lines, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kLastLines.join('\n'));
}

// FFmpeg's banner, with its long configuration line, the errors, and more
// lines than the box shows after them.
QStringList BannerThenError() {
    // The configuration line is over a thousand characters long (60 times 17, plus its first
    // word), so a box that scrolled sideways to the error or the cursor would be noticed.
    QStringList lines{
        QStringLiteral("ffmpeg version 5.1.6 Copyright (c) 2000-2024 the FFmpeg "
                       "developers"),
        QStringLiteral("configuration:") + QStringLiteral(" --enable-feature").repeated(60)};
    // Two lines before these and twenty here put "moov atom not found" at index 22, far enough
    // down that the box has to scroll to it.
    for (int i = 0; i < 20; ++i) {
        lines << QStringLiteral("  libav%1    59. 27.100 / 59. 27.100").arg(i);
    }
    lines << QStringLiteral("moov atom not found")
          << QStringLiteral("file:/v/clip.mp4: Invalid data found when processing input");
    // A text area does not scroll past its last line. Without these lines below the error it could
    // not be brought to the top, and the test could not tell scrolling to it from scrolling to the
    // end.
    for (int i = 0; i < 20; ++i) {
        lines << QStringLiteral("  Stream #0:%1: Audio: pcm_s16le, 44100 Hz").arg(i);
    }
    return lines;
}

TEST(FailureBox, OpensWithThePlainReasonAboveTheLinesAtTheFirstError) {
    const QStringList lines = BannerThenError();
    window::FailureBox box(nullptr,
                           QStringLiteral("Conversion Failed: file:/v/clip.mp4: Invalid data "
                                          "found when processing input"),
                           QStringLiteral("Quorvane"), lines);
    box.show();
    // Geometry and scroll positions are settled by showing the box, so the checks below wait for
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(box.Hint()->isVisible());
    EXPECT_TRUE(box.Hint()->text().startsWith("The input file is incomplete"));
    EXPECT_LT(box.Message()->geometry().bottom(), box.Hint()->geometry().top());
    EXPECT_LT(box.Hint()->geometry().bottom(), box.Lines()->geometry().top());

    QPlainTextEdit* shown = box.Lines();
    EXPECT_EQ(shown->horizontalScrollBar()->value(), 0);
    const int firstError = int(lines.indexOf(QStringLiteral("moov atom not found")));
    EXPECT_EQ(shown->cursorForPosition(QPoint(1, 1)).blockNumber(), firstError);
    EXPECT_EQ(shown->textCursor().blockNumber(), firstError);
    EXPECT_EQ(shown->toPlainText(), lines.join('\n'));
}

TEST(FailureBox, AnUnknownReasonShowsNoHintAndTheLinesFromTheirTop) {
    // Neither line reports an error, so there is nothing to explain and no line to open at.
    window::FailureBox box(nullptr, QStringLiteral("Conversion Failed"), QString(),
                           {QStringLiteral("Input #0, wav, from 'a.wav':"),
                            QStringLiteral("  Duration: 00:00:10.00")});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_FALSE(box.Hint()->isVisible());
    EXPECT_EQ(box.Lines()->verticalScrollBar()->value(), 0);
}

TEST(FailureBox, TheDesktopBoxIsModalAndReturnsOnClose) {
    bool wasModal = false;
    QString shownLines;
    // Has to be set up before ShowFailure, which does not return until the box is closed. The
    // timer fires in the event loop that the box runs and presses Close from there.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<window::FailureBox*>(widget); box && box->isVisible()) {
                // Read while the box is up and checked after the call, when the box is no longer
                // there to ask.
                wasModal = QApplication::activeModalWidget() == box;
                shownLines = box->Lines()->toPlainText();
                QTest::mouseClick(box->CloseButton(), Qt::LeftButton);
            }
        }
    });
    window::DesktopFailureBoxes boxes;
    boxes.ShowFailure(nullptr, QStringLiteral("Conversion Failed: 2 of 5"),
                      QStringLiteral("Quorvane"), kLastLines);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(shownLines, kLastLines.join('\n'));
}

}  // namespace
