// progressbar.png: every drawing style at 0, 10, 50 and 100 per cent, without
// and with caption, at the main window's 281 x 25 pixels; then the styles that
// can stand upright, at 25 x 281.
#include <QCoreApplication>
#include <QDir>
#include <QResizeEvent>
#include <array>

#include "controls/gallery/gallery.h"
#include "controls/gallery/gallery_sheet.h"
#include "controls/progressbar/xp_progressbar.h"

namespace {

constexpr int kBarWidth = 281;
constexpr int kBarHeight = 25;
constexpr std::uint32_t kWindowBarColor = 0xA85E33;
// One column per entry; the sheet width counts four columns and the upright labels step back over
// eight bars, so a change in length has to be carried to both.
constexpr std::array<int, 4> kPercents = {0, 10, 50, 100};
constexpr int kMargin = 12;
constexpr int kSpacing = 8;
constexpr int kStyleLabelWidth = 150;
constexpr int kStyleCount = 10;
// The upright part draws styles 0 up to this number and takes their names from the start of
// kStyleNames.
constexpr int kUprightStyleCount = 3;

const char* const kStyleNames[kStyleCount] = {
    "0 ScrollingBlocks",  "1 ScrollingSmooth",  "2 ScrollingSearching", "3 ScrollingFlat",
    "4 ScrollingEtched",  "5 ScrollingShaded",  "6 ScrollingDark",      "7 ScrollingHatch",
    "8 ScrollingPicture", "9 ScrollingMetallic"};

// A small two-colour tile for the picture style.
QImage PatternTile() {
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            // Squares of four pixels in a chequered pattern: pixel (5, 2) gives 1 + 0, odd, and is
            // light; pixel (5, 6) gives 1 + 1, even, and is blue. Two squares fit each side, so
            // the tile repeats without a seam.
            tile.setPixel(x, y,
                          ((x / 4 + y / 4) % 2 == 0) ? qRgb(51, 94, 168) : qRgb(214, 226, 245));
        }
    }
    return tile;
}

// The bar is never shown as a window; its picture is read from the surface it draws on, after the
// last setter has run.
QImage DrawBar(int style, int orientation, int percent, bool caption, int width, int height) {
    XP_ProgressBar bar;
    bar.resize(width, height);
    // Qt holds back the resize event of a hidden widget until it is shown, so it is sent by hand
    // here to let the bar learn its size.
    QResizeEvent resized(bar.size(), QSize());
    QCoreApplication::sendEvent(&bar, &resized);
    bar.setColor(kWindowBarColor);
    // Cross-hatch, as every control loaded from a form has it by default.
    bar.setBrushStyle(4);
    bar.setImage(PatternTile());
    bar.setOrientation(orientation);
    bar.setScrolling(style);
    bar.setShowText(caption);
    bar.setValue(percent);
    // The copy has pixels of its own and so outlives the bar, which is destroyed on return.
    return bar.WindowSurface().Image().copy(0, 0, width, height);
}

}  // namespace

// Lays out the sheet from top to bottom before creating it: the horizontal bars start at 26, their
// 20 rows of 33 pixels end at 686, and the upright part starts at 698. The width is that of the
// wider part, here 12 + 150 + 4 * 289 = 1318 against 816 for the upright bars.
bool WriteProgressBarGallery(const QString& dir) {
    const int columnWidth = kBarWidth + kSpacing;
    const int rowHeight = kBarHeight + kSpacing;
    const int horizontalTop = kMargin + GallerySheet::kLabelHeight;
    const int uprightTop = horizontalTop + kStyleCount * 2 * rowHeight + kMargin;
    const int uprightBarsTop = uprightTop + GallerySheet::kLabelHeight;
    const int uprightColumn = kBarHeight + kSpacing;
    const int uprightCount = kUprightStyleCount * static_cast<int>(kPercents.size()) * 2;
    const int width = std::max(kMargin + kStyleLabelWidth + columnWidth * 4,
                               kMargin * 2 + uprightColumn * uprightCount);
    const int height = uprightBarsTop + kBarWidth + GallerySheet::kLabelHeight + kMargin;
    GallerySheet sheet(width, height);

    for (std::size_t i = 0; i < kPercents.size(); ++i) {
        sheet.Label(kMargin + kStyleLabelWidth + columnWidth * static_cast<int>(i), kMargin,
                    QStringLiteral("%1 %").arg(kPercents[i]));
    }
    for (int style = 0; style < kStyleCount; ++style) {
        for (int caption = 0; caption < 2; ++caption) {
            // Each style takes two rows, first without and then with caption: style 3 with caption
            // is row 7, at 26 + 7 * 33 = 257.
            const int y = horizontalTop + (style * 2 + caption) * rowHeight;
            sheet.Label(kMargin, y + 6,
                        QString::fromLatin1(kStyleNames[style]) +
                            (caption ? QStringLiteral(", caption") : QString()));
            for (std::size_t i = 0; i < kPercents.size(); ++i) {
                sheet.Place(kMargin + kStyleLabelWidth + columnWidth * static_cast<int>(i), y,
                            DrawBar(style, XP_ProgressBar::OrientationHorizontal, kPercents[i],
                                    caption != 0, kBarWidth, kBarHeight));
            }
        }
    }

    sheet.Label(kMargin, uprightTop,
                QStringLiteral("Upright, styles 0-2, each at 0 / 10 / 50 / 100 %, without and "
                               "with caption"));
    // Runs on across all styles, so the 24 upright bars stand side by side in a single line.
    int x = kMargin;
    for (int style = 0; style < kUprightStyleCount; ++style) {
        for (int caption = 0; caption < 2; ++caption) {
            for (int percent : kPercents) {
                // Width and height change places for the upright bars, 25 x 281.
                sheet.Place(x, uprightBarsTop,
                            DrawBar(style, XP_ProgressBar::OrientationVertical, percent,
                                    caption != 0, kBarHeight, kBarWidth));
                x += uprightColumn;
            }
        }
        // By now x lies past the style's eight bars, four percentages without and four with
        // caption; stepping back eight columns puts the name under the first of them. For style 0
        // that is 276 - 264 = 12.
        sheet.Label(x - uprightColumn * 8, uprightBarsTop + kBarWidth + 2,
                    QString::fromLatin1(kStyleNames[style]));
    }
    return sheet.Save(QDir(dir).filePath(QStringLiteral("progressbar.png")));
}
