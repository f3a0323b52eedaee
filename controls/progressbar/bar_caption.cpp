// The caption of XP_ProgressBar: the percentage or "Searching..", centred, and
// in styles 6 and 9 redrawn in a second colour where it lies over the fill.
#include "controls/progressbar/bar_colors.h"
#include "controls/progressbar/bar_painter.h"
#include "platform/checked_int.h"
#include "platform/rounding.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSilver = 0xC0C0C0;

// Selects a font into a surface for one drawing step and puts the previous one back.
class SelectedFont {
  public:
    // The old font is copied before the new one is set. The surface is held by reference and must
    // outlive this object.
    SelectedFont(platform::RasterSurface& surface, const QFont& font)
        : surface_(surface), previous_(surface.Font()) {
        surface_.SetFont(font);
    }
    ~SelectedFont() { surface_.SetFont(previous_); }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

  private:
    platform::RasterSurface& surface_;
    QFont previous_;
};

}  // namespace

// The searching style has no percentage to tell, so percent is ignored there.
QString xp_progressbar::CaptionText(std::int32_t scrolling, std::int32_t percent) {
    return scrolling == XP_ProgressBar::ScrollingSearching
               ? QStringLiteral("Searching..")
               : QString::number(percent) + QStringLiteral(" %");
}

// Draws in up to two passes: the whole caption in its base colour, then, for the two-coloured
// styles, the part over the fill. The font must be selected before CentreCaption measures the
// text; the block ends first because the second pass selects the font itself.
BarStatus BarPainter::DrawBarCaption() {
    const bool twoColoured =
        look_.scrolling == ScrollingDark || look_.scrolling == ScrollingMetallic;
    const QString text = xp_progressbar::CaptionText(look_.scrolling, percent_);
    if (!look_.showText) {
        return BarStatus::Ok;
    }
    {
        SelectedFont selected(surface_, look_.font);
        surface_.SetBackgroundMode(platform::BackgroundMode::Transparent);
        surface_.SetTextColor(look_.scrolling == ScrollingDark ? kSilver : kBlack);
        const BarStatus status = CentreCaption(text);
        if (status != BarStatus::Ok) {
            return status;
        }
        const double edge = percent_ / 100.0 * geometry_.clientRect.right;
        // Once the fill reaches past the caption, the second pass covers all of it and the first
        // is skipped. With a right edge of 281 and a caption from 125 to 156, 50 % puts the edge
        // at 140.5 and both passes run; at 100 % only the second does.
        if (!(twoColoured && edge > geometry_.textRect.right)) {
            surface_.DrawText(geometry_.textRect, text);
        }
    }
    if (twoColoured) {
        return DrawInverseCaption(text);
    }
    return BarStatus::Ok;
}

// Leaves textRect untouched unless all four sides fit into 32 bits. A text 31 wide in a client
// area 281 wide starts at 140.5 - 15.5 = 125 and ends at 156.
BarStatus BarPainter::CentreCaption(const QString& text) {
    const platform::Size size = surface_.MeasureText(text);
    const auto left = platform::RoundToInt32(geometry_.clientRect.right / 2.0 - size.width / 2.0);
    const auto top = platform::RoundToInt32(geometry_.clientRect.bottom / 2.0 - size.height / 2.0);
    const auto right = left ? platform::CheckedAdd(*left, size.width) : std::nullopt;
    const auto bottom = top ? platform::CheckedAdd(*top, size.height) : std::nullopt;
    if (!right || !bottom) {
        return BarStatus::Overflow;
    }
    geometry_.textRect = {*left, *top, *right, *bottom};
    return BarStatus::Ok;
}

// Needs the textRect that CentreCaption has just set.
BarStatus BarPainter::DrawInverseCaption(const QString& text) {
    const double edge = percent_ / 100.0 * geometry_.clientRect.right;
    // The fill has not reached the caption yet: at 10 % of 281 the edge is 28.1, left of a caption
    // starting at 125.
    if (edge < geometry_.textRect.left) {
        return BarStatus::Ok;
    }
    SelectedFont selected(surface_, look_.font);
    surface_.SetBackgroundMode(platform::BackgroundMode::Transparent);
    surface_.SetTextColor(look_.scrolling == ScrollingDark ? L(80) : kWhite);
    const auto right = platform::RoundToInt32(edge);
    if (!right) {
        return BarStatus::Overflow;
    }
    // Only the right side moves, so the text keeps its starting point and lies over the first
    // pass. The changed value stays in geometry_ until the caption is centred again.
    geometry_.textRect.right = *right;
    surface_.DrawText(geometry_.textRect, text);
    return BarStatus::Ok;
}
