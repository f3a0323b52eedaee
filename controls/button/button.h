#pragma once

#include <QAccessible>
#include <QCursor>
#include <QFont>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "controls/button/button_colors.h"
#include "controls/button/button_look.h"
#include "controls/button/button_picture.h"
#include "controls/button/button_style.h"

#include "platform/raster_surface.h"

namespace platform {
class PropertyStore;
}  // namespace platform

// An owner-drawn push button: fourteen styles, four colour schemes, an optional
// picture, a caption with an access key, hover tracking and an optional
// two-state check behaviour. It draws into a surface of its own and shows that
// surface when the window repaints.
class Button : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint BackOver READ BackOver WRITE setBackOver)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(uint ForeOver READ ForeOver WRITE setForeOver)
    Q_PROPERTY(uint MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(int ButtonType READ ButtonType WRITE setButtonType)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE setColorScheme)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE setHandPointer)
    Q_PROPERTY(bool SoftBevel READ SoftBevel WRITE setSoftBevel)
    Q_PROPERTY(ButtonPicture PictureNormal READ PictureNormal WRITE setPictureNormal)
    Q_PROPERTY(ButtonPicture PictureOver READ PictureOver WRITE setPictureOver)
    Q_PROPERTY(int PicturePosition READ PicturePosition WRITE setPicturePosition)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(bool UseGreyscale READ UseGreyscale WRITE setUseGreyscale)
    Q_PROPERTY(int SpecialEffect READ SpecialEffect WRITE setSpecialEffect)
    Q_PROPERTY(bool CheckBoxBehaviour READ CheckBoxBehaviour WRITE setCheckBoxBehaviour)
    Q_PROPERTY(bool Value READ Value WRITE setValue)

  public:
    // The style values: Button::TypeEtched, Button::PictureBehind, Button::StateDown, ...
    using enum buttonstyle::ButtonTypeValue;
    using enum buttonstyle::PicturePositionValue;
    using enum buttonstyle::SpecialEffectValue;
    using enum buttonstyle::PaintState;
    // Pointer shape codes with a meaning of their own.
    static constexpr int kPointerArrow = 1;
    static constexpr int kPointerCustom = 99;

    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    // Colours are 0x00BBGGRR; a value with the top bit set names a system colour.
    std::uint32_t BackColor() const { return backColor_; }
    void setBackColor(std::uint32_t theCol);
    std::uint32_t BackOver() const { return backOver_; }
    void setBackOver(std::uint32_t theCol);
    std::uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::uint32_t theCol);
    std::uint32_t ForeOver() const { return foreOver_; }
    void setForeOver(std::uint32_t theCol);
    std::uint32_t MaskColor() const { return maskColor_; }
    void setMaskColor(std::uint32_t theCol);

    int ButtonType() const { return buttonType_; }
    void setButtonType(int newValue);
    QString Caption() const { return caption_; }
    void setCaption(const QString& newValue);
    // The control's own enabled state; it also enables or disables the window.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool newValue);

    QFont Font() const { return font_; }
    void setFont(const QFont& newFont);
    bool FontBold() const { return font_.bold(); }
    void setFontBold(bool newValue);
    bool FontItalic() const { return font_.italic(); }
    void setFontItalic(bool newValue);
    bool FontUnderline() const { return font_.underline(); }
    void setFontUnderline(bool newValue);
    // Whole points, rounded halves to even (8.25 pt reads 8).
    std::int16_t FontSize() const;
    void setFontSize(std::int16_t newValue);
    QString FontName() const { return font_.family(); }
    void setFontName(const QString& newValue);

    int ColorScheme() const { return colorScheme_; }
    void setColorScheme(int newValue);
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool newValue);

    // Pointer shape codes: 0 default, 1 arrow, 2 cross, 3 I-beam, ..., 99 the MouseIcon image.
    // A value outside 16 bits is refused (false) and nothing changes.
    int MousePointer() const { return mousePointer_; }
    bool setMousePointer(int newPointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap& newIcon);
    bool HandPointer() const { return handPointer_; }
    void setHandPointer(bool newVal);
    QWidget* hWnd() { return this; }

    bool SoftBevel() const { return softBevel_; }
    void setSoftBevel(bool newValue);
    ButtonPicture PictureNormal() const { return pictureNormal_; }
    void setPictureNormal(const ButtonPicture& newPic);
    ButtonPicture PictureOver() const { return pictureOver_; }
    void setPictureOver(const ButtonPicture& newPic);
    int PicturePosition() const { return picturePosition_; }
    void setPicturePosition(int newPicPos);
    bool UseMaskColor() const { return useMaskColor_; }
    void setUseMaskColor(bool newValue);
    bool UseGreyscale() const { return useGreyscale_; }
    void setUseGreyscale(bool newValue);
    int SpecialEffect() const { return specialEffect_; }
    void setSpecialEffect(int newValue);
    bool CheckBoxBehaviour() const { return checkBoxBehaviour_; }
    void setCheckBoxBehaviour(bool newValue);
    bool Value() const { return value_; }
    void setValue(bool newValue);
    QString Version() const { return QStringLiteral("2.0.6 B"); }

    // Every repaint is skipped until Refresh or the next showing.
    void DisableRefresh();
    void Refresh();

    // Ambient information of the host. Design time is off (run time) by default.
    bool DesignTime() const { return designTime_; }
    void setDesignTime(bool designTime);
    // Whether the control currently acts as the form's default button.
    bool DisplayAsDefault() const { return displayAsDefault_; }
    void setDisplayAsDefault(bool isDefault);
    // The host's colours changed: derive them again and repaint.
    void AmbientChanged();
    // The host shows keyboard cues only while Alt is held in the control's
    // window: the access key is underlined then, and drawn plain otherwise.
    // Off by default: the access key is always underlined.
    bool AccessKeysOnAlt() const { return accessKeysOnAlt_; }
    void setAccessKeysOnAlt(bool onAlt);

    // What an access key does: a completed click if the control is enabled (the
    // check type changes Value first). Assistive technology presses it this way.
    void Activate();

    // A new instance placed on a form.
    void InitProperties(const QString& displayName, const QFont& formFont);
    void ReadProperties(const platform::PropertyStore& store);
    void WriteProperties(platform::PropertyStore& store) const;

    // Derived state, readable for the host and for tests.
    const ButtonColors& Colors() const { return colors_; }
    // The character that, with Alt, activates the control (lower case), or none.
    QChar AccessKey() const { return accessKey_; }
    platform::Rect FocusRect() const { return focusRect_; }
    platform::Rect CaptionRect() const { return captionRect_; }
    platform::Rect CaptionDownRect() const { return captionDownRect_; }
    platform::Rect PictureRect() const {
        return {pictureX_, pictureY_, pictureX_ + pictureWidth_, pictureY_ + pictureHeight_};
    }
    QRegion Shape() const { return shape_; }
    std::uint8_t LastState() const { return lastState_; }
    bool Hovering() const { return hovering_; }
    bool HasFocus() const { return hasFocus_; }
    // What the control has drawn; the window shows it.
    const QImage& SurfaceImage() const { return surface_.Image(); }

    // The repaint: state StateUp or StateDown; unforced, an unchanged state and
    // caption are not redrawn.
    void PaintButton(std::uint8_t state, bool force);
    // What a repaint in state would draw from, as things stand.
    ButtonLook Look(std::uint8_t state) const;

  signals:
    // Input events are raised before the control's own handling, synchronously; a
    // handler that changes Button or KeyCode changes the control's reaction.
    // Button codes: 1 left, 2 right, 4 middle (held buttons add up in MouseMove);
    // Shift: 1 Shift, 2 Ctrl, 4 Alt; X and Y in pixels.
    void Click();
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseMove(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int& Shift);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseOver();
    void MouseOut();
    // The host's change notification for persisted properties, by short key ("BCOL", "TX", ...).
    void PropertyChanged(const QString& name);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Colours.
    void ComputeColors();
    buttoncolors::ColorInputs CurrentColorInputs() const;
    std::uint32_t ParentBackColor() const;
    std::uint32_t ParentTextColor() const;

    void ApplyFont(const QFont& font);

    // Geometry.
    void HandleResize();
    void LayoutContent();
    // The framed gradient's bold default caption lays the caption out again from its own place.
    void LayoutAfterBoldCaption(const ButtonLook& drawn);
    void BuildShape();
    void MeasurePicture();
    void PlacePicture();

    void CaptureBackground();

    // Input.
    void UpdateAccessKey();
    void SetAltHeld(bool held);
    bool IsPointerOver(const QPointF& localPos) const;
    void HandleMouseDown(int button, int shift, float x, float y);
    void ApplyHoverRules(int button, const QPointF& localPos);
    void ApplyLeaveRule();
    void ApplyClickRule();
    void CompleteClick(bool forceRepaint);
    void ApplyPointerShape();
    void NotifyChanged(const char* name);
    // Tells assistive technology which of its states or its name changed.
    void NotifyAccessibleState(const QAccessible::State& changed);
    void NotifyAccessibleName();

    platform::RasterSurface surface_;
    platform::RasterSurface backgroundSnapshot_;

    int buttonType_ = 0;
    int colorScheme_ = 0;
    int picturePosition_ = 0;
    int specialEffect_ = 0;
    std::uint32_t backColor_ = 0;
    std::uint32_t backOver_ = 0;
    std::uint32_t foreColor_ = 0;
    std::uint32_t foreOver_ = 0;
    std::uint32_t maskColor_ = 0;
    QString caption_;
    QFont font_;
    bool enabled_ = false;
    bool softBevel_ = false;
    bool showFocusRect_ = false;
    bool useMaskColor_ = false;
    bool useGreyscale_ = false;
    bool handPointer_ = false;
    bool checkBoxBehaviour_ = false;
    bool value_ = false;
    int mousePointer_ = 0;
    QPixmap mouseIcon_;
    bool handImage_ = false;
    ButtonPicture pictureNormal_;
    ButtonPicture pictureOver_;

    ButtonColors colors_;
    int width_ = 0;
    int height_ = 0;
    platform::Rect focusRect_;
    platform::Rect captionRect_;
    platform::Rect captionDownRect_;
    int pictureX_ = 0;
    int pictureY_ = 0;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    QRegion shape_;

    std::uint8_t lastButton_ = 0;
    std::uint8_t lastKey_ = 0;
    bool hasFocus_ = false;
    bool hovering_ = false;
    // Stands in for the leave poll: on from the pointer's entry until it is found elsewhere.
    bool trackingLeave_ = false;
    // The release that follows a double click completes no click.
    bool releaseAfterDoubleClick_ = false;
    std::uint8_t lastState_ = StateUp;
    QString lastCaption_;
    bool redrawEnabled_ = true;
    bool captureLock_ = false;
    int captionMode_ = 0;
    QChar accessKey_;
    int accessKeyShortcut_ = 0;
    bool accessKeysOnAlt_ = false;
    bool altHeld_ = false;

    bool designTime_ = false;
    bool displayAsDefault_ = false;
};
