#pragma once

#include <cstdint>

// The values of the button's style properties and paint states, shared by the
// control and by its widget-free renderer and colour derivation.
namespace buttonstyle {

enum ButtonTypeValue : int {
    TypeOutlinedBevel = 1,
    TypeStandard = 2,
    TypeRoundedGradient = 3,
    TypeRoundedOutline = 4,
    TypeEtched = 5,
    TypeThinBevel = 6,
    TypeSingleBevel = 7,
    TypeHoverBevel = 8,
    TypeHighlight = 9,
    TypePictureOnly = 10,
    TypeTransparent = 11,
    TypeHover3D = 12,
    TypeOval = 13,
    TypeGradientFramed = 14,
};

enum PicturePositionValue : int {
    PictureLeft = 0,
    PictureRight = 1,
    PictureTop = 2,
    PictureBottom = 3,
    PictureBehind = 4,
};

enum SpecialEffectValue : int {
    EffectNone = 0,
    EffectEmbossed = 1,
    EffectEngraved = 2,
    EffectShadowed = 3,
};

enum PaintState : std::uint8_t { StateUp = 0, StateDown = 2 };

}  // namespace buttonstyle
