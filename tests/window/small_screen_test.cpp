// The window on a screen lower than the window with its queue: ctest runs
// these cases a second time on a 1280 x 800 screen at twice the scale, where
// the screen has 400 points of height for the window's 546 (see
// CMakeLists.txt); on the usual test screen they hold as well.
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

#include "window/queue_panel.h"
#include "window_fixture.h"

namespace {

class SmallScreen : public WindowTest {};

TEST_F(SmallScreen, TheWindowWithAQueueFitsAndItsListScrolls) {
    Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    QStringList inputs;
    for (int i = 0; i < 40; ++i) {
        inputs << MakeInputFile(QStringLiteral("%1.wav").arg(i));
    }
    desktop_.FileChoices << inputs;
    Press(Controls().Command2);
    QTreeWidget& rows = *Form().QueuePanel1()->Rows();
    ASSERT_TRUE(rows.isVisible());

    const QRect room = Form().screen()->availableGeometry();
    EXPECT_LE(Form().frameGeometry().height(), room.height());
    // Every row can be reached: the window scrolls to the list, which scrolls
    // to its last row.
    auto* scrolled = Form().findChild<QScrollArea*>();
    ASSERT_NE(scrolled, nullptr);
    scrolled->ensureWidgetVisible(&rows, 0, 0);
    const QRect list(rows.mapTo(&Form(), QPoint(0, 0)), rows.size());
    EXPECT_TRUE(Form().rect().contains(list))
        << list.top() << ".." << list.bottom() << " in " << Form().height();
    rows.scrollToItem(rows.topLevelItem(39));
    EXPECT_TRUE(rows.viewport()->rect().intersects(rows.visualItemRect(rows.topLevelItem(39))));
    // Back at the top, the first step is where it was designed to be.
    scrolled->verticalScrollBar()->setValue(0);
    EXPECT_EQ(Controls().Command2->mapTo(&Form(), QPoint(0, 0)),
              Controls().Command2->mapTo(Controls().Frame3->parentWidget(), QPoint(0, 0)));
}

}  // namespace
