/*
 * Turns a value into a percentage, has the bar composed from the widget's properties and shows the
 * result. Drawing goes through hdc_, which sethdc points at the off-screen buffer or, without one,
 * at the window surface; a buffered picture is copied to the window surface, and paintEvent shows
 * that. The stored state is the percentage, not the value, so Value calculates back from it. hdc_
 * has to be set before the first draw and again whenever the buffer is replaced.
 */
#include "controls/progressbar/xp_progressbar.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "controls/progressbar/bar_colors.h"
#include "platform/checked_int.h"
#include "platform/rounding.h"
#include "platform/system_colors.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kHighlightReference = platform::kSystemColorFlag | platform::ColorHighlight;

// Persisted defaults; note that BrushStyle's differs from its value at creation.
constexpr int kDefaultBrushStyle = 4;
constexpr int kDefaultMax = 100;
constexpr int kDefaultMin = 0;
constexpr int kDefaultOrientation = 0;
constexpr int kDefaultScrolling = 0;
constexpr bool kDefaultShowText = false;
constexpr int kDefaultValue = 0;

}  // namespace

XP_ProgressBar::XP_ProgressBar(QWidget* parent) : QWidget(parent), font_(platform::ControlFont()) {
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    // The host gives the control its extent; until then it has none, so that the
    // grow-only buffer starts at the first real size, not at a framework default.
    resize(0, 0);
    // setColor below already draws through hdc_, so a surface must be chosen first. At size 0 no
    // buffer is made and it is the window surface.
    sethdc(0);
    sizingWindow_ = this;
    setColor(kHighlightReference);
}

XP_ProgressBar::~XP_ProgressBar() {
    FreeBuffer();
}

// Composes at once so that the caller gets the status, then schedules a paint, which composes
// again. After a failure no paint is requested.
BarStatus XP_ProgressBar::DrawProgressBar() {
    const BarStatus status = Repaint();
    if (status == BarStatus::Ok) {
        update();
    }
    return status;
}

BarStatus XP_ProgressBar::Compose() {
    // The cap is written back to the stored percentage, so a value of 150 with Min 0 and Max 100
    // reads back as 100 after a draw.
    percent_ = std::min(percent_, 100);
    BarLook look;
    const QWidget* sizing = sizingWindow_.data();
    if (sizing != nullptr) {
        look.clientRect = {0, 0, sizing->width(), sizing->height()};
    }
    look.percent = percent_;
    look.color = color_;
    look.orientation = orientation_;
    look.scrolling = scrolling_;
    look.brushStyle = brushStyle_;
    look.showText = showText_;
    look.image = image_;
    look.font = font_;
    return RenderProgressBar(*hdc_, look, geometry_);
}

// With a buffer in use, copying only after success keeps a half-drawn bar off the window surface,
// which still holds the last complete one.
BarStatus XP_ProgressBar::Repaint() {
    const BarStatus status = Compose();
    if (status != BarStatus::Ok) {
        return status;
    }
    if (bufferInUse_) {
        pDraw(&windowSurface_, 0, 0, width(), height(), 0, 0);
    }
    return BarStatus::Ok;
}

void XP_ProgressBar::paintEvent(QPaintEvent* /*event*/) {
    // Moved to a screen of another scale: surfaces at its resolution.
    if (windowSurface_.Scale() != devicePixelRatioF()) {
        sethdc(0);
    }
    // Setters such as setFont and setBrushStyle do not draw; composing on each paint is what makes
    // their changes visible.
    Repaint();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), windowSurface_.Image());
}

void XP_ProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sethdc(0);
}

// --- properties --------------------------------------------------------------

void XP_ProgressBar::setBrushStyle(std::int32_t Style) {
    brushStyle_ = Style;
    emit PropertyChanged(QStringLiteral("BrushStyle"));
}

// A system colour reference is resolved once, here, so a later change of the system colours does
// not reach the bar until the property is set again.
BarStatus XP_ProgressBar::setColor(std::uint32_t lColor) {
    color_ = xp_progressbar::ResolveSysColor(lColor);
    return DrawProgressBar();
}

void XP_ProgressBar::setFont(const QFont& fnt) {
    font_ = fnt;
}

void XP_ProgressBar::sethWnd(QWidget* chWnd) {
    sizingWindow_ = chWnd;
}

// The argument is ignored. EnsureBuffer may have replaced the surface hdc_ points to, so the
// pointer is assigned anew on each call.
void XP_ProgressBar::sethdc(std::intptr_t /*cHdc*/) {
    SyncWindowSurface();
    platform::RasterSurface* buffer = EnsureBuffer(width(), height());
    if (buffer != nullptr) {
        hdc_ = buffer;
        bufferInUse_ = true;
    } else {
        hdc_ = &windowSurface_;
    }
}

BarStatus XP_ProgressBar::setImage(const QImage& handle) {
    image_ = handle;
    emit PropertyChanged(QStringLiteral("Image"));
    return DrawProgressBar();
}

void XP_ProgressBar::setMin(std::int32_t cMin) {
    min_ = cMin;
    emit PropertyChanged(QStringLiteral("Min"));
}

void XP_ProgressBar::setMax(std::int32_t cMax) {
    max_ = cMax;
    emit PropertyChanged(QStringLiteral("Max"));
}

BarStatus XP_ProgressBar::setOrientation(std::int32_t cOrientation) {
    orientation_ = cOrientation;
    emit PropertyChanged(QStringLiteral("Orientation"));
    return DrawProgressBar();
}

BarStatus XP_ProgressBar::setScrolling(std::int32_t lScrolling) {
    scrolling_ = lScrolling;
    emit PropertyChanged(QStringLiteral("Scrolling"));
    return DrawProgressBar();
}

BarStatus XP_ProgressBar::setShowText(bool bShowText) {
    showText_ = bShowText;
    emit PropertyChanged(QStringLiteral("ShowText"));
    return DrawProgressBar();
}

// Rebuilds the value from a whole percentage, so precision is lost: with Min 0 and Max 1000 a
// value of 123 is kept as 12 percent and comes back as 120. An overflow returns 0 and can be told
// from a real 0 only through status, which may be null.
std::int32_t XP_ProgressBar::Value(BarStatus* status) const {
    const double divisor = min_ > 0 ? min_ : 1;
    const auto value = platform::RoundToInt32((percent_ / 100.0) * max_ / divisor);
    if (status != nullptr) {
        *status = value ? BarStatus::Ok : BarStatus::Overflow;
    }
    return value.value_or(0);
}

// The checks return before percent_ changes, so a rejected value leaves the bar as it was. With
// Min 0 and Max 200 a value of 30 becomes 3000 / 200 = 15 percent. Values above 21474836 overflow
// in the multiplication.
BarStatus XP_ProgressBar::setValue(std::int32_t cValue) {
    const auto scaled = platform::CheckedMul(cValue, 100);
    if (!scaled) {
        return BarStatus::Overflow;
    }
    if (max_ == 0) {
        return BarStatus::DivisionByZero;
    }
    // Min is added to the percentage, not subtracted from the value.
    const auto percent = platform::RoundToInt32(static_cast<double>(*scaled) / max_ + min_);
    if (!percent) {
        return BarStatus::Overflow;
    }
    const std::int32_t before = Value();
    percent_ = *percent;
    const BarStatus drawn = DrawProgressBar();
    // Read after the draw because drawing caps percent_: going from 100 to 150 with Min 0 and Max
    // 100 leaves both readings at 100, and no accessibility event is sent.
    const std::int32_t after = Value();
    if (after != before) {
        QAccessibleValueChangeEvent event(this, after);
        QAccessible::updateAccessibility(&event);
    }
    return drawn;
}

QString XP_ProgressBar::CaptionText() const {
    return xp_progressbar::CaptionText(scrolling_, std::min(percent_, 100));
}

// --- persistence -------------------------------------------------------------

void XP_ProgressBar::ReadProperties(const platform::PropertyStore& store) {
    const QVariant font = store.ReadProperty(QStringLiteral("Font"), QVariant());
    if (font.canConvert<QFont>()) {
        setFont(font.value<QFont>());
    }
    // Assigned directly, as image_ is below, so no PropertyChanged is emitted; the setters that
    // follow redraw with both.
    brushStyle_ = store.ReadProperty(QStringLiteral("BrushStyle"), kDefaultBrushStyle).toInt();
    setColor(store.ReadProperty(QStringLiteral("Color"), kHighlightReference).toUInt());
    image_ = store.ReadProperty(QStringLiteral("Image"), QVariant()).value<QImage>();
    setMax(store.ReadProperty(QStringLiteral("Max"), kDefaultMax).toInt());
    setMin(store.ReadProperty(QStringLiteral("Min"), kDefaultMin).toInt());
    setOrientation(store.ReadProperty(QStringLiteral("Orientation"), kDefaultOrientation).toInt());
    setScrolling(store.ReadProperty(QStringLiteral("Scrolling"), kDefaultScrolling).toInt());
    setShowText(store.ReadProperty(QStringLiteral("ShowText"), kDefaultShowText).toBool());
    // Value comes last because setValue computes with Max and Min, which must be loaded by then.
    setValue(store.ReadProperty(QStringLiteral("Value"), kDefaultValue).toInt());
}

void XP_ProgressBar::WriteProperties(platform::PropertyStore& store) const {
    store.WriteProperty(QStringLiteral("Font"), font_);
    store.WriteProperty(QStringLiteral("BrushStyle"), brushStyle_, kDefaultBrushStyle);
    store.WriteProperty(QStringLiteral("Color"), color_, kHighlightReference);
    store.WriteProperty(QStringLiteral("Image"), image_.isNull() ? QVariant() : QVariant(image_),
                        QVariant());
    store.WriteProperty(QStringLiteral("Max"), max_, kDefaultMax);
    store.WriteProperty(QStringLiteral("Min"), min_, kDefaultMin);
    store.WriteProperty(QStringLiteral("Orientation"), orientation_, kDefaultOrientation);
    store.WriteProperty(QStringLiteral("Scrolling"), scrolling_, kDefaultScrolling);
    store.WriteProperty(QStringLiteral("ShowText"), showText_, kDefaultShowText);
    // The key holds percent; read back through the Value setter it gives the same
    // percent whenever Min is 0 and Max is 100.
    store.WriteProperty(QStringLiteral("Value"), percent_, kDefaultValue);
}

// --- surfaces and the off-screen buffer --------------------------------------

void XP_ProgressBar::SyncWindowSurface() {
    if (windowSurface_.Width() == width() && windowSurface_.Height() == height() &&
        windowSurface_.Scale() == devicePixelRatioF()) {
        return;
    }
    // The old picture is carried over onto a white surface, so there is something to show until
    // the next repaint.
    platform::RasterSurface resized(width(), height(), kWhite, devicePixelRatioF());
    resized.CopyFrom(windowSurface_, 0, 0, windowSurface_.Width(), windowSurface_.Height(), 0, 0);
    windowSurface_ = std::move(resized);
}

// Reuses a buffer that is large enough and returns null if there is none. Growth takes the
// requested size as it is: a 200 by 20 buffer asked for 100 by 30 becomes 100 by 30. A change of
// scale alone keeps the size.
platform::RasterSurface* XP_ProgressBar::EnsureBuffer(std::int32_t w, std::int32_t h) {
    if (buffer_ == nullptr) {
        if (w > 0 && h > 0) {
            CreateBuffer(w, h);
        }
    } else if (h > bufferHeight_ || w > bufferWidth_) {
        CreateBuffer(w, h);
    } else if (buffer_->Scale() != devicePixelRatioF()) {
        CreateBuffer(bufferWidth_, bufferHeight_);
    }
    return buffer_.get();
}

// Frees the old buffer before allocating, so hdc_ must not be used until sethdc has set it again.
// If the new surface is null, the sizes stay 0 and a later EnsureBuffer with a real size tries
// again.
void XP_ProgressBar::CreateBuffer(std::int32_t w, std::int32_t h) {
    FreeBuffer();
    auto buffer = std::make_unique<platform::RasterSurface>(w, h, 0, devicePixelRatioF());
    if (buffer->IsNull()) {
        return;
    }
    buffer_ = std::move(buffer);
    bufferWidth_ = w;
    bufferHeight_ = h;
}

void XP_ProgressBar::FreeBuffer() {
    buffer_.reset();
    bufferWidth_ = 0;
    bufferHeight_ = 0;
}

void XP_ProgressBar::pDraw(platform::RasterSurface* hdc, std::int32_t xSrc, std::int32_t ySrc,
                           std::int32_t WidthSrc, std::int32_t HeightSrc, std::int32_t xDst,
                           std::int32_t yDst) {
    if (buffer_ == nullptr || hdc == nullptr) {
        return;
    }
    // A width or height of 0 or less stands for the buffer's own.
    const std::int32_t w = WidthSrc <= 0 ? bufferWidth_ : WidthSrc;
    const std::int32_t h = HeightSrc <= 0 ? bufferHeight_ : HeightSrc;
    hdc->CopyFrom(*buffer_, xSrc, ySrc, w, h, xDst, yDst);
}

// --- line primitives ---------------------------------------------------------

void XP_ProgressBar::DrawLine(std::int32_t x, std::int32_t Y, std::int32_t Width,
                              std::int32_t Height, platform::RasterSurface* cHdc,
                              std::uint32_t Color) {
    // Width and Height are handed on as the end point, not as an extent: a horizontal line with x
    // = 5 and Width = 20 ends at column 19.
    if (cHdc != nullptr) {
        xp_progressbar::DrawBarLine(*cHdc, x, Y, Width, Height, Color);
    }
}

void XP_ProgressBar::DrawGradient(std::uint32_t& lEndColor, std::uint32_t& lStartcolor,
                                  std::int32_t x, std::int32_t Y, std::int32_t X2, std::int32_t Y2,
                                  platform::RasterSurface* hdc, bool bH) {
    // The resolved colours go back to the caller through the references, even when hdc is null and
    // nothing is drawn.
    lEndColor = xp_progressbar::ResolveSysColor(lEndColor);
    lStartcolor = xp_progressbar::ResolveSysColor(lStartcolor);
    if (hdc != nullptr) {
        xp_progressbar::DrawGradientLines(*hdc, lEndColor, lStartcolor, x, Y, X2, Y2, bH);
    }
}
