// A new instance's initial properties, and reading and writing the persisted
// properties through the host's property store.
#include "controls/button/button.h"
#include "platform/property_store.h"
#include "platform/system_colors.h"

namespace {

// Serves both a new instance and a store without MCOL, so the two start from the same mask colour.
constexpr std::uint32_t kDefaultMaskColor = 0xC0C0C0;

// Asked for at each call rather than kept, so a missing colour falls back to the system colours of
// the moment.
std::uint32_t SystemButtonFace() {
    return platform::SystemColor(platform::ColorButtonFace);
}
std::uint32_t SystemButtonText() {
    return platform::SystemColor(platform::ColorButtonText);
}

// Colours are kept as 32-bit signed integers, as the store holds them.
QVariant ColorValue(std::uint32_t color) {
    // Values with the top bit set turn negative: 0x80000012 is kept as -2147483630.
    return QVariant(static_cast<std::int32_t>(color));
}

std::uint32_t ReadColor(const platform::PropertyStore& store, const char* key,
                        std::uint32_t defaultColor) {
    // Reads through 64 bits and then cuts to 32, so both the negative form and the same colour
    // written as a large positive number come back alike: -2147483630 and 2147483666 both give
    // 0x80000012.
    return static_cast<std::uint32_t>(
        store.ReadProperty(QString::fromLatin1(key), ColorValue(defaultColor)).toLongLong());
}

// The default is what the store is asked to give for a missing key. A value that is present but
// cannot be converted gives 0 instead, as toInt does.
int ReadInt(const platform::PropertyStore& store, const char* key, int defaultValue) {
    return store.ReadProperty(QString::fromLatin1(key), defaultValue).toInt();
}

bool ReadBool(const platform::PropertyStore& store, const char* key, bool defaultValue) {
    return store.ReadProperty(QString::fromLatin1(key), defaultValue).toBool();
}

ButtonPicture ReadPicture(const platform::PropertyStore& store, const char* key) {
    // An empty variant yields a default-constructed picture, which is how a key that was never
    // written reads back.
    return store.ReadProperty(QString::fromLatin1(key), QVariant()).value<ButtonPicture>();
}

void WritePicture(platform::PropertyStore& store, const char* key, const ButtonPicture& picture) {
    // A null picture is left out, and ReadPicture supplies the empty one when the key is absent.
    if (!picture.IsNull()) {
        store.WriteProperty(QString::fromLatin1(key), QVariant::fromValue(picture));
    }
}

}  // namespace

// Sets up a new instance that has nothing stored yet. Type and scheme are set before the colours
// are computed, and caption and font before the layout.
void Button::InitProperties(const QString& displayName, const QFont& formFont) {
    enabled_ = true;
    showFocusRect_ = true;
    useMaskColor_ = true;
    caption_ = displayName;
    font_ = formFont;
    buttonType_ = TypeStandard;
    colorScheme_ = buttoncolors::SchemeSystem;
    // Has to run before the lines below, which copy the face and text colours it leaves in colors_
    // into the custom colours.
    ComputeColors();
    backColor_ = colors_.FaceColor;
    backOver_ = colors_.FaceColor;
    maskColor_ = kDefaultMaskColor;
    foreColor_ = colors_.TextColor;
    foreOver_ = colors_.TextColor;
    LayoutContent();
}

// Loads the fields first and brings size, layout and access key up to date at the end, once their
// inputs are in place. Some defaults are values read a moment earlier, so the order of the reads
// matters too.
void Button::ReadProperties(const platform::PropertyStore& store) {
    buttonType_ = ReadInt(store, "BTYPE", TypeStandard);
    caption_ = store.ReadProperty(QStringLiteral("TX"), QString()).toString();
    enabled_ = ReadBool(store, "ENAB", true);
    // Without a stored font the current one is kept, since it is passed as the default itself.
    font_ = store.ReadProperty(QStringLiteral("FONT"), QVariant::fromValue(font_)).value<QFont>();
    colorScheme_ = ReadInt(store, "COLTYPE", buttoncolors::SchemeSystem);
    showFocusRect_ = ReadBool(store, "FOCUSR", true);
    backColor_ = ReadColor(store, "BCOL", SystemButtonFace());
    // Falls back to the back colour just read, not to the system's, so a store with BCOL alone
    // gives the same colour for both. FCOLO follows FCOL in the same way.
    backOver_ = ReadColor(store, "BCOLO", backColor_);
    foreColor_ = ReadColor(store, "FCOL", SystemButtonText());
    foreOver_ = ReadColor(store, "FCOLO", foreColor_);
    maskColor_ = ReadColor(store, "MCOL", kDefaultMaskColor);
    mousePointer_ = static_cast<std::int16_t>(ReadInt(store, "MPTR", 0));
    mouseIcon_ = store.ReadProperty(QStringLiteral("MICON"), QVariant()).value<QPixmap>();
    // Cleared before the pointer shape is applied from the pointer and icon just read; the hand
    // setting follows further down through its setter.
    handImage_ = false;
    ApplyPointerShape();
    pictureNormal_ = ReadPicture(store, "PICN");
    pictureOver_ = ReadPicture(store, "PICH");
    useMaskColor_ = ReadBool(store, "UMCOL", true);
    softBevel_ = ReadBool(store, "SOFT", false);
    picturePosition_ = ReadInt(store, "PICPOS", PictureLeft);
    useGreyscale_ = ReadBool(store, "NGREY", false);
    specialEffect_ = ReadInt(store, "FX", EffectNone);
    setHandPointer(ReadBool(store, "HAND", false));
    checkBoxBehaviour_ = ReadBool(store, "CHECK", false);
    value_ = ReadBool(store, "VALUE", false);

    // The qualified call goes straight to the base class, so Qt's own enabled state follows the
    // field that was just read.
    QWidget::setEnabled(enabled_);
    // The picture is measured before the layout because the caption's place depends on the
    // picture's size.
    MeasurePicture();
    LayoutContent();
    // Needs the new caption, from which it derives the access key, and replaces the grab of an
    // earlier one.
    UpdateAccessKey();
}

// The counterpart of ReadProperties: keys and value forms must match there, or a saved setting
// comes back as its default. Apart from the icon and the two pictures, values are written even
// when they equal the default.
void Button::WriteProperties(platform::PropertyStore& store) const {
    store.WriteProperty(QStringLiteral("BTYPE"), buttonType_);
    store.WriteProperty(QStringLiteral("TX"), caption_);
    store.WriteProperty(QStringLiteral("ENAB"), enabled_);
    store.WriteProperty(QStringLiteral("FONT"), QVariant::fromValue(font_));
    store.WriteProperty(QStringLiteral("COLTYPE"), colorScheme_);
    store.WriteProperty(QStringLiteral("FOCUSR"), showFocusRect_);
    store.WriteProperty(QStringLiteral("BCOL"), ColorValue(backColor_));
    store.WriteProperty(QStringLiteral("BCOLO"), ColorValue(backOver_));
    store.WriteProperty(QStringLiteral("FCOL"), ColorValue(foreColor_));
    store.WriteProperty(QStringLiteral("FCOLO"), ColorValue(foreOver_));
    store.WriteProperty(QStringLiteral("MCOL"), ColorValue(maskColor_));
    store.WriteProperty(QStringLiteral("MPTR"), mousePointer_);
    // Left out when there is no icon; reading then gives a null pixmap again.
    if (!mouseIcon_.isNull()) {
        store.WriteProperty(QStringLiteral("MICON"), QVariant::fromValue(mouseIcon_));
    }
    WritePicture(store, "PICN", pictureNormal_);
    WritePicture(store, "PICH", pictureOver_);
    store.WriteProperty(QStringLiteral("UMCOL"), useMaskColor_);
    store.WriteProperty(QStringLiteral("SOFT"), softBevel_);
    store.WriteProperty(QStringLiteral("PICPOS"), picturePosition_);
    store.WriteProperty(QStringLiteral("NGREY"), useGreyscale_);
    store.WriteProperty(QStringLiteral("FX"), specialEffect_);
    store.WriteProperty(QStringLiteral("HAND"), handPointer_);
    store.WriteProperty(QStringLiteral("CHECK"), checkBoxBehaviour_);
    store.WriteProperty(QStringLiteral("VALUE"), value_);
}
