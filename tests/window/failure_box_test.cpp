// The box that shows why a conversion failed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "window/failure_box.h"

namespace {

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
    EXPECT_TRUE(QFontInfo(box.Lines()->font()).fixedPitch());
    EXPECT_EQ(box.CloseButton()->text().remove('&'), "Close");
}

TEST(FailureBox, TheUserCanSelectAndCopyButNotEditTheLines) {
    window::FailureBox box(nullptr, QStringLiteral("Conversion Failed"), QString(), kLastLines);
    box.show();
    QPlainTextEdit* lines = box.Lines();
    QTest::keyClicks(lines, QStringLiteral("typed"));
    QTest::keyClick(lines, Qt::Key_Delete);
    QTest::keyClick(lines, Qt::Key_Backspace);
    EXPECT_EQ(lines->toPlainText(), kLastLines.join('\n'));

    QApplication::clipboard()->clear();
    QTest::keyClick(lines, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(lines, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), kLastLines.join('\n'));
}

TEST(FailureBox, TheDesktopBoxIsModalAndReturnsOnClose) {
    bool wasModal = false;
    QString shownLines;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<window::FailureBox*>(widget); box && box->isVisible()) {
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
