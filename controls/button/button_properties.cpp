// Property set operations: each stores its value, derives what depends on it,
// repaints and tells the host which persisted property changed.
#include "controls/button/button.h"

#include "controls/button/button_rules.h"
#include "platform/font_families.h"
#include "platform/rounding.h"

void Button::setBackColor(std::uint32_t theCol) {
    backColor_ = theCol;
    // At design time the hover colour follows the main colour, so a hovered button looks the same
    // until BackOver is set separately.
    if (designTime_) {
        backOver_ = theCol;
    }
    // The colours must be derived before painting, because Look copies colors_. The paint is
    // forced because neither the caption nor the state has changed, and PaintButton would
    // otherwise skip it.
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("BCOL");
}

void Button::setBackOver(std::uint32_t theCol) {
    backOver_ = theCol;
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("BCOLO");
}

void Button::setForeColor(std::uint32_t theCol) {
    foreColor_ = theCol;
    // The hover text colour follows in the same way at design time; at run time the two are
    // independent.
    if (designTime_) {
        foreOver_ = theCol;
    }
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("FCOL");
}

void Button::setForeOver(std::uint32_t theCol) {
    foreOver_ = theCol;
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("FCOLO");
}

void Button::setMaskColor(std::uint32_t theCol) {
    maskColor_ = theCol;
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("MCOL");
}

void Button::setButtonType(int newValue) {
    buttonType_ = newValue;
    // The bold default is applied at design time only, so choosing the etched type at run time
    // keeps the current font.
    if (newValue == TypeEtched && designTime_) {
        font_.setBold(true);
    } else if (newValue == TypeTransparent && redrawEnabled_) {
        // The transparent style copies this snapshot as its face. While redrawing is off the
        // capture is left to Refresh.
        CaptureBackground();
    }
    HandleResize();
    NotifyChanged("BTYPE");
}

void Button::setCaption(const QString& newValue) {
    caption_ = newValue;
    UpdateAccessKey();
    // The layout comes before the paint because Look copies the caption and focus rectangles.
    // StateUp drops a pressed look, though PaintButton turns it back to StateDown for a checked
    // check box.
    LayoutContent();
    PaintButton(StateUp, true);
    NotifyAccessibleName();
    NotifyChanged("TX");
}

void Button::setEnabled(bool newValue) {
    enabled_ = newValue;
    PaintButton(StateUp, true);
    // The qualified call reaches the base class; an unqualified one would call this method again
    // without end. enabled_ is already stored, so the paint above shows the new state.
    QWidget::setEnabled(newValue);
    NotifyChanged("ENAB");
}

// Shared by the font setters, which copy font_, change one attribute and pass the copy here. It
// lays out again because the text size may differ, and leaves the host notification to setFont.
void Button::ApplyFont(const QFont& font) {
    font_ = font;
    LayoutContent();
    PaintButton(StateUp, true);
}

void Button::setFont(const QFont& newFont) {
    ApplyFont(newFont);
    NotifyChanged("FONT");
}

void Button::setFontBold(bool newValue) {
    QFont font = font_;
    font.setBold(newValue);
    ApplyFont(font);
}

void Button::setFontItalic(bool newValue) {
    QFont font = font_;
    font.setItalic(newValue);
    ApplyFont(font);
}

void Button::setFontUnderline(bool newValue) {
    QFont font = font_;
    font.setUnderline(newValue);
    ApplyFont(font);
}

// Halves go to the even number, so a 10.5 point font reports 10. A font sized in pixels reports
// -1, as Qt does.
std::int16_t Button::FontSize() const {
    return static_cast<std::int16_t>(platform::RoundHalfEven(font_.pointSizeF()));
}

void Button::setFontSize(std::int16_t newValue) {
    QFont font = font_;
    font.setPointSize(newValue);
    ApplyFont(font);
}

void Button::setFontName(const QString& newValue) {
    QFont font = font_;
    font.setFamilies(platform::FamilyList(newValue));
    ApplyFont(font);
}

void Button::setColorScheme(int newValue) {
    colorScheme_ = newValue;
    ComputeColors();
    PaintButton(StateUp, true);
    NotifyChanged("COLTYPE");
}

void Button::setShowFocusRect(bool newValue) {
    showFocusRect_ = newValue;
    PaintButton(lastState_, true);
    NotifyChanged("FOCUSR");
}

bool Button::setMousePointer(int newPointer) {
    // The pointer code must fit in 16 bits. A value such as 40000 is refused before anything is
    // stored, so the shape stays and the host is not notified.
    if (newPointer < INT16_MIN || newPointer > INT16_MAX) {
        return false;
    }
    mousePointer_ = newPointer;
    ApplyPointerShape();
    NotifyChanged("MPTR");
    return true;
}

void Button::setMouseIcon(const QPixmap& newIcon) {
    mouseIcon_ = newIcon;
    // ApplyPointerShape tests the hand flag first, so it has to be cleared for the icon to show.
    // The icon appears only while the pointer code is the custom one.
    handImage_ = false;
    ApplyPointerShape();
    NotifyChanged("MICON");
}

void Button::setHandPointer(bool newVal) {
    handPointer_ = newVal;
    // Any supplied icon is dropped in both directions, so turning the hand off gives the arrow and
    // does not bring an earlier icon back.
    mouseIcon_ = QPixmap();
    handImage_ = newVal;
    mousePointer_ = newVal ? kPointerCustom : kPointerArrow;
    ApplyPointerShape();
    NotifyChanged("HAND");
}

void Button::setSoftBevel(bool newValue) {
    softBevel_ = newValue;
    ComputeColors();
    PaintButton(lastState_, true);
    NotifyChanged("SOFT");
}

void Button::setPictureNormal(const ButtonPicture& newPic) {
    pictureNormal_ = newPic;
    // The new picture is measured before the content is laid out, and both precede the paint,
    // which reads the resulting rectangles.
    MeasurePicture();
    LayoutContent();
    PaintButton(lastState_, true);
    NotifyChanged("PICN");
}

void Button::setPictureOver(const ButtonPicture& newPic) {
    pictureOver_ = newPic;
    if (hovering_) {
        PaintButton(lastState_, true);
    }
    NotifyChanged("PICO");
}

void Button::setPicturePosition(int newPicPos) {
    picturePosition_ = newPicPos;
    NotifyChanged("PICPOS");
    LayoutContent();
    PaintButton(lastState_, true);
}

void Button::setUseMaskColor(bool newValue) {
    useMaskColor_ = newValue;
    // The mask setting affects picture pixels alone, and nothing of a picture is drawn while the
    // normal one is null.
    if (!pictureNormal_.IsNull()) {
        PaintButton(lastState_, true);
    }
    NotifyChanged("UMCOL");
}

void Button::setUseGreyscale(bool newValue) {
    useGreyscale_ = newValue;
    if (!pictureNormal_.IsNull()) {
        PaintButton(lastState_, true);
    }
    NotifyChanged("NGREY");
}

void Button::setSpecialEffect(int newValue) {
    specialEffect_ = newValue;
    PaintButton(lastState_, true);
    NotifyChanged("FX");
}

void Button::setCheckBoxBehaviour(bool newValue) {
    checkBoxBehaviour_ = newValue;
    PaintButton(lastState_, true);
    QAccessible::State changed;
    changed.checkable = true;
    // The flags name what changed, not the new values. Switching the behaviour alters the checked
    // state only if value_ is set.
    changed.checked = value_;
    NotifyAccessibleState(changed);
    NotifyChanged("CHECK");
}

void Button::setValue(bool newValue) {
    const bool changed = value_ != newValue;
    value_ = newValue;
    // The value is stored even when the button is not a check box, but it then has no visible
    // effect. StateUp is just a request: PaintButton replaces it with StateDown when value_ is
    // true.
    if (checkBoxBehaviour_) {
        PaintButton(StateUp, true);
        if (changed) {
            QAccessible::State checked;
            checked.checked = true;
            NotifyAccessibleState(checked);
        }
    }
    NotifyChanged("VALUE");
}

// Setters still store and lay out while this is in force, but PaintButton returns early until
// Refresh is called.
void Button::DisableRefresh() {
    redrawEnabled_ = false;
}

void Button::Refresh() {
    if (buttonType_ == TypeTransparent) {
        CaptureBackground();
    }
    ComputeColors();
    LayoutContent();
    // Redrawing must be on again before PaintButton, which would otherwise return even when
    // forced. The background, colours and layout are brought up to date first, so one paint covers
    // the changes made meanwhile.
    redrawEnabled_ = true;
    PaintButton(lastState_, true);
}
