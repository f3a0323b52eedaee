#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

#include "controls/button/button_colors.h"
#include "controls/button/button_picture.h"
#include "controls/button/button_style.h"
#include "platform/raster_surface.h"

// Everything one repaint of a button draws from: the control's size, style,
// colours (already derived, with the hover substitution of the custom scheme
// applied), interaction state, caption and picture, as a plain value.
struct ButtonLook {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int buttonType = 0;
    int colorScheme = buttoncolors::SchemeSystem;
    int specialEffect = buttonstyle::EffectNone;
    bool softBevel = false;
    ButtonColors colors;

    std::uint8_t state = buttonstyle::StateUp;
    bool enabled = true;
    bool hovering = false;
    bool hasFocus = false;
    bool showFocusRect = false;
    // The host shows the control as its default button.
    bool displayAsDefault = false;

    QString caption;
    // Whether the caption's access key is underlined.
    bool showAccessKey = true;
    QFont font;
    // The caption's place in the up state; pressed it moves by (1, 1).
    platform::Rect captionRect;
    platform::Rect focusRect;

    ButtonPicture pictureNormal;
    ButtonPicture pictureOver;
    platform::Rect pictureRect;
    int picturePosition = buttonstyle::PictureLeft;
    bool useMaskColor = false;
    bool useGreyscale = false;

    // The parent's rendering under the control, for the transparent style.
    platform::RasterSurface background;
    // The caption mode of the previous repaint: a picture behind the caption
    // redraws the caption in it when this repaint draws none of its own.
    int captionMode = 0;
};

// Draws look onto surface (of the look's size) and gives the caption mode the
// repaint ended in, for the next one.
int RenderButton(platform::RasterSurface& surface, const ButtonLook& look);

// The client rectangle inset for the dotted focus mark of the style.
platform::Rect ButtonFocusRect(int buttonType, std::int32_t width, std::int32_t height);

// Where the caption block goes, exactly its measured size: placed for the
// picture position, centred in the rest. For a position outside 0-4 it stays
// where previousDownRect puts its top-left corner.
platform::Rect PlaceButtonCaption(std::int32_t width, std::int32_t height, const QString& caption,
                                  const QFont& font, int picturePosition,
                                  platform::Size pictureSize,
                                  const platform::Rect& previousDownRect);

// The caption's rectangle in the framed gradient's bold default look.
platform::Rect BoldCaptionRect(const ButtonLook& look);
