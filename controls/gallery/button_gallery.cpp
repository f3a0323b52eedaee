// button.png: every button style in its up, hovered, pressed, focused and
// disabled looks with the captions "Convert" and "&Cancel" at the main
// window's 90 x 25 pixels, in the system scheme and in one row each of the
// custom and classic grey schemes; then every style with a small picture in
// the five picture positions, greyscale, the three relief effects and
// disabled.
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <array>
#include <functional>

#include "controls/button/button.h"
#include "controls/gallery/gallery.h"
#include "controls/gallery/gallery_fonts.h"
#include "controls/gallery/gallery_sheet.h"

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kPictureButtonHeight = 44;
constexpr int kMargin = 12;
constexpr int kSpacing = 8;
constexpr int kLabelWidth = 170;
// Space around the button on each side of its host; a 90 x 25 button thus sits in a 110 x 45 host.
constexpr int kHostInset = 10;
// Styles 1 to 14 and one row for a number past the last style; the two scheme rows are counted
// separately in WriteButtonGallery.
constexpr int kStyleRows = 15;
constexpr int kOutOfRangeStyle = 15;
// The parent's background, so that the transparent style and the cut corners show.
const QColor kHostBackground(236, 233, 216);
// Must equal the grey that GalleryPicture fills its image with, or the picture's background would
// show as a square.
constexpr std::uint32_t kMaskColor = 0xC0C0C0;

enum class Look { Up, Hovered, Down, Focused, Disabled };
// The order sets the columns of the style grid, and kLookNames is read with the same index, so
// both must change together.
constexpr std::array<Look, 5> kLooks = {Look::Up, Look::Hovered, Look::Down, Look::Focused,
                                        Look::Disabled};
const char* const kLookNames[] = {"up", "hovered", "down", "focused", "disabled"};

// Styles count from 1, so entry 0 is an empty filler that lets the style number serve as the
// index.
const char* const kStyleNames[] = {
    "",
    "1 TypeOutlinedBevel",
    "2 TypeStandard",
    "3 TypeRoundedGradient",
    "4 TypeRoundedOutline",
    "5 TypeEtched",
    "6 TypeThinBevel",
    "7 TypeSingleBevel",
    "8 TypeHoverBevel",
    "9 TypeHighlight",
    "10 TypePictureOnly",
    "11 TypeTransparent",
    "12 TypeHover3D",
    "13 TypeOval",
    "14 TypeGradientFramed",
};

// The range check keeps the index inside the table; 15 gives "15 (out of range)".
QString StyleName(int style) {
    if (style >= 1 && style <= 14) {
        return QString::fromLatin1(kStyleNames[style]);
    }
    return QStringLiteral("%1 (out of range)").arg(style);
}

using Setup = std::function<void(Button&)>;

// A small picture as a host would hand one over: a coloured shape on the mask colour.
ButtonPicture GalleryPicture() {
    // This format carries no alpha, so the mask colour alone marks what is see-through.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&image);
    painter.setPen(QColor(128, 32, 0));
    painter.setBrush(QColor(230, 96, 20));
    // QPainter does not smooth edges unless told to, so no pixel blends with the mask colour and
    // escapes the masking.
    painter.drawEllipse(1, 1, 13, 13);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 120));
    painter.drawRect(5, 5, 4, 4);
    return ButtonPicture::FromBitmap(image);
}

// Sends the event straight to the button, aimed at its centre, and returns once it has been
// handled. Buttons held after the event are passed separately: on a release none is left, on a
// press it is the pressed one, and a move passes NoButton for both.
void SendMouse(Button& button, QEvent::Type type, Qt::MouseButton pressed) {
    const QPointF local(kButtonWidth / 2.0, button.height() / 2.0);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : pressed;
    QMouseEvent event(type, local, button.mapToGlobal(local), pressed, held, Qt::NoModifier);
    QApplication::sendEvent(&button, &event);
}

// Needs a button that is already set up and shown. Down leaves the mouse button pressed;
// DrawButton sends the matching release.
void BringAbout(Button& button, Look look) {
    switch (look) {
        case Look::Up:
            break;
        case Look::Hovered:
            SendMouse(button, QEvent::MouseMove, Qt::NoButton);
            break;
        case Look::Down:
            // The pointer enters before it presses, as it would with a real mouse.
            SendMouse(button, QEvent::MouseMove, Qt::NoButton);
            SendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        case Look::Focused: {
            // The event is delivered directly, so the look does not depend on the host window
            // being the active one.
            QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(&button, &focus);
            break;
        }
        case Look::Disabled:
            button.setEnabled(false);
            break;
    }
}

// The button as its window shows it: the parent's background where its shape is cut away.
QImage DrawButton(int height, const Setup& setup, Look look) {
    // Each picture gets a host and button of its own, so no state carries over from one look to
    // the next. The host owns the button through the parent link and deletes it on return.
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, kHostBackground);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.setGeometry(0, 0, kButtonWidth + 2 * kHostInset, height + 2 * kHostInset);
    auto* button = new Button(&host);
    button->setGeometry(kHostInset, kHostInset, kButtonWidth, height);
    // These defaults come before setup, so that a row can override them, as the custom scheme row
    // does with setColorScheme(2).
    button->setColorScheme(1);
    button->setShowFocusRect(true);
    button->setMaskColor(kMaskColor);
    button->setUseMaskColor(true);
    button->setFont(GalleryButtonFont());
    setup(*button);
    host.show();
    button->Refresh();
    BringAbout(*button, look);
    // Grabbing from the host rather than from the button brings in the background behind cut
    // corners and transparent parts. The image is taken before the release below, which would end
    // the pressed look.
    const QImage shown = host.grab(button->geometry()).toImage();
    if (look == Look::Down) {
        SendMouse(*button, QEvent::MouseButtonRelease, Qt::LeftButton);
    }
    return shown;
}

// Ten columns: five looks for each of two captions. The column is c * 5 + l, so "&Cancel" in its
// down look is 1 * 5 + 2 = 7 and starts at x = 12 + 170 + 7 * 98 = 868.
void DrawStyleGrid(GallerySheet& sheet, int top) {
    const int column = kButtonWidth + kSpacing;
    const int row = kButtonHeight + kSpacing;
    const QString captions[] = {QStringLiteral("Convert"), QStringLiteral("&Cancel")};
    for (int c = 0; c < 2; ++c) {
        for (std::size_t l = 0; l < kLooks.size(); ++l) {
            const int index = c * static_cast<int>(kLooks.size()) + static_cast<int>(l);
            sheet.Label(kMargin + kLabelWidth + index * column, top,
                        QString::fromLatin1(kLookNames[l]));
        }
    }
    struct Row {
        QString name;
        Setup setup;
    };
    std::vector<Row> rows;
    for (int i = 0; i < kStyleRows; ++i) {
        // Rows 0 to 13 become styles 1 to 14, and row 14 takes the number beyond them.
        const int style = i < 14 ? i + 1 : kOutOfRangeStyle;
        // The style is captured by value because the setup runs after this loop has ended.
        rows.push_back({StyleName(style), [style](Button& b) { b.setButtonType(style); }});
    }
    rows.push_back({QStringLiteral("2 custom scheme"), [](Button& b) {
                        b.setButtonType(Button::TypeStandard);
                        b.setColorScheme(2);
                        b.setBackColor(0xE8D8C8);
                        b.setBackOver(0xC8E8F8);
                        b.setForeColor(0x603010);
                        b.setForeOver(0x0000A0);
                    }});
    rows.push_back({QStringLiteral("2 classic grey scheme"), [](Button& b) {
                        b.setButtonType(Button::TypeStandard);
                        b.setColorScheme(3);
                    }});
    // The column names take up the first label height, and the rows start below them.
    const int gridTop = top + GallerySheet::kLabelHeight;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = gridTop + static_cast<int>(r) * row;
        sheet.Label(kMargin, y + 6, rows[r].name);
        for (int c = 0; c < 2; ++c) {
            for (std::size_t l = 0; l < kLooks.size(); ++l) {
                const int index = c * static_cast<int>(kLooks.size()) + static_cast<int>(l);
                const QString caption = captions[c];
                const Setup& base = rows[r].setup;
                // The lambda holds references to caption and base; DrawButton runs it before
                // returning, while both still exist.
                const QImage button = DrawButton(
                    kButtonHeight,
                    [&](Button& b) {
                        b.setCaption(caption);
                        base(b);
                    },
                    kLooks[l]);
                sheet.Place(kMargin + kLabelWidth + index * column, y, button);
            }
        }
    }
}

// One column per variant and one row per style. WriteButtonGallery counts the 12 columns and 14
// rows as plain numbers, so a new variant needs a wider sheet there.
void DrawPictureGrid(GallerySheet& sheet, int top) {
    const int column = kButtonWidth + kSpacing;
    const int row = kPictureButtonHeight + kSpacing;
    struct Variant {
        const char* name;
        Setup setup;
        Look look;
    };
    // Each variant changes one setting or only the look, so a column shows that single difference
    // against the button's other defaults.
    const Variant variants[] = {
        {"left", [](Button& b) { b.setPicturePosition(0); }, Look::Up},
        {"right", [](Button& b) { b.setPicturePosition(1); }, Look::Up},
        {"top", [](Button& b) { b.setPicturePosition(2); }, Look::Up},
        {"bottom", [](Button& b) { b.setPicturePosition(3); }, Look::Up},
        {"behind", [](Button& b) { b.setPicturePosition(4); }, Look::Up},
        {"greyscale", [](Button& b) { b.setUseGreyscale(true); }, Look::Up},
        {"embossed", [](Button& b) { b.setSpecialEffect(1); }, Look::Up},
        {"engraved", [](Button& b) { b.setSpecialEffect(2); }, Look::Up},
        {"shadowed", [](Button& b) { b.setSpecialEffect(3); }, Look::Up},
        {"hovered", [](Button&) {}, Look::Hovered},
        {"down", [](Button&) {}, Look::Down},
        {"disabled", [](Button&) {}, Look::Disabled},
    };
    for (std::size_t v = 0; v < std::size(variants); ++v) {
        sheet.Label(kMargin + kLabelWidth + static_cast<int>(v) * column, top,
                    QString::fromLatin1(variants[v].name));
    }
    // Made once and given to every button in the grid.
    const ButtonPicture picture = GalleryPicture();
    const int gridTop = top + GallerySheet::kLabelHeight;
    for (int style = 1; style <= 14; ++style) {
        const int y = gridTop + (style - 1) * row;
        // Centres the 14-pixel label on the 44-pixel button: (44 - 14) / 2 = 15.
        sheet.Label(kMargin, y + 15, StyleName(style));
        for (std::size_t v = 0; v < std::size(variants); ++v) {
            const Variant& variant = variants[v];
            const QImage button = DrawButton(
                kPictureButtonHeight,
                [&](Button& b) {
                    b.setButtonType(style);
                    b.setCaption(QStringLiteral("Convert"));
                    b.setPictureNormal(picture);
                    // Runs last, so the variant's setting is applied to a button that already has
                    // its style, caption and picture.
                    variant.setup(b);
                },
                variant.look);
            sheet.Place(kMargin + kLabelWidth + static_cast<int>(v) * column, y, button);
        }
    }
}

}  // namespace

// The sheet has a fixed size, so everything is measured before drawing. The style grid is 14 + 17
// * 33 = 575 high, which puts the picture grid at 12 + 575 + 12 = 599; with its 742 pixels and the
// lower margin the sheet is 1353 high.
bool WriteButtonGallery(const QString& dir) {
    const int styleGridHeight =
        GallerySheet::kLabelHeight + (kStyleRows + 2) * (kButtonHeight + kSpacing);
    const int pictureTop = kMargin + styleGridHeight + kMargin;
    const int pictureGridHeight =
        GallerySheet::kLabelHeight + 14 * (kPictureButtonHeight + kSpacing);
    // Sized for the 12 columns of the picture grid, the wider of the two; the style grid has 10.
    // That gives 24 + 170 + 12 * 98 = 1370.
    const int width = kMargin * 2 + kLabelWidth + 12 * (kButtonWidth + kSpacing);
    const int height = pictureTop + pictureGridHeight + kMargin;
    GallerySheet sheet(width, height);
    DrawStyleGrid(sheet, kMargin);
    DrawPictureGrid(sheet, pictureTop);
    return sheet.Save(dir + QStringLiteral("/button.png"));
}
