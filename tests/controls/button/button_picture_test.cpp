/*
 * Checks how a button's picture is coloured pixel by pixel, where layout puts it and how the
 * button's styles change it. The first cases call ComposePicture directly on tiny surfaces, which
 * pins its colour rules without a control. The later ones configure the shared fixture's button
 * and read back rectangles or rendered pixels. Surface colours are written 0x00BBGGRR, so pure red
 * is 0x0000FF, while Qt's qRgb takes red first. Many sample points derive from a 16 by 16 picture
 * whose top left corner lies at (37, 4).
 */
#include <gtest/gtest.h>
#include <QPainter>

#include "button_fixture.h"

namespace {

constexpr std::uint32_t kMask = 0xC0C0C0;
constexpr std::uint32_t kFace = 0xC8D0D4;

// One pixel of picture colour composited onto one pixel of background.
std::uint32_t ComposeOne(std::uint32_t picture, std::uint32_t background, ComposeOptions options) {
    platform::RasterSurface source(1, 1, picture);
    platform::RasterSurface target(1, 1, background);
    ComposePicture(target, 0, 0, 1, 1, ButtonPicture::FromBitmap(source.Image()), options);
    return target.Pixel(0, 0);
}

// Default options plus the mask colour. useMask keeps its default, which the mask case below shows
// to be on.
ComposeOptions Options() {
    ComposeOptions options;
    options.maskRgb = kMask;
    return options;
}

TEST(ButtonComposePicture, Arithmetic) {
    ComposeOptions grey = Options();
    grey.greyscale = true;
    // Grey is a weighted sum of the channels in which red alone counts for 76. White ends at 254
    // instead of 255, so the rounding loss is part of the expected result.
    EXPECT_EQ(ComposeOne(0x0000FF, 0, grey), 0x4C4C4Cu);  // red: 76
    EXPECT_EQ(ComposeOne(0xFFFFFF, 0, grey), 0xFEFEFEu);  // white: 254

    ComposeOptions blend = Options();
    blend.blend = true;
    // Two parts picture to one part background, cut to whole numbers: white over black gives 2 *
    // 255 / 3 = 170. Red over kFace gives (2 * 255 + 212) / 3 = 240 for red, 208 / 3 = 69 for
    // green and 200 / 3 = 66 for blue, which is 0x4245F0.
    EXPECT_EQ(ComposeOne(0xFFFFFF, 0x000000, blend), 0xAAAAAAu);  // 170
    EXPECT_EQ(ComposeOne(0x0000FF, kFace, blend), 0x4245F0u);

    // With darkOnly the solid colour replaces a pixel whose channels add up to at most 384; a
    // brighter one leaves the background as it was. 0x808080 is 3 * 128 = 384 and just passes,
    // while one more in red does not.
    ComposeOptions darkOnly = Options();
    darkOnly.solid = 0x123456;
    darkOnly.darkOnly = true;
    EXPECT_EQ(ComposeOne(0x808080, 0xFFFFFF, darkOnly), 0x123456u);  // sum 384
    EXPECT_EQ(ComposeOne(0x808081, 0xFFFFFF, darkOnly), 0xFFFFFFu);  // sum 385
    ComposeOptions solid = Options();
    solid.solid = 0x123456;
    EXPECT_EQ(ComposeOne(0xFFFFFF, 0, solid), 0x123456u);
    // A solid colour wins over greyscale and blend.
    solid.greyscale = true;
    solid.blend = true;
    EXPECT_EQ(ComposeOne(0x0000FF, 0, solid), 0x123456u);

    EXPECT_EQ(ComposeOne(0x336699, 0, Options()), 0x336699u);
}

// The mask wins over recolouring: a mask-coloured pixel stays transparent even when a solid colour
// is set. With useMask off the same pixel is ordinary picture and is copied or recoloured.
TEST(ButtonComposePicture, MaskColourIsTransparentOnlyWhenUsed) {
    ComposeOptions options = Options();
    EXPECT_EQ(ComposeOne(kMask, 0x010203, options), 0x010203u);
    options.solid = 0x123456;
    EXPECT_EQ(ComposeOne(kMask, 0x010203, options), 0x010203u);
    options = Options();
    options.useMask = false;
    EXPECT_EQ(ComposeOne(kMask, 0x010203, options), kMask);
    options.solid = 0x123456;
    EXPECT_EQ(ComposeOne(kMask, 0x010203, options), 0x123456u);
}

// A fully transparent icon pixel leaves the background in place, just as a mask-coloured bitmap
// pixel does. The opaque one also pins the swap from Qt's red-first order.
TEST(ButtonComposePicture, IconsTakeTheMaskColourWhereTransparent) {
    QImage icon(2, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(1, 0, qRgba(255, 0, 0, 255));
    platform::RasterSurface target(2, 1, 0x010203);
    ComposePicture(target, 0, 0, 2, 1, ButtonPicture::FromIcon(icon), Options());
    EXPECT_EQ(target.Pixel(0, 0), 0x010203u);
    EXPECT_EQ(target.Pixel(1, 0), 0x0000FFu);
}

// Zero width and zero height are tried apart, because either one alone must stop the drawing.
TEST(ButtonComposePicture, EmptyBlockDrawsNothing) {
    platform::RasterSurface target(1, 1, 0x010203);
    const ButtonPicture red =
        ButtonPicture::FromBitmap(platform::RasterSurface(1, 1, 0xFF).Image());
    ComposePicture(target, 0, 0, 0, 1, red, Options());
    ComposePicture(target, 0, 0, 1, 0, red, Options());
    EXPECT_EQ(target.Pixel(0, 0), 0x010203u);
}

// A red square with a mask-coloured border: the test picture of these cases.
QImage TestPicture(int size = 16) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(qRgb(0xC0, 0xC0, 0xC0));
    QPainter painter(&image);
    painter.fillRect(2, 2, size - 4, size - 4, QColor(255, 0, 0));
    return image;
}

using ButtonPictures = ButtonFixture;

TEST_F(ButtonPictures, SizeComesFromThePhysicalSize) {
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    EXPECT_EQ(button_->PictureRect().Width(), 16);
    EXPECT_EQ(button_->PictureRect().Height(), 16);
    // 32 pixels at 192 dpi measure a sixth of an inch, which is 16 pixels at 96 dpi. Layout
    // follows the resolution stored in the image and not its pixel count.
    QImage fine = TestPicture(32);
    fine.setDotsPerMeterX(7559);  // 192 dpi: half the size on a 96 dpi surface
    fine.setDotsPerMeterY(7559);
    button_->setPictureNormal(ButtonPicture::FromBitmap(fine));
    EXPECT_EQ(button_->PictureRect().Width(), 16);
    button_->setPictureNormal(ButtonPicture());
    EXPECT_EQ(button_->PictureRect().Width(), 0);
}

// The picture is placed relative to the caption, with a gap of 4 pixels beside it or 2 above and
// below it, and centred on the other axis. Rectangles are read straight after the position is set,
// so the setter must leave the layout up to date.
TEST_F(ButtonPictures, PlacementPerPosition) {
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    for (int position = 0; position <= 4; ++position) {
        button_->setPicturePosition(position);
        const platform::Rect caption = button_->CaptionRect();
        const platform::Rect picture = button_->PictureRect();
        switch (position) {
            case Button::PictureLeft:
                EXPECT_EQ(picture.left, caption.left - 16 - 4);
                EXPECT_EQ(picture.top, (kHeight - 16) / 2);
                EXPECT_GE(caption.left, 16 + 1);
                break;
            case Button::PictureRight:
                EXPECT_EQ(picture.left, caption.right + 4);
                EXPECT_EQ(picture.top, (kHeight - 16) / 2);
                EXPECT_LE(picture.right, kWidth);
                break;
            case Button::PictureTop:
                EXPECT_EQ(picture.left, (kWidth - 16) / 2);
                EXPECT_EQ(picture.top, caption.top - 16 - 2);
                break;
            case Button::PictureBottom:
                EXPECT_EQ(picture.left, (kWidth - 16) / 2);
                EXPECT_EQ(picture.top, caption.bottom + 2);
                break;
            case Button::PictureBehind:
                EXPECT_EQ(picture.left, (kWidth - 16) / 2);
                EXPECT_EQ(picture.top, (kHeight - 16) / 2);
                break;
        }
    }
}

// A caption of blanks counts as empty, so the gap to the caption is dropped and the picture is
// centred on both axes: 37 + 16 = 53 and 4 + 16 = 20.
TEST_F(ButtonPictures, BlankCaptionCentresThePicture) {
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    button_->setCaption("   ");
    for (int position : {0, 1, 3}) {
        button_->setPicturePosition(position);
        EXPECT_EQ(button_->PictureRect(), (platform::Rect{37, 4, 53, 20})) << position;
    }
}

TEST_F(ButtonPictures, DrawnWithItsMaskColourTransparent) {
    button_->setPicturePosition(Button::PictureBehind);
    button_->setCaption("");
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    // The etched face shows through the mask-coloured border.
    EXPECT_EQ(PixelAt(37, 4), 0xD4DCE0u);
    EXPECT_EQ(PixelAt(37 + 8, 4 + 8), 0x0000FFu);
    button_->setUseMaskColor(false);
    EXPECT_EQ(PixelAt(37, 4), kMask);
}

// The hover picture depends on PictureNormal. Alone it neither moves the caption nor puts a red
// pixel on the button in the four looks tried.
TEST_F(ButtonPictures, NoPictureWithoutPictureNormal) {
    const platform::Rect before = button_->CaptionRect();
    button_->setPictureOver(ButtonPicture::FromBitmap(TestPicture(16)));
    EXPECT_EQ(button_->CaptionRect(), before);
    for (Look look : {Look::Up, Look::Hovered, Look::Down, Look::Disabled}) {
        const QImage image = RenderedAs(look);
        EXPECT_TRUE(PointsOf(image, 0x0000FF, image.rect()).empty()) << LookName(look);
    }
}

TEST_F(ButtonPictures, LooksOfThePicture) {
    button_->setPicturePosition(Button::PictureBehind);
    button_->setCaption("");
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    const QPoint centre(45, 12);

    // Pressed, the picture moves by (1, 1), except in the etched style.
    button_->setButtonType(Button::TypeSingleBevel);
    // The red square rests with its corner at (39, 6). Moved by one it begins at (40, 7), so (39,
    // 6) shows the face; in the etched style that point is still red.
    QImage down = RenderedAs(Look::Down);
    EXPECT_EQ(PixelOf(down, 37 + 2, 4 + 2), 0xC8D0D4u);
    EXPECT_EQ(PixelOf(down, 37 + 3, 4 + 3), 0x0000FFu);
    button_->setButtonType(Button::TypeEtched);
    down = RenderedAs(Look::Down);
    EXPECT_EQ(PixelOf(down, 37 + 2, 4 + 2), 0x0000FFu);

    // Disabled etched: a dark-only silhouette in the shadow colour.
    const QImage disabled = RenderedAs(Look::Disabled);
    // Red sums to 255, within the dark-only limit of 384, so the centre takes the silhouette
    // colour.
    EXPECT_EQ(PixelOf(disabled, centre.x(), centre.y()), 0x808080u);

    // The highlight style fades its idle picture and lifts it over a shadow when hovered.
    button_->setButtonType(Button::TypeHighlight);
    EXPECT_EQ(PixelAt(centre.x(), centre.y()), 0x4245F0u);
    const QImage hovered = RenderedAs(Look::Hovered);
    // (38, 5) lies one outside the resting square's corner at (39, 6), so red there proves the
    // move up and left. (51, 18) lies one beyond its far corner at (50, 17), where the shadow copy
    // sticks out.
    EXPECT_EQ(PixelOf(hovered, 37 + 1, 4 + 1), 0x0000FFu);
    EXPECT_EQ(PixelOf(hovered, 37 + 14, 4 + 14), 0x808080u);

    // Greyscale.
    button_->setButtonType(Button::TypeSingleBevel);
    button_->setUseGreyscale(true);
    EXPECT_EQ(PixelAt(centre.x(), centre.y()), 0x4C4C4Cu);

    // PictureOver while hovered.
    button_->setUseGreyscale(false);
    QImage over = TestPicture(16);
    over.fill(qRgb(0, 255, 0));
    button_->setPictureOver(ButtonPicture::FromBitmap(over));
    const QImage hoveredOver = RenderedAs(Look::Hovered);
    EXPECT_EQ(PixelOf(hoveredOver, centre.x(), centre.y()), 0x00FF00u);
}

TEST_F(ButtonPictures, PictureEffects) {
    button_->setButtonType(Button::TypeSingleBevel);
    button_->setPicturePosition(Button::PictureBehind);
    button_->setCaption("");
    button_->setPictureNormal(ButtonPicture::FromBitmap(TestPicture(16)));
    button_->setSpecialEffect(Button::EffectEmbossed);
    // The red square spans 39..50; the dark copy shows below right, the light one above left.
    EXPECT_EQ(PixelAt(51, 12), 0xA0A8ACu);
    EXPECT_EQ(PixelAt(38, 12), 0xF0F8FCu);
    button_->setSpecialEffect(Button::EffectEngraved);
    EXPECT_EQ(PixelAt(51, 12), 0xF0F8FCu);
    EXPECT_EQ(PixelAt(38, 12), 0xA0A8ACu);
    button_->setSpecialEffect(Button::EffectShadowed);
    EXPECT_EQ(PixelAt(51, 12), 0xA0A8ACu);
    EXPECT_EQ(PixelAt(38, 12), 0xC8D0D4u);
}

TEST_F(ButtonPictures, CaptionIsDrawnOverAPictureBehindIt) {
    button_->setButtonType(Button::TypeSingleBevel);
    button_->setPicturePosition(Button::PictureBehind);
    // The picture is plain yellow without a black pixel, so black found inside the caption's
    // rectangle must come from text drawn after it.
    QImage big(60, 20, QImage::Format_RGB32);
    big.fill(qRgb(255, 255, 0));
    button_->setPictureNormal(ButtonPicture::FromBitmap(big));
    const platform::Rect caption = button_->CaptionRect();
    const QRect area(caption.left, caption.top, caption.Width(), caption.Height());
    EXPECT_FALSE(PointsOf(button_->SurfaceImage(), 0, area).empty());
}

TEST_F(ButtonPictures, TransparentStyleShowsTheParentsBackground) {
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);
    button_->setButtonType(Button::TypeTransparent);
    EXPECT_EQ(PixelAt(3, 3), 0x008000u);

    // A later change of the parent shows only after Refresh.
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    window_->setPalette(palette);
    // The button keeps its own copy of the parent's background, and a repaint reuses that copy.
    // Refresh takes it anew; dark blue then reads 0x800000 because blue sits in the high byte.
    button_->PaintButton(Button::StateUp, true);
    EXPECT_EQ(PixelAt(3, 3), 0x008000u);
    button_->Refresh();
    EXPECT_EQ(PixelAt(3, 3), 0x800000u);
}

}  // namespace
