// Text on a raster surface: one-line and word-wrapped captions with access-key
// underlines, laid out by Qt's text engine at the surface's 96 dots per inch.
#include <QFontMetrics>
#include <QPainter>

#include "platform/color_value.h"
#include "platform/font_families.h"
#include "platform/raster_surface.h"
#include "platform/system_colors.h"

namespace platform {
namespace {

constexpr int kSingleLineFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
constexpr int kWrappedFlags =
    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Height of the layout box when only the width matters.
constexpr int kUnboundedHeight = 1 << 20;

// Hidden access keys take no room either: the layout is the same.
int DrawingFlags(int flags, bool accessKeysShown) {
    return accessKeysShown ? flags : (flags & ~Qt::TextShowMnemonic) | Qt::TextHideMnemonic;
}

QColor ResolvedQColor(std::uint32_t color) {
    return ToQColor(ResolveSystemColor(color));
}

// Measuring must not depend on the surface's size or on a screen, only on the font.
QFontMetrics MetricsFor(const QFont& font) {
    QImage reference(1, 1, QImage::Format_RGB32);
    reference.setDotsPerMeterX(kSurfaceDotsPerMeter);
    reference.setDotsPerMeterY(kSurfaceDotsPerMeter);
    return QFontMetrics(font, &reference);
}

QRect ToQRect(const Rect& rect) {
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

QFont ControlFont(const QString& family, double pointSize) {
    QFont font = WithFamily(QFont(), family);
    font.setPointSizeF(pointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void RasterSurface::SetFont(const QFont& font) {
    font_ = font;
    font_.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoAntialias));
}

Size RasterSurface::MeasureText(const QString& text) const {
    const QSize size = MetricsFor(font_).size(kSingleLineFlags, text);
    return {size.width(), size.height()};
}

Size RasterSurface::MeasureWrappedText(const QString& text, std::int32_t width) const {
    const QRect bounds =
        MetricsFor(font_).boundingRect(QRect(0, 0, width, kUnboundedHeight), kWrappedFlags, text);
    return {bounds.width(), bounds.height()};
}

void RasterSurface::DrawText(const Rect& rect, const QString& text) {
    if (IsNull() || rect.IsEmpty()) {
        return;
    }
    QPainter painter(&image_);
    painter.setClipRect(ToQRect(rect));
    if (backgroundMode_ == BackgroundMode::Opaque) {
        const Size size = MeasureText(text);
        painter.fillRect(QRect(rect.left, rect.top, size.width, size.height),
                         ResolvedQColor(backgroundColor_));
    }
    painter.setFont(font_);
    painter.setPen(ResolvedQColor(textColor_));
    painter.drawText(ToQRect(rect), DrawingFlags(kSingleLineFlags, accessKeysShown_), text);
}

void RasterSurface::DrawWrappedText(const Rect& rect, const QString& text) {
    if (IsNull() || rect.IsEmpty()) {
        return;
    }
    QPainter painter(&image_);
    painter.setClipRect(ToQRect(rect));
    painter.setFont(font_);
    if (backgroundMode_ == BackgroundMode::Opaque) {
        painter.fillRect(painter.boundingRect(ToQRect(rect), kWrappedFlags, text),
                         ResolvedQColor(backgroundColor_));
    }
    painter.setPen(ResolvedQColor(textColor_));
    painter.drawText(ToQRect(rect), DrawingFlags(kWrappedFlags, accessKeysShown_), text);
}

}  // namespace platform
