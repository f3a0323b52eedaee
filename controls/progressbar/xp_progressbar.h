#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "controls/progressbar/bar_render.h"
#include "platform/property_store.h"
#include "platform/raster_surface.h"

// A progress bar in ten drawing styles with an optional centred caption. Every
// repaint is composed in an off-screen buffer that only grows, and reaches the
// window in one copy at its end; a repaint that fails is never copied.
class XP_ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint Color READ Color WRITE setColor)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(QImage Image READ Image WRITE setImage)
    Q_PROPERTY(int Min READ Min WRITE setMin)
    Q_PROPERTY(int Max READ Max WRITE setMax)
    Q_PROPERTY(int Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(int Scrolling READ Scrolling WRITE setScrolling)
    Q_PROPERTY(bool ShowText READ ShowText WRITE setShowText)
    Q_PROPERTY(int Value READ Value WRITE setValue)

  public:
    enum ScrollingStyle : std::int32_t {
        ScrollingBlocks = 0,
        ScrollingSmooth = 1,
        ScrollingSearching = 2,
        ScrollingFlat = 3,
        ScrollingEtched = 4,
        ScrollingShaded = 5,
        ScrollingDark = 6,
        ScrollingHatch = 7,
        ScrollingPicture = 8,
        ScrollingMetallic = 9,
    };
    Q_ENUM(ScrollingStyle)

    enum OrientationStyle : std::int32_t {
        OrientationHorizontal = 0,
        OrientationVertical = 1,
    };
    Q_ENUM(OrientationStyle)

    static constexpr const char* kClassId = "QORN.XP_ProgressBar";

    explicit XP_ProgressBar(QWidget* parent = nullptr);
    ~XP_ProgressBar() override;

    // Composes the whole bar on hdc() and, once a buffer has been in use, copies
    // it to the window. On failure the window keeps its previous picture.
    BarStatus DrawProgressBar();
    // A one-pixel line from (x, Y) to the point (Width, Height), end excluded.
    void DrawLine(std::int32_t x, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                  platform::RasterSurface* cHdc, std::uint32_t Color);
    // A two-colour gradient of lines, from lEndColor at the origin to lStartcolor;
    // with bH one vertical line per column x..x + X2 over rows Y..Y2 - 1, else one
    // horizontal line per row Y..Y + Y2 over columns x..X2 - 1. Both colours are
    // resolved in place. Steps that fail are skipped silently.
    void DrawGradient(std::uint32_t& lEndColor, std::uint32_t& lStartcolor, std::int32_t x,
                      std::int32_t Y, std::int32_t X2, std::int32_t Y2,
                      platform::RasterSurface* hdc, bool bH = false);
    // Copies a block of the off-screen buffer to hdc; a size of 0 or less means
    // the buffer's own. Without a buffer nothing is copied.
    void pDraw(platform::RasterSurface* hdc, std::int32_t xSrc = 0, std::int32_t ySrc = 0,
               std::int32_t WidthSrc = 0, std::int32_t HeightSrc = 0, std::int32_t xDst = 0,
               std::int32_t yDst = 0);

    // Hatch style of ScrollingHatch; set only.
    void setBrushStyle(std::int32_t Style);

    std::uint32_t Color() const { return color_; }
    BarStatus setColor(std::uint32_t lColor);

    // Hides QWidget::setFont on purpose: this is the caption's font and changes nothing else.
    const QFont& Font() const { return font_; }
    void setFont(const QFont& fnt);

    // The window whose client size sizes every repaint; the control itself at first.
    QWidget* hWnd() const { return sizingWindow_; }
    void sethWnd(QWidget* chWnd);

    // The surface the repaint draws on. Setting it ignores the value and refreshes
    // the surface for the control's current size.
    platform::RasterSurface* hdc() const { return hdc_; }
    void sethdc(std::intptr_t cHdc);

    // Pattern of ScrollingPicture; a null image is none.
    const QImage& Image() const { return image_; }
    BarStatus setImage(const QImage& handle);

    std::int32_t Min() const { return min_; }
    void setMin(std::int32_t cMin);
    std::int32_t Max() const { return max_; }
    void setMax(std::int32_t cMax);

    std::int32_t Orientation() const { return orientation_; }
    BarStatus setOrientation(std::int32_t cOrientation);
    std::int32_t Scrolling() const { return scrolling_; }
    BarStatus setScrolling(std::int32_t lScrolling);
    bool ShowText() const { return showText_; }
    BarStatus setShowText(bool bShowText);

    // Value from percent; 0 with *status Overflow when the result leaves 32 bits.
    std::int32_t Value(BarStatus* status = nullptr) const;
    // percent from Value. On failure percent and the picture stay as they were.
    BarStatus setValue(std::int32_t cValue);

    // The host saves and loads the control's persisted properties.
    void ReadProperties(const platform::PropertyStore& store);
    void WriteProperties(platform::PropertyStore& store) const;

    // Read-only views for the host and for tests.
    std::int32_t Percent() const { return percent_; }
    // The caption the bar draws while ShowText is on: "Searching.." or the fill percentage.
    QString CaptionText() const;
    const BarGeometry& Geometry() const { return geometry_; }
    const platform::RasterSurface& WindowSurface() const { return windowSurface_; }
    bool BufferInUse() const { return bufferInUse_; }

  signals:
    // The host's change notification for a persisted property, by its name.
    void PropertyChanged(const QString& PropertyName);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    BarStatus Repaint();
    // The properties as a look, rendered onto hdc().
    BarStatus Compose();
    void SyncWindowSurface();
    platform::RasterSurface* EnsureBuffer(std::int32_t w, std::int32_t h);
    void CreateBuffer(std::int32_t w, std::int32_t h);
    void FreeBuffer();

    std::int32_t percent_ = 0;
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::uint32_t color_ = 0;
    std::int32_t orientation_ = 0;
    std::int32_t scrolling_ = 0;
    bool showText_ = false;
    std::int32_t brushStyle_ = 0;
    QImage image_;
    QFont font_;
    QPointer<QWidget> sizingWindow_;
    BarGeometry geometry_;

    platform::RasterSurface windowSurface_;
    std::unique_ptr<platform::RasterSurface> buffer_;
    std::int32_t bufferWidth_ = 0;
    std::int32_t bufferHeight_ = 0;
    bool bufferInUse_ = false;
    platform::RasterSurface* hdc_ = nullptr;
};
