#pragma once

#include <QString>
#include <QStringList>
#include <span>

// The fixed catalogue of conversion targets. Each row sets only the engine
// settings it names; a null field is left untouched.
namespace presets {

struct Preset {
    const char* Name = nullptr;
    const char* Extension = nullptr;  // with its leading dot
    // Offered in the preset list; "WMA" and "Custom Format" are recognised only.
    bool Listed = true;
    // The settings come from the custom option controls instead of this row.
    bool Custom = false;
    // One of today's formats: greyed in the list where FFmpeg lacks its encoder.
    bool Modern = false;

    const char* ForceFormat = nullptr;
    const char* VideoSize = nullptr;
    const char* VideoFrameRate = nullptr;
    const char* VideoBitrate = nullptr;
    const char* VideoCodec = nullptr;
    const char* VideoAspectRatio = nullptr;
    const char* VideoBitrateTolerance = nullptr;
    const char* GroupOfPictureSize = nullptr;
    const char* VideoQuantiserScale = nullptr;
    const char* MaxVideoBitrate = nullptr;
    const char* RateControlBuffer = nullptr;
    const char* AudioCodec = nullptr;
    const char* AudioChannels = nullptr;
    const char* AudioBitrate = nullptr;
    const char* AudioSamples = nullptr;
    bool SameQuality = false;
    bool DeInterlace = false;
};

inline constexpr const char* kCustomFormat = "Custom Format";

// Every row: the listed presets in list order (the 28 of old, then today's
// formats), then "WMA" and "Custom Format".
std::span<const Preset> PresetCatalogue();

// The row whose name equals name exactly (letter case counts), or nullptr.
const Preset* FindPreset(const QString& name);

// The names the preset list offers, in list order.
QStringList ListedPresetNames();

// The codec names a preset asks the converter for, video first.
QStringList PresetCodecNames(const Preset& preset);

}  // namespace presets
