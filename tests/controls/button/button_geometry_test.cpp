#include <gtest/gtest.h>

#include "button_fixture.h"
#include "controls/button/button_rules.h"

namespace {

using ButtonGeometry = ButtonFixture;

TEST(ButtonGradient, RowOffsets) {
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(buttonrules::GradientOffset(25, 25, row), -row) << row;
    }
    // q = 0.5: -0.5 rounds to 0 and -1.5 to -2, halves to even.
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 1), 0);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 2), -1);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 3), -2);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 5), -2);
    EXPECT_EQ(buttonrules::GradientOffset(58, 25, 12), -28);
    EXPECT_EQ(buttonrules::GradientOffset(58, 25, 25), -58);
}

TEST_F(ButtonGeometry, FocusRectangleInsetPerStyle) {
    struct Case {
        int style;
        platform::Rect expected;
    };
    const Case cases[] = {
        {1, {4, 4, 86, 21}},  {2, {4, 4, 86, 21}},  {6, {4, 4, 86, 21}},
        {7, {3, 3, 87, 22}},  {10, {3, 3, 87, 22}}, {13, {3, 3, 87, 22}},
        {14, {6, 6, 86, 21}}, {0, {4, 4, 86, 21}},  {15, {4, 4, 86, 21}},
    };
    for (const Case& c : cases) {
        button_->setButtonType(c.style);
        EXPECT_EQ(button_->FocusRect(), c.expected) << c.style;
    }
}

TEST_F(ButtonGeometry, ShapePerStyle) {
    const int w = kWidth;
    const int h = kHeight;
    struct Case {
        int style;
        std::vector<QPoint> cut;
        std::vector<QPoint> kept;
    };
    const std::vector<QPoint> corners = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    const Case cases[] = {
        {1, corners, {{1, 0}, {0, 1}, {45, 12}}},
        {14, corners, {{1, 0}, {w - 2, h - 1}}},
        {5, {{w - 1, 0}, {0, h - 1}}, {{0, 0}, {w - 1, h - 1}}},
        {3,
         {{0, 0},
          {1, 0},
          {0, 1},
          {w - 2, 0},
          {w - 1, 0},
          {w - 1, 1},
          {0, h - 1},
          {1, h - 1},
          {0, h - 2},
          {w - 2, h - 1},
          {w - 1, h - 1},
          {w - 1, h - 2}},
         {{2, 0}, {1, 1}, {0, 2}, {w - 2, h - 2}}},
        {4, {{1, 0}, {w - 1, h - 2}}, {{2, 0}, {1, 1}}},
        {13, {{0, 0}, {5, 0}, {w - 1, h - 1}, {0, 3}}, {{45, 0}, {0, 12}, {45, 12}, {89, 12}}},
        {2, {}, {{0, 0}, {w - 1, h - 1}}},
        {0, {}, {{0, 0}, {w - 1, 0}}},
        {15, {}, {{0, h - 1}, {w - 1, h - 1}}},
    };
    for (const Case& c : cases) {
        button_->setButtonType(c.style);
        const QRegion shape = button_->Shape();
        for (const QPoint& p : c.cut) {
            EXPECT_FALSE(shape.contains(p)) << c.style << " " << p.x() << "," << p.y();
        }
        for (const QPoint& p : c.kept) {
            EXPECT_TRUE(shape.contains(p)) << c.style << " " << p.x() << "," << p.y();
        }
        EXPECT_EQ(button_->mask(), shape) << c.style;
    }
}

TEST_F(ButtonGeometry, CaptionIsCentred) {
    const platform::Rect caption = button_->CaptionRect();
    EXPECT_GT(caption.Width(), 20);
    EXPECT_LE(std::abs((caption.left - 1) - (kWidth - caption.right)), 1);
    EXPECT_LE(std::abs(caption.top - (kHeight - caption.bottom)), 1);
    const platform::Rect down = button_->CaptionDownRect();
    EXPECT_EQ(down, (platform::Rect{caption.left + 1, caption.top + 1, caption.right + 1,
                                    caption.bottom + 1}));
}

TEST_F(ButtonGeometry, LongCaptionWrapsInsideTheButton) {
    const int oneLine = button_->CaptionRect().Height();
    button_->setCaption("Convert the selected file now");
    const platform::Rect caption = button_->CaptionRect();
    EXPECT_LE(caption.Width(), kWidth - 3);
    EXPECT_GE(caption.Height(), 2 * oneLine);
}

TEST_F(ButtonGeometry, ResizeLaysOutAndRepaints) {
    button_->resize(120, 40);
    EXPECT_EQ(button_->SurfaceImage().size(), QSize(120, 40));
    EXPECT_EQ(button_->FocusRect(), (platform::Rect{4, 4, 116, 36}));
    const platform::Rect caption = button_->CaptionRect();
    EXPECT_LE(std::abs((caption.left - 1) - (120 - caption.right)), 1);
    EXPECT_FALSE(button_->Shape().contains(QPoint(119, 0)));
}

}  // namespace
