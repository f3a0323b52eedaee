// Characteristic pixels of the styles in each look, in the system scheme's
// classic colours: face 0xC8D0D4, shadow 0x808080, light 0xC8D0D4, highlight
// 0xFFFFFF, dark shadow 0x404040, text 0, selection 0x6A240A. The expected
// values are worked out by hand from the drawing steps.
#include <gtest/gtest.h>

#include <vector>

#include "button_fixture.h"

namespace {

// Colours have blue in the high byte and red in the low one: 0x733C00, the dark blue border of
// style 3, is blue 0x73, green 0x3C, red 0.
constexpr std::uint32_t kFace = 0xC8D0D4;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kSelection = 0x6A240A;
// The face as a dot of the focus mark shows it, each channel taken from 0xFF: 0xFF - 0xC8 = 0x37,
// 0xFF - 0xD0 = 0x2F, 0xFF - 0xD4 = 0x2B.
constexpr std::uint32_t kFaceInverted = 0x372F2B;

struct Expect {
    int x;
    int y;
    std::uint32_t color;
};

struct LookCase {
    int style;
    Look look;
    std::vector<Expect> pixels;
};

const std::vector<LookCase>& LookCases() {
    // Columns 0 and 89 and rows 0 and 24 are the outer edge, and points such as (6, 12) sample the
    // fill. Some shades are a scheme colour moved by one amount in each channel: style 5's
    // 0xD4DCE0 is the face plus 0x0C, its 0x666666 the shadow less 0x1A, and style 14's 0xBFC7CB
    // the face less 9. Neighbours such as (6, 6) 0x0E0E0E and (7, 6) 0xF1F1F1 show the dotted
    // mark: the first is inverted, the second is not.
    static const std::vector<LookCase> cases = {
        // 1: double raised bevel inside a dark outline.
        {1,
         Look::Up,
         {{0, 10, kDarkShadow},
          {1, 1, kHighlight},
          {88, 1, kShadow},
          {1, 23, kShadow},
          {2, 2, kHighlight},
          {87, 2, kShadow},
          {40, 22, kShadow},
          {5, 12, kFace}}},
        {1, Look::Hovered, {{0, 10, kDarkShadow}, {1, 1, kHighlight}, {88, 5, kShadow}}},
        {1,
         Look::Down,
         {{0, 10, kDarkShadow},
          {1, 1, kShadow},
          {88, 5, kHighlight},
          {2, 2, kShadow},
          {87, 5, kHighlight},
          {5, 12, kFace}}},
        {1, Look::Focused, {{4, 4, kFaceInverted}, {5, 4, kFace}, {1, 1, kHighlight}}},
        {1,
         Look::Disabled,
         {{0, 10, kDarkShadow}, {1, 1, kHighlight}, {88, 5, kShadow}, {4, 4, kFace}}},
        // 3: vertical gradient from the tint, dark blue border, coloured rings.
        {3,
         Look::Up,
         {{6, 12, 0xEBF3F3},
          {0, 10, 0x733C00},
          {1, 1, 0x7B4D10},
          {10, 23, 0xBCCFCF},
          {1, 10, 0xF4FAFA},
          {4, 4, 0xF5FBFB}}},
        {3,
         Look::Hovered,
         {{1, 10, 0x31B2FF},
          {10, 1, 0xCEF3FF},
          {10, 2, 0x8CDBFF},
          {2, 10, 0x6BCBFF},
          {10, 23, 0x0096E7},
          {6, 12, 0xEBF3F3}}},
        {3, Look::Down, {{6, 12, 0xC3D2D2}, {10, 23, 0xE2EFEF}, {0, 10, 0x733C00}}},
        {3, Look::Focused, {{1, 10, 0xE7AE8C}, {10, 23, 0xEF826B}, {4, 4, 0xF5FBFB}}},
        {3, Look::Disabled, {{6, 12, 0xDBE7E7}, {0, 10, 0x8DABAB}, {1, 1, 0x9DB7B7}}},
        // 5: lightened face in an etched double frame.
        {5,
         Look::Up,
         {{6, 12, 0xD4DCE0},
          {89, 10, kHighlight},
          {10, 24, kHighlight},
          {1, 10, kHighlight},
          {0, 10, 0x666666},
          {88, 10, 0x666666},
          {10, 23, 0x666666},
          {1, 23, 0x9A9A9A},
          {88, 1, 0x9A9A9A}}},
        {5, Look::Hovered, {{6, 12, 0xD4DCE0}, {0, 10, 0x666666}}},
        {5,
         Look::Down,
         {{6, 12, 0x909090},
          {88, 12, 0x666666},
          {89, 12, kHighlight},
          {10, 24, kHighlight},
          {0, 10, 0x666666}}},
        {5, Look::Focused, {{4, 4, 0xD4DCE0}, {6, 12, 0xD4DCE0}}},
        {5,
         Look::Disabled,
         {{0, 10, kShadow}, {89, 10, kShadow}, {10, 24, kShadow}, {6, 12, kFace}}},
        // 9: flat; selection fill and frame while hovered.
        {9, Look::Up, {{6, 12, kFace}, {0, 10, kFace}}},
        {9, Look::Hovered, {{6, 12, 0xD0BBB3}, {0, 10, kSelection}, {89, 10, kSelection}}},
        {9, Look::Down, {{6, 12, 0xB49184}, {0, 10, kSelection}}},
        {9, Look::Focused, {{3, 3, kFaceInverted}, {4, 3, kFace}}},
        {9, Look::Disabled, {{6, 12, kFace}, {0, 10, kFace}}},
        // 13: an oval face; its outline shows while hovered and pressed.
        {13, Look::Up, {{45, 0, kFace}, {0, 12, kFace}, {20, 12, kFace}}},
        {13, Look::Hovered, {{45, 0, kShadow}, {0, 12, kShadow}, {20, 12, kFace}}},
        {13, Look::Down, {{45, 0, kDarkShadow}, {0, 12, kDarkShadow}, {20, 12, 0xA8B0B4}}},
        {13, Look::Focused, {{3, 3, kFace}, {45, 0, kFace}}},
        {13, Look::Disabled, {{45, 0, kFace}, {20, 12, kFace}}},
        // 14: gradient from the highlight colour, dark double frame, highlight bands.
        {14,
         Look::Up,
         {{6, 12, 0xE3E3E3},
          {0, 10, 0x4E4E4E},
          {89, 10, 0x4E4E4E},
          {1, 10, 0xBFC7CB},
          {88, 10, 0xBFC7CB},
          {10, 2, kHighlight},
          {10, 3, kHighlight},
          {2, 10, kHighlight},
          {3, 10, kHighlight}}},
        {14, Look::Hovered, {{6, 12, kFace}, {0, 10, 0x4E4E4E}, {10, 2, kHighlight}}},
        {14,
         Look::Down,
         {{10, 12, 0xBFC7CB}, {0, 10, 0x505050}, {10, 23, kHighlight}, {88, 10, kHighlight}}},
        {14, Look::Focused, {{6, 6, 0x0E0E0E}, {7, 6, 0xF1F1F1}}},
        {14, Look::Disabled, {{6, 12, 0xE3E3E3}, {0, 10, 0x4E4E4E}, {10, 2, kHighlight}}},
    };
    return cases;
}

// Must match the size that RenderedLook() draws, since the areas below and the last column 89 and
// row 24 of the table depend on it.
constexpr int kWidth = 90;
constexpr int kHeight = 25;

TEST(ButtonLooks, CharacteristicPixels) {
    for (const LookCase& c : LookCases()) {
        const QImage image = RenderedLook(c.style, c.look);
        for (const Expect& e : c.pixels) {
            // EXPECT lets one run report each wrong pixel. std::hex comes after the coordinates,
            // so they print in decimal and the colours in hexadecimal.
            EXPECT_EQ(PixelOf(image, e.x, e.y), e.color)
                << "style " << c.style << " " << LookName(c.look) << " at (" << e.x << ", " << e.y
                << ") " << std::hex << PixelOf(image, e.x, e.y) << " != " << e.color;
        }
    }
}

// The values lie outside 1 to 14. All 90 x 25 = 2250 pixels must have the face colour, which
// leaves no room for a caption, frame or focus mark.
TEST(ButtonLooks, OutOfRangeStylesDrawTheFaceAlone) {
    for (int style : {0, 15, -3}) {
        for (Look look : {Look::Up, Look::Hovered, Look::Down, Look::Focused, Look::Disabled}) {
            const QImage image = RenderedLook(style, look);
            EXPECT_EQ(PointsOf(image, kFace, image.rect()).size(),
                      static_cast<std::size_t>(kWidth * kHeight))
                << style << " " << LookName(look);
        }
    }
}

// The caption's pixels in the text colour, up and down.
TEST(ButtonLooks, PressedCaptionMovesByOnePixelExceptEtched) {
    const QRect area(0, 0, kWidth, kHeight);
    for (int style : {1, 2, 3, 5, 6, 7, 8, 9, 12, 13}) {
        const auto up = PointsOf(RenderedLook(style, Look::Up), 0, area);
        const auto down = PointsOf(RenderedLook(style, Look::Down), 0, area);
        // Two empty sets would compare equal, so a caption must be there first.
        ASSERT_FALSE(up.empty()) << style;
        // With a shift of 1, a text pixel at (40, 12) must be at (41, 13) when pressed; the etched
        // style keeps it at (40, 12).
        const int shift = style == Button::TypeEtched ? 0 : 1;
        EXPECT_EQ(down, Shifted(up, shift, shift)) << "style " << style;
    }
}

TEST(ButtonLooks, PressedGradientFramedPutsADarkCopyUnderAHighlightCaption) {
    // Columns 3 to 86 and rows 4 to 21. The pressed frame has highlight pixels at the right and
    // bottom, such as (88, 10) and (10, 23), which would count as caption if the area took them
    // in.
    const QRect captionArea(3, 4, kWidth - 6, kHeight - 7);
    const auto up = PointsOf(RenderedLook(Button::TypeGradientFramed, Look::Up), 0, captionArea);
    const QImage down = RenderedLook(Button::TypeGradientFramed, Look::Down);
    ASSERT_FALSE(up.empty());
    // The highlight caption takes the very pixels that the text had in the raised look, so it does
    // not move.
    EXPECT_EQ(PointsOf(down, kHighlight, captionArea), up);
    // The dark copy shows where the highlight caption does not cover it.
    const auto dark = PointsOf(down, 0x4E4E4E, captionArea);
    ASSERT_FALSE(dark.empty());
    // Only a subset can be asked for, as the highlight caption lies on top.
    for (const auto& point : dark) {
        EXPECT_TRUE(Shifted(up, 1, 1).count(point)) << point.first << "," << point.second;
    }
}

TEST(ButtonLooks, SomeStylesNeverDrawTheDottedFocusMark) {
    for (int style : {3, 4, 5, 13}) {
        const platform::Rect mark = FixtureLook(style).focusRect;
        const QImage up = RenderedLook(style, Look::Up);
        const QImage focused = RenderedLook(style, Look::Focused);
        EXPECT_EQ(PixelOf(focused, mark.left, mark.top), PixelOf(up, mark.left, mark.top)) << style;
        EXPECT_EQ(PixelOf(focused, mark.right - 1, mark.bottom - 1),
                  PixelOf(up, mark.right - 1, mark.bottom - 1))
            << style;
    }
    // These two give no sign of focus at all. Styles 3 and 5 are not compared whole, as 3 shows it
    // by a coloured ring and 5 by a frame around the caption.
    for (int style : {4, 13}) {
        EXPECT_EQ(RenderedLook(style, Look::Focused), RenderedLook(style, Look::Up)) << style;
    }
}

TEST(ButtonLooks, EtchedShowsFocusByAFrameAroundTheCaption) {
    ButtonLook look = InLook(FixtureLook(Button::TypeEtched), Look::Focused);
    const platform::Rect caption = look.captionRect;
    const QImage focused = Rendered(look);
    // The frame lies two pixels out at the sides and one above and below. The caption's last
    // column is right - 1 and its last row bottom - 1, so the lower right corner is at (right + 1,
    // bottom).
    EXPECT_EQ(PixelOf(focused, caption.left - 2, caption.top - 1), 0xCC9999u);
    EXPECT_EQ(PixelOf(focused, caption.right + 1, caption.bottom), 0xCC9999u);
    look.showFocusRect = false;
    const QImage plain = Rendered(look);
    EXPECT_EQ(PixelOf(plain, caption.left - 2, caption.top - 1), 0xD4DCE0u);
}

using ButtonLooksWidget = ButtonFixture;

// PaintButton() is not called here: a setter such as setDisplayAsDefault() has to redraw the
// surface itself, or the next pixel read would be the old one.
TEST_F(ButtonLooksWidget, DefaultButtonLooks) {
    // The standard style's default button has an extra dark outline.
    button_->setButtonType(Button::TypeStandard);
    EXPECT_EQ(PixelAt(0, 10), kHighlight);
    button_->setDisplayAsDefault(true);
    EXPECT_EQ(PixelAt(0, 10), kDarkShadow);
    EXPECT_EQ(PixelAt(1, 10), kHighlight);

    // The framed gradient's default button has a bold caption, and keeps its font.
    button_->setButtonType(Button::TypeGradientFramed);
    button_->setFontBold(false);
    const QRect area(0, 0, kWidth, kHeight);
    // Bold strokes cover more pixels, so the count stands for the weight. FontBold() must stay
    // false meanwhile: drawing may not write its bold font back to the property.
    const auto bold = PointsOf(button_->SurfaceImage(), 0, area);
    EXPECT_FALSE(button_->FontBold());
    button_->setDisplayAsDefault(false);
    const auto plain = PointsOf(button_->SurfaceImage(), 0, area);
    EXPECT_GT(bold.size(), plain.size());

    // The rounded gradient's default button has the blue ring.
    button_->setButtonType(Button::TypeRoundedGradient);
    button_->setDisplayAsDefault(true);
    EXPECT_EQ(PixelAt(1, 10), 0xE7AE8Cu);
}

TEST(ButtonLooks, DisabledCaptionsAreGreyOrEmbossed) {
    const QRect area(0, 0, kWidth, kHeight);
    // Etched: grey only.
    QImage image = RenderedLook(Button::TypeEtched, Look::Disabled);
    EXPECT_TRUE(PointsOf(image, 0, area).empty());
    // Columns 2 to 87 and rows 2 to 22. The disabled frame itself has the shadow colour at columns
    // 0 and 89 and row 24, and would pass for grey text.
    EXPECT_FALSE(PointsOf(image, kShadow, QRect(2, 2, kWidth - 4, kHeight - 4)).empty());
    EXPECT_TRUE(PointsOf(image, kHighlight, QRect(2, 2, kWidth - 4, kHeight - 4)).empty());
    // Outlined bevel: a highlight copy below right of the grey caption.
    image = RenderedLook(Button::TypeOutlinedBevel, Look::Disabled);
    EXPECT_TRUE(PointsOf(image, 0, area).empty());
    // The area is smaller here because this bevel has highlight pixels at (1, 1) and (2, 2).
    EXPECT_FALSE(PointsOf(image, kHighlight, QRect(4, 4, kWidth - 8, kHeight - 8)).empty());
    // Rounded gradient: one caption in the dark tint.
    image = RenderedLook(Button::TypeRoundedGradient, Look::Disabled);
    EXPECT_FALSE(PointsOf(image, 0x739797, area).empty());
}

TEST_F(ButtonLooksWidget, CaptionReliefEffects) {
    button_->setButtonType(Button::TypeSingleBevel);
    const QRect area(2, 2, kWidth - 4, kHeight - 4);
    const auto caption = PointsOf(button_->SurfaceImage(), 0, area);
    const std::uint32_t dark = 0xA0A8AC;   // the face less 40
    const std::uint32_t light = 0xF0F8FC;  // the face plus 40
    // The copies lie one pixel down right and up left of the caption; 0 in aboveLeft means that
    // there is none.
    struct EffectCase {
        int effect;
        std::uint32_t belowRight;
        std::uint32_t aboveLeft;
    };
    // Effect 2 swaps the two copies of effect 1; 3 and 7 have the dark one alone.
    const EffectCase cases[] = {{1, dark, light}, {2, light, dark}, {3, dark, 0}, {7, dark, 0}};
    for (const EffectCase& c : cases) {
        button_->setSpecialEffect(c.effect);
        const QImage image = button_->SurfaceImage();
        const auto below = PointsOf(image, c.belowRight, area);
        ASSERT_FALSE(below.empty()) << c.effect;
        // The caption and the other copy can cover parts of this one, so its points need only lie
        // inside the shifted caption.
        for (const auto& point : below) {
            EXPECT_TRUE(Shifted(caption, 1, 1).count(point)) << c.effect;
        }
        if (c.aboveLeft != 0) {
            const auto above = PointsOf(image, c.aboveLeft, area);
            ASSERT_FALSE(above.empty()) << c.effect;
            for (const auto& point : above) {
                EXPECT_TRUE(Shifted(caption, -1, -1).count(point)) << c.effect;
            }
        } else {
            EXPECT_TRUE(PointsOf(image, light, area).empty()) << c.effect;
        }
    }
    // Effect 7 has just left a dark copy on the surface, so an empty result shows that -1 takes it
    // away and redraws.
    button_->setSpecialEffect(-1);
    EXPECT_TRUE(PointsOf(button_->SurfaceImage(), dark, area).empty());
}

}  // namespace

namespace {

// On a screen of scale 2 the frame is the pixel rule's, each pixel a 2 x 2
// block, and the caption is drawn at the screen's resolution.
TEST(ButtonLooks, AtScaleTwoTheFrameIsDoubledAndTheCaptionSharp) {
    for (const int style : {Button::TypeEtched, Button::TypeStandard, Button::TypeGradientFramed}) {
        const ButtonLook look = FixtureLook(style);
        const QImage single = Rendered(look);
        platform::RasterSurface surface(look.width, look.height, 0, 2.0);
        RenderButton(surface, look);
        const QImage doubled = surface.Image();
        ASSERT_EQ(doubled.size(), single.size() * 2);
        // Fast scaling repeats each pixel as a 2 x 2 block, where smooth scaling would blend
        // neighbours into colours the frame does not have.
        const QImage blocks =
            single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRect caption(look.captionRect.left - 1, look.captionRect.top - 1,
                            look.captionRect.Width() + 2, look.captionRect.Height() + 2);
        int captionDiffers = 0;
        for (int y = 0; y < doubled.height(); ++y) {
            for (int x = 0; x < doubled.width(); ++x) {
                // Integer division gives the logical pixel: (13, 7) belongs to (6, 3).
                if (!caption.contains(x / 2, y / 2)) {
                    ASSERT_EQ(doubled.pixel(x, y), blocks.pixel(x, y))
                        << "style " << style << " at " << x << "," << y;
                } else if (doubled.pixel(x, y) != blocks.pixel(x, y)) {
                    ++captionDiffers;
                }
            }
        }
        // A caption that was merely enlarged would equal the blocks and give 0.
        EXPECT_GT(captionDiffers, 20) << "style " << style;
    }
}

}  // namespace
