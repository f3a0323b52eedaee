/*
 * Checks where the button puts things: the gradient offset of each row, the focus rectangle, the
 * outline of each style and the caption's place. Apart from the gradient, which is a plain
 * function, the values are read from the fixture's 90 by 25 button after a setter or a resize. One
 * button goes through all the styles of a test in turn, so these tests also require each change of
 * style to renew the layout and the mask.
 */
#include <gtest/gtest.h>

#include "button_fixture.h"
#include "controls/button/button_rules.h"

namespace {

using ButtonGeometry = ButtonFixture;

// The offset runs evenly from zero to minus the first argument, which is reached at the row given
// by the second. With 25 and 25 each row is therefore one step darker than the last.
TEST(ButtonGradient, RowOffsets) {
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(buttonrules::GradientOffset(25, 25, row), -row) << row;
    }
    // q = 0.5: -0.5 rounds to 0 and -1.5 to -2, halves to even.
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 1), 0);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 2), -1);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 3), -2);
    EXPECT_EQ(buttonrules::GradientOffset(25, 50, 5), -2);
    // 58 / 25 * 12 is 27.84, which rounds to 28.
    EXPECT_EQ(buttonrules::GradientOffset(58, 25, 12), -28);
    EXPECT_EQ(buttonrules::GradientOffset(58, 25, 25), -58);
}

TEST_F(ButtonGeometry, FocusRectangleInsetPerStyle) {
    struct Case {
        int style;
        // Edges and not a size: for the 90 by 25 button, 86 is 90 - 4 and 21 is 25 - 4.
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

// The rectangles of a QRegion do not overlap, so the sum of their areas is the exact number of
// pixels.
int PixelCount(const QRegion& region) {
    int count = 0;
    for (const QRect& rect : region) {
        count += rect.width() * rect.height();
    }
    return count;
}

// The shape as its cut-out pixel count and its top-left corner; the other
// corners follow by mirroring (the etched style cuts two opposite corners only).
TEST_F(ButtonGeometry, ShapePerStyle) {
    const int w = kWidth;
    const int h = kHeight;
    struct Case {
        int style;
        int cutPixels;
        bool mirrored;
        std::vector<QPoint> cut;
        std::vector<QPoint> kept;
    };
    // A count of 4 is one pixel at each corner, and 12 is three at each corner. The cut and kept
    // points pin down which pixels these are, since the count alone would accept any others.
    const Case cases[] = {
        {1, 4, true, {{0, 0}}, {{1, 0}, {0, 1}, {45, 12}}},
        {14, 4, true, {{0, 0}}, {{1, 0}, {0, 1}}},
        {5, 2, false, {{w - 1, 0}, {0, h - 1}}, {{0, 0}, {w - 1, h - 1}}},
        {3, 12, true, {{0, 0}, {1, 0}, {0, 1}}, {{2, 0}, {1, 1}, {0, 2}}},
        {4, 12, true, {{0, 0}, {1, 0}, {0, 1}}, {{2, 0}, {1, 1}, {0, 2}}},
        {2, 0, true, {}, {{0, 0}}},
        {0, 0, true, {}, {{0, 0}}},
        {15, 0, true, {}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        button_->setButtonType(c.style);
        const QRegion shape = button_->Shape();
        EXPECT_EQ(w * h - PixelCount(shape), c.cutPixels) << c.style;
        for (const QPoint& p : c.cut) {
            EXPECT_FALSE(shape.contains(p)) << c.style << " " << p.x() << "," << p.y();
        }
        for (const QPoint& p : c.kept) {
            EXPECT_TRUE(shape.contains(p)) << c.style << " " << p.x() << "," << p.y();
        }
        // Style 5 is left out because it cuts the top-right corner and keeps the top-left one. The
        // checks inside are assertions, so a wrong shape stops at its first pixel and does not
        // report hundreds.
        if (c.mirrored) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool in = shape.contains(QPoint(x, y));
                    ASSERT_EQ(shape.contains(QPoint(w - 1 - x, y)), in) << c.style;
                    ASSERT_EQ(shape.contains(QPoint(x, h - 1 - y)), in) << c.style;
                }
            }
        }
        // The widget's mask has to be the same region, since Qt uses it to limit both what is
        // visible and where the mouse hits.
        EXPECT_EQ(button_->mask(), shape) << c.style;
    }
    // The oval: the inscribed ellipse touches the middle of each side, not the corners.
    button_->setButtonType(Button::TypeOval);
    const QRegion oval = button_->Shape();
    for (const QPoint& p : {QPoint(0, 0), QPoint(5, 0), QPoint(w - 1, h - 1), QPoint(0, 3)}) {
        EXPECT_FALSE(oval.contains(p)) << p.x() << "," << p.y();
    }
    for (const QPoint& p : {QPoint(45, 0), QPoint(0, 12), QPoint(45, 12), QPoint(89, 12)}) {
        EXPECT_TRUE(oval.contains(p)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(button_->mask(), oval);
}

TEST_F(ButtonGeometry, CaptionIsCentred) {
    const platform::Rect caption = button_->CaptionRect();
    // Guards the centring checks below, which an empty rectangle in the middle would also pass.
    EXPECT_GT(caption.Width(), 20);
    // The two side margins may differ by one pixel, because an odd remainder cannot be split
    // evenly.
    EXPECT_LE(std::abs((caption.left - 1) - (kWidth - caption.right)), 1);
    EXPECT_LE(std::abs(caption.top - (kHeight - caption.bottom)), 1);
    const platform::Rect down = button_->CaptionDownRect();
    EXPECT_EQ(down, (platform::Rect{caption.left + 1, caption.top + 1, caption.right + 1,
                                    caption.bottom + 1}));
}

TEST_F(ButtonGeometry, LongCaptionWrapsInsideTheButton) {
    // Measured while the short caption is still set, as the yardstick for the wrapped one.
    const int oneLine = button_->CaptionRect().Height();
    button_->setCaption("Convert the selected file now");
    const platform::Rect caption = button_->CaptionRect();
    EXPECT_LE(caption.Width(), kWidth - 3);
    EXPECT_GE(caption.Height(), 2 * oneLine);
}

TEST_F(ButtonGeometry, ResizeLaysOutAndRepaints) {
    // The button is visible, so Qt delivers the resize event before this call returns and the new
    // layout can be read at once.
    button_->resize(120, 40);
    EXPECT_EQ(button_->SurfaceImage().size(), QSize(120, 40));
    EXPECT_EQ(button_->FocusRect(), (platform::Rect{4, 4, 116, 36}));
    const platform::Rect caption = button_->CaptionRect();
    EXPECT_LE(std::abs((caption.left - 1) - (120 - caption.right)), 1);
    EXPECT_FALSE(button_->Shape().contains(QPoint(119, 0)));
}

}  // namespace
