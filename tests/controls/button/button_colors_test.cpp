/*
 * Checks the button's colours at three levels: arithmetic on single colours, the set that
 * ComputeColors derives from a ColorInputs, and the pixels drawn with that set. Colours are packed
 * as 0xBBGGRR with red in the low byte, so QColor(0x11, 0x22, 0x33) is expected as 0x332211. Most
 * cases work without a widget, by calling the functions directly or by putting computed colours
 * into a ButtonLook and rendering it. The last two tests use the fixture's button, because the
 * parent's palette and the hover state exist only there.
 */
#include <gtest/gtest.h>
#include <QPalette>

#include "button_fixture.h"
#include "controls/button/button_colors.h"

namespace {

using buttoncolors::ColorInputs;
using buttoncolors::ComputeColors;
using buttoncolors::OffsetColor;
using buttoncolors::TranslateColor;

// The classic desktop colours of the system table.
constexpr std::uint32_t kSystemFace = 0xC8D0D4;
// Packed with blue on top: red 0x0A, green 0x24 and blue 0x6A, a dark blue.
constexpr std::uint32_t kSystemHighlight = 0x6A240A;

struct OffsetCase {
    std::uint32_t color;
    int offset;
    bool blueProportional;
    bool softBevel;
    std::uint32_t expected;
};

// In proportional mode blue moves by blue * offset / 192. For 0x80FF00 and 10, red goes from 0 to
// 0x0A, green stays at its limit 0xFF, and blue gains 128 * 10 / 192 = 6 after truncation, giving
// 0x86. At a blue of 0xC0, which is 192, both modes agree.
TEST(ButtonColorArithmetic, OffsetColor) {
    const OffsetCase cases[] = {
        {0xC0C0C0, 31, false, false, 0xDFDFDF},
        {0xC0C0C0, -64, false, false, 0x808080},
        {0xC0C0C0, 48, true, false, 0xF0F0F0},
        // Blue moves in proportion to itself, red and green by the offset.
        {0x000000, 40, true, false, 0x002828},
        {0x80FF00, 10, true, false, 0x86FF0A},
        {0xC0C0C0, -96, true, false, 0x606060},
        // Clamped only in the direction of the move.
        {0xF0F0F0, 31, false, false, 0xFFFFFF},
        {0x101010, -64, false, false, 0x000000},
        {0x123456, 0, false, false, 0x123456},
        {0x123456, 0, true, true, 0x123456},
        // A soft bevel halves every offset toward zero: 47 -> 23, -9 -> -4.
        {0x101010, 47, false, true, 0x272727},
        {0x101010, -9, false, true, 0x0C0C0C},
        {0x101010, 1, false, true, 0x101010},
    };
    for (const OffsetCase& c : cases) {
        EXPECT_EQ(OffsetColor(c.color, c.offset, c.blueProportional, c.softBevel), c.expected)
            << std::hex << c.color << " " << std::dec << c.offset;
    }
}

TEST(ButtonColorArithmetic, TranslateColor) {
    // A plain RGB value passes through unchanged. With the top byte 0x80 the low part is an index
    // into the system table: 0x0F gives the face and 0x0D the highlight.
    EXPECT_EQ(TranslateColor(0x123456), 0x123456u);
    EXPECT_EQ(TranslateColor(0x8000000F), kSystemFace);
    EXPECT_EQ(TranslateColor(0x8000000D), kSystemHighlight);
    // Neither RGB nor a known system colour: the translation fails and gives black.
    EXPECT_EQ(TranslateColor(0x800000FF), 0u);
    // The low three bytes would be a valid colour, but the top byte is neither zero nor the system
    // mark.
    EXPECT_EQ(TranslateColor(0x05123456), 0u);
}

// The classic grey scheme ignores the colour properties; its colours show in
// the pixels the styles draw with them.
TEST(ButtonColorSchemes, ClassicGreyDrawsInFixedGreys) {
    struct Case {
        int style;
        Look look;
        int x;
        int y;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {Button::TypeOutlinedBevel, Look::Up, 5, 12, 0xC0C0C0},   // face
        {Button::TypeOutlinedBevel, Look::Up, 0, 10, 0x000000},   // dark shadow outline
        {Button::TypeOutlinedBevel, Look::Up, 1, 1, 0xFFFFFF},    // highlight
        {Button::TypeOutlinedBevel, Look::Up, 88, 1, 0x808080},   // shadow
        {Button::TypeStandard, Look::Up, 1, 1, 0xDFDFDF},         // light, the inner ring
        {Button::TypeHighlight, Look::Hovered, 6, 12, 0xD1ADAD},  // selection light
        {Button::TypeHighlight, Look::Hovered, 0, 10, 0x800000},  // selection
        // The rounded gradient's row 12: the tint 0xF0F0F0 (0xC0C0C0 + 48) shaded by
        // -12, blue in proportion: 240 + 240 * -12 / 192 = 225.
        {Button::TypeRoundedGradient, Look::Up, 6, 12, 0xE1E4E4},
    };
    for (const Case& c : cases) {
        // The look arrives with system scheme colours. Only those are replaced below, so its size,
        // caption and settings stay the fixture's.
        ButtonLook look = FixtureLook(c.style);
        ColorInputs in;
        in.ColorScheme = buttoncolors::SchemeClassicGrey;
        in.ButtonType = c.style;
        // Neither this nor the red ForeColor equals an expected value, so a property that leaked
        // into the scheme would show in the pixels.
        in.BackColor = 0x123456;
        in.ForeColor = 0x0000FF;
        look.colors = ComputeColors(in);
        const QImage image = Rendered(InLook(look, c.look));
        EXPECT_EQ(PixelOf(image, c.x, c.y), c.expected)
            << "style " << c.style << " " << LookName(c.look) << " at " << c.x << "," << c.y;
    }
    // The caption is black whatever ForeColor says.
    ColorInputs in;
    in.ColorScheme = buttoncolors::SchemeClassicGrey;
    in.ForeColor = 0x0000FF;
    ButtonLook look = FixtureLook(Button::TypeSingleBevel);
    look.colors = ComputeColors(in);
    const QImage image = Rendered(look);
    // The rectangle covers columns 2 to 87 and rows 2 to 22. It leaves out the two outermost
    // rings, where a black edge line would satisfy the check without any caption.
    EXPECT_FALSE(PointsOf(image, 0x000000, QRect(2, 2, 86, 21)).empty());
    EXPECT_TRUE(PointsOf(image, 0x0000FF, image.rect()).empty());
    // The mask colour still translates: the button face of the system table.
    in.MaskColor = 0x8000000F;
    EXPECT_EQ(ComputeColors(in).MaskRgb, kSystemFace);
}

// Each shade is the face 0xC0 moved by a fixed offset: -64 gives the shadow 0x80, 31 the light
// 0xDF, 47 the highlight 0xEF, -128 the selection 0x40 and 48 the tint 0xF0.
TEST(ButtonColorSchemes, CustomDerivesFromBackColor) {
    ColorInputs in;
    in.ColorScheme = buttoncolors::SchemeCustom;
    in.BackColor = 0xC0C0C0;
    in.ForeColor = 0x0000FF;
    in.ForeOver = 0x8000000D;
    in.MaskColor = 0xFF00FF;
    ButtonColors c = ComputeColors(in);
    EXPECT_EQ(c.FaceColor, 0xC0C0C0u);
    EXPECT_EQ(c.TextColor, 0x0000FFu);
    EXPECT_EQ(c.TextOverColor, kSystemHighlight);
    EXPECT_EQ(c.ShadowColor, 0x808080u);
    EXPECT_EQ(c.LightColor, 0xDFDFDFu);
    EXPECT_EQ(c.HighlightColor, 0xEFEFEFu);
    EXPECT_EQ(c.DarkShadowColor, 0x000000u);
    EXPECT_EQ(c.SelectionColor, 0x404040u);
    EXPECT_EQ(c.SelectionLightColor, 0xC0C0C0u);
    EXPECT_EQ(c.MaskRgb, 0xFF00FFu);
    EXPECT_EQ(c.TintColor, 0xF0F0F0u);

    // The offsets are now halved toward zero: -64 becomes -32 and gives 0xA0, 31 becomes 15 and
    // gives 0xCF, 47 becomes 23 and gives 0xD7.
    in.SoftBevel = true;
    c = ComputeColors(in);
    EXPECT_EQ(c.ShadowColor, 0xA0A0A0u);
    EXPECT_EQ(c.LightColor, 0xCFCFCFu);
    EXPECT_EQ(c.HighlightColor, 0xD7D7D7u);
    EXPECT_EQ(c.DarkShadowColor, 0x606060u);
    EXPECT_EQ(c.SelectionColor, 0x808080u);
    EXPECT_EQ(c.TintColor, 0xD8D8D8u);
}

TEST(ButtonColorSchemes, TintIsBlueProportionalOnlyForTheRoundedGradient) {
    ColorInputs in;
    in.ColorScheme = buttoncolors::SchemeCustom;
    in.BackColor = 0x600000;
    // Blue is 0x60, or 96. The plain offset of 48 makes it 144, which is 0x90, while the
    // proportional one adds 96 * 48 / 192 = 24 and makes it 120, which is 0x78. Red and green rise
    // from 0 to 0x30 either way.
    EXPECT_EQ(ComputeColors(in).TintColor, 0x903030u);
    in.ButtonType = 3;
    EXPECT_EQ(ComputeColors(in).TintColor, 0x783030u);
}

TEST(ButtonColorSchemes, SystemIgnoresTheColourProperties) {
    ColorInputs in;
    // The mask colour is the one property set here that reaches the result, so it is fixed before
    // the first computation and left alone afterwards.
    in.MaskColor = 0x00FF00;
    const ButtonColors first = ComputeColors(in);
    in.BackColor = 0x123456;
    in.ForeColor = 0x654321;
    in.ForeOver = 0x111111;
    EXPECT_EQ(ComputeColors(in), first);
    EXPECT_EQ(first.FaceColor, kSystemFace);
    EXPECT_EQ(first.ShadowColor, 0x808080u);
    EXPECT_EQ(first.LightColor, kSystemFace);
    EXPECT_EQ(first.DarkShadowColor, 0x404040u);
    EXPECT_EQ(first.HighlightColor, 0xFFFFFFu);
    EXPECT_EQ(first.TextColor, 0u);
    EXPECT_EQ(first.TextOverColor, 0u);
    EXPECT_EQ(first.SelectionColor, kSystemHighlight);
    EXPECT_EQ(first.SelectionLightColor, 0xD0BBB3u);
    EXPECT_EQ(first.MaskRgb, 0x00FF00u);
    // The system face plus 48 in each channel: 0xC8 becomes 0xF8, while 0xD0 and 0xD4 pass 255 and
    // are clamped to 0xFF.
    EXPECT_EQ(first.TintColor, 0xF8FFFFu);
    // Every scheme number other than 2, 3 and 4 is the system scheme.
    for (int scheme : {0, 5, -1}) {
        in.ColorScheme = scheme;
        EXPECT_EQ(ComputeColors(in), first) << scheme;
    }
}

TEST(ButtonColorSchemes, ParentTakesTheParentsColours) {
    ColorInputs in;
    in.ColorScheme = buttoncolors::SchemeParent;
    in.ParentBackColor = 0xC0C0C0;
    in.ParentTextColor = 0x0000FF;
    in.BackColor = 0x123456;
    const ButtonColors c = ComputeColors(in);
    EXPECT_EQ(c.FaceColor, 0xC0C0C0u);
    EXPECT_EQ(c.TextColor, 0x0000FFu);
    EXPECT_EQ(c.TextOverColor, 0x0000FFu);
    EXPECT_EQ(c.ShadowColor, 0x808080u);
    EXPECT_EQ(c.LightColor, 0xDFDFDFu);
    EXPECT_EQ(c.HighlightColor, 0xEFEFEFu);
    EXPECT_EQ(c.DarkShadowColor, 0x000000u);
    // The bevel shades follow the parent's background by the custom scheme's offsets, but the
    // selection comes from the system table.
    EXPECT_EQ(c.SelectionColor, kSystemHighlight);
    EXPECT_EQ(c.SelectionLightColor, 0xD0BBB3u);
}

using ButtonSchemeWidget = ButtonFixture;

TEST_F(ButtonSchemeWidget, ParentColoursComeFromTheParentsPalette) {
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::WindowText, QColor(0x44, 0x55, 0x66));
    window_->setPalette(palette);
    button_->setColorScheme(buttoncolors::SchemeParent);
    EXPECT_EQ(button_->Colors().FaceColor, 0x332211u);
    EXPECT_EQ(button_->Colors().TextColor, 0x665544u);
    // Row 12 is drawn 12 lighter than the face in each channel. Adding to the packed value works
    // here because no channel of 0x332211 overflows into the next.
    EXPECT_EQ(PixelAt(5, 12), button_->Colors().FaceColor + 0x0C0C0C);
}

TEST_F(ButtonSchemeWidget, CustomSchemeDrawsFromBackOverWhileHovered) {
    button_->setButtonType(Button::TypeHighlight);
    button_->setColorScheme(buttoncolors::SchemeCustom);
    button_->setBackColor(0x406080);
    button_->setBackOver(0x80A0C0);
    EXPECT_EQ(PixelAt(5, 12), 0x406080u);
    // The move goes through the window in window coordinates, so the button learns of the pointer
    // the way it does from a real mouse.
    QTest::mouseMove(window_->windowHandle(), InWindow({5, 12}));
    ASSERT_TRUE(button_->Hovering());
    // The hover fill is the selection light colour, which is the face of BackOver.
    EXPECT_EQ(PixelAt(5, 12), 0x80A0C0u);
    // The edge takes the selection colour, derived from BackOver by -128: 0x80A0C0 becomes
    // 0x002040.
    EXPECT_EQ(PixelAt(0, 12), OffsetColor(0x80A0C0, -128, false, false));
    // The colours are derived from BackColor again once drawn.
    EXPECT_EQ(button_->Colors().FaceColor, 0x406080u);
    // Hovering must not write BackOver into the property itself, or the button would keep the
    // hover colour after the pointer leaves.
    EXPECT_EQ(button_->BackColor(), 0x406080u);
}

}  // namespace
