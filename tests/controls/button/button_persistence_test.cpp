/*
 * Checks how a button's properties are written to a store and read back. The tests fill a memory
 * store through WriteProperties() or by hand, pass it to ReadProperties() and compare the getters.
 * A key that is absent takes its default, so reading replaces earlier values rather than merging
 * with them. Reading derives no colours and paints nothing; that waits for the next showing.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "button_fixture.h"
#include "platform/property_store.h"

namespace {

// Stored names as Keys() returns them, in lower case. The comparison is by position, so a new
// property has to be entered here at the place where WriteProperties() writes it.
const QStringList kKeysInOrder = {"btype", "tx",    "enab", "font",  "coltype", "focusr",
                                  "bcol",  "bcolo", "fcol", "fcolo", "mcol",    "mptr",
                                  "micon", "picn",  "pich", "umcol", "soft",    "picpos",
                                  "ngrey", "fx",    "hand", "check", "value"};

QImage Square(QRgb color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(ButtonPersistence, WritesEveryKeyInOrderAndPicturesOnlyWhenSet) {
    Button button;
    platform::MemoryPropertyStore store;
    button.WriteProperties(store);
    // Of the 23 keys, 20 are left: the mouse icon and the two pictures have no entry while they
    // are unset.
    QStringList withoutPictures = kKeysInOrder;
    withoutPictures.removeAll("micon");
    withoutPictures.removeAll("picn");
    withoutPictures.removeAll("pich");
    EXPECT_EQ(store.Keys(), withoutPictures);

    button.setMouseIcon(QPixmap::fromImage(Square(qRgb(1, 2, 3))));
    button.setPictureNormal(ButtonPicture::FromBitmap(Square(qRgb(255, 0, 0))));
    button.setPictureOver(ButtonPicture::FromBitmap(Square(qRgb(0, 255, 0))));
    platform::MemoryPropertyStore full;
    button.WriteProperties(full);
    EXPECT_EQ(full.Keys(), kKeysInOrder);
}

TEST(ButtonPersistence, RoundTrip) {
    Button source;
    source.setButtonType(Button::TypeGradientFramed);
    source.setCaption("&Cancel");
    // False for the enabled, focus mark and mask flags differs from what an empty store gives, so
    // a lost key would show in the target.
    source.setEnabled(false);
    source.setFont(platform::ControlFont("DejaVu Sans", 11));
    source.setColorScheme(2);
    source.setShowFocusRect(false);
    // A value with the top bit set has to come back as it is, not turned into a plain colour.
    source.setBackColor(0x8000000D);
    source.setBackOver(0x112233);
    source.setForeColor(0x445566);
    source.setForeOver(0x778899);
    source.setMaskColor(0xFF00FF);
    source.setUseMaskColor(false);
    source.setSoftBevel(true);
    source.setPicturePosition(3);
    source.setUseGreyscale(true);
    source.setSpecialEffect(2);
    source.setCheckBoxBehaviour(true);
    source.setValue(true);
    source.setPictureNormal(ButtonPicture::FromBitmap(Square(qRgb(255, 0, 0))));
    source.setPictureOver(ButtonPicture::FromIcon(Square(qRgb(0, 0, 255))));
    platform::MemoryPropertyStore store;
    source.WriteProperties(store);

    Button target;
    target.ReadProperties(store);
    EXPECT_EQ(target.ButtonType(), Button::TypeGradientFramed);
    EXPECT_EQ(target.Caption(), "&Cancel");
    // No key holds the access key; it has to be worked out again from the caption, c from
    // "&Cancel".
    EXPECT_EQ(target.AccessKey(), QChar('c'));
    EXPECT_FALSE(target.Enabled());
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(target.Font(), source.Font());
    EXPECT_EQ(target.ColorScheme(), 2);
    EXPECT_FALSE(target.ShowFocusRect());
    EXPECT_EQ(target.BackColor(), 0x8000000Du);
    EXPECT_EQ(target.BackOver(), 0x112233u);
    EXPECT_EQ(target.ForeColor(), 0x445566u);
    EXPECT_EQ(target.ForeOver(), 0x778899u);
    EXPECT_EQ(target.MaskColor(), 0xFF00FFu);
    EXPECT_FALSE(target.UseMaskColor());
    EXPECT_TRUE(target.SoftBevel());
    EXPECT_EQ(target.PicturePosition(), 3);
    EXPECT_TRUE(target.UseGreyscale());
    EXPECT_EQ(target.SpecialEffect(), 2);
    EXPECT_TRUE(target.CheckBoxBehaviour());
    EXPECT_TRUE(target.Value());
    EXPECT_EQ(target.PictureNormal(), source.PictureNormal());
    EXPECT_EQ(target.PictureOver(), source.PictureOver());
    // The picture's rectangle is not stored either, so 8 shows that it was computed from the 8 x 8
    // picture while reading.
    EXPECT_EQ(target.PictureRect().Width(), 8);
}

TEST(ButtonPersistence, ReadingAnEmptyStoreGivesTheDefaults) {
    Button button;
    // These differ from the defaults, so a read that left them alone would fail.
    button.setCaption("old");
    button.setButtonType(7);
    button.setColorScheme(3);
    button.setEnabled(false);
    const platform::MemoryPropertyStore empty;
    button.ReadProperties(empty);
    EXPECT_EQ(button.ButtonType(), Button::TypeStandard);
    EXPECT_EQ(button.ColorScheme(), 1);
    EXPECT_TRUE(button.Enabled());
    EXPECT_TRUE(button.ShowFocusRect());
    EXPECT_TRUE(button.UseMaskColor());
    EXPECT_EQ(button.Caption(), "");
    EXPECT_EQ(button.BackColor(), 0xC8D0D4u);
    EXPECT_EQ(button.BackOver(), 0xC8D0D4u);
    EXPECT_EQ(button.ForeColor(), 0u);
    EXPECT_EQ(button.ForeOver(), 0u);
    EXPECT_EQ(button.MaskColor(), 0xC0C0C0u);
    EXPECT_EQ(button.MousePointer(), Button::kPointerArrow);
    EXPECT_TRUE(button.PictureNormal().IsNull());
    EXPECT_FALSE(button.HandPointer());
}

TEST(ButtonPersistence, HoverColoursDefaultToTheColoursJustRead) {
    platform::MemoryPropertyStore store;
    // BCOLO and FCOLO are absent, so the hover colours take the values just stored rather than the
    // fixed 0xC8D0D4 and 0. This needs BCOL and FCOL to be read before them.
    store.WriteProperty("BCOL", 0x123456);
    store.WriteProperty("FCOL", 0x654321);
    Button button;
    button.ReadProperties(store);
    EXPECT_EQ(button.BackOver(), 0x123456u);
    EXPECT_EQ(button.ForeOver(), 0x654321u);
}

TEST(ButtonPersistence, KeysIgnoreLetterCase) {
    platform::MemoryPropertyStore store;
    store.WriteProperty("btype", 9);
    store.WriteProperty("Tx", "Hello");
    store.WriteProperty("picPos", 4);
    Button button;
    button.ReadProperties(store);
    EXPECT_EQ(button.ButtonType(), 9);
    EXPECT_EQ(button.Caption(), "Hello");
    EXPECT_EQ(button.PicturePosition(), 4);
}

TEST(ButtonPersistence, HandPointerReplacesThePointerRead) {
    platform::MemoryPropertyStore store;
    store.WriteProperty("MPTR", 3);
    store.WriteProperty("HAND", true);
    Button button;
    button.ReadProperties(store);
    EXPECT_EQ(button.MousePointer(), Button::kPointerCustom);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    // MPTR is still 3 in the store, but a false HAND also decides the pointer and gives the arrow.
    store.WriteProperty("HAND", false);
    button.ReadProperties(store);
    EXPECT_EQ(button.MousePointer(), Button::kPointerArrow);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
}

using ButtonReading = ButtonFixture;

TEST_F(ButtonReading, DerivesNoColoursAndDoesNotPaint) {
    const ButtonColors before = button_->Colors();
    const qint64 drawn = button_->SurfaceImage().cacheKey();
    platform::MemoryPropertyStore store;
    store.WriteProperty("COLTYPE", 3);
    store.WriteProperty("BTYPE", 1);
    button_->ReadProperties(store);
    EXPECT_EQ(button_->Colors(), before);
    EXPECT_EQ(button_->SurfaceImage().cacheKey(), drawn);
    // The next showing derives and paints.
    button_->hide();
    button_->show();
    EXPECT_EQ(button_->Colors().FaceColor, 0xC0C0C0u);
    EXPECT_NE(button_->SurfaceImage().cacheKey(), drawn);
}

}  // namespace
