// The five web links.
#include <QTest>

#include "window/web_links.h"
#include "window_fixture.h"

namespace {

using window::WebLink;

struct LinkCase {
    WebLink link;
    const char* caption;  // null: the site's host name
    const char* suffix;
};

class LinkTest : public WindowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, AClickOpensItsAddress) {
    Start();
    const QString base = window::WebSiteBase();
    window::LinkLabel* label = Controls().Link(GetParam().link);
    const QString caption =
        GetParam().caption ? QString(GetParam().caption) : window::WebSiteName(base);
    EXPECT_EQ(label->text(), caption);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(desktop_.OpenedLinks, QStringList{base + GetParam().suffix});
    EXPECT_EQ(Form().State(), window::WindowState::Ready);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LinkTest,
    ::testing::Values(LinkCase{WebLink::Label19, nullptr, ""},
                      LinkCase{WebLink::Label20, "Check for updates",
                               "checkupdates.php?name=QRN&ver=1.2"},
                      LinkCase{WebLink::Label21, "Help", "?q=node/8"},
                      LinkCase{WebLink::Label22, "Download free software! Click here", ""},
                      LinkCase{WebLink::Label23, "Register", "?q=user/register"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) {
        // The rows above must stay in label order: index 2 gives 19 + 2, Label21.
        return "Label" + std::to_string(19 + int(info.index));
    });

// Without a browser the window says so instead of nothing happening.
TEST_F(WindowTest, ALinkThatCannotOpenSaysSoInTheStatusLine) {
    desktop_.LinksOpen = false;
    Start();
    QTest::mouseClick(Controls().Label21, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Controls().Label9->text(),
              "No web browser could open " + window::WebSiteBase() + "?q=node/8");
    EXPECT_EQ(Form().State(), window::WindowState::Ready);
}

TEST(WebLinks, AFileThatCannotOpenIsNamedByItsPath) {
    // A file URL is shown as a local path with its escapes decoded, %20 as a space; a web address
    // is quoted in full, as in the test above.
    EXPECT_EQ(window::UnopenedLinkText("file:///music/out/a%20b.mp3"),
              "No program could open /music/out/a b.mp3");
}

TEST(WebLinks, TheSiteNameIsTheHostOfTheBase) {
    EXPECT_EQ(window::WebSiteName("https://vantrel.test/"), "vantrel.test");
    EXPECT_EQ(window::LinkAddress("https://example.org/q/", WebLink::Label21),
              "https://example.org/q/?q=node/8");
    // Suffixes are appended to the base with nothing in between, so the base has to end in the
    // slash.
    EXPECT_TRUE(window::WebSiteBase().endsWith('/'));
}

TEST_F(WindowTest, LinksShowAPointingHand) {
    Start();
    for (const WebLink link : {WebLink::Label19, WebLink::Label20, WebLink::Label21,
                               WebLink::Label22, WebLink::Label23}) {
        const QCursor cursor = Controls().Link(link)->cursor();
        // A cursor made from a picture reports BitmapCursor, not PointingHandCursor, so the pixmap
        // is checked as well.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_FALSE(cursor.pixmap().isNull());
    }
}

TEST_F(WindowTest, TheProgressBarCoversTheDownloadLinkWhileItShows) {
    Start();
    const QPoint onLink = Controls().Label22->geometry().center();
    // childAt() gives the topmost visible child, so this first shows that the link can be hit
    // before the bar is put over it.
    EXPECT_EQ(Form().childAt(onLink), Controls().Label22);
    Controls().pb1->show();
    EXPECT_EQ(Form().childAt(onLink), Controls().pb1);
}

}  // namespace
