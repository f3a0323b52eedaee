#pragma once

#include <QString>

namespace engine {

// Per job: whether an existing destination is replaced (ConvertMedia's
// OverWrite), kept with the job then skipped, or kept with the result given
// the next free name beside it ("clip (1).mp3", the job's KeepBoth).
enum class ExistingDestination { Replace, Keep, KeepBoth };

// A check box's value as the window stores it. Only Checked sets a flag.
enum class CheckValue : int { Unchecked = 0, Checked = 1, Grayed = 2 };

// The twelve custom option controls, read only for "Custom Format".
struct CustomControlValues {
    QString Combo2;                             // video codec
    QString Combo3;                             // video bitrate
    QString Combo4;                             // audio codec
    QString Combo5;                             // audio bitrate
    QString Combo6;                             // audio samples
    QString Combo7;                             // frame rate
    QString Combo8;                             // frame size
    QString Combo9;                             // output extension, taken as typed
    CheckValue Check1 = CheckValue::Unchecked;  // SameQuality
    CheckValue Check2 = CheckValue::Unchecked;  // DeInterlace
    bool Option1 = false;                       // mono
    bool Option2 = true;                        // stereo

    bool operator==(const CustomControlValues&) const = default;
};

// What the user asked for: one input file, converted with a preset (named
// as in the catalogue) into a folder.
struct ConversionRequest {
    QString input;
    QString preset;
    QString outputDirectory;
    // Read for "Custom Format" only: the custom controls as they stood when
    // the file was added.
    CustomControlValues customControls;
    ExistingDestination existing = ExistingDestination::Replace;
};

}  // namespace engine
