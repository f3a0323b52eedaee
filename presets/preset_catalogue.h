#pragma once

#include <QString>
#include <QStringList>
#include <span>

#include "engine/job_settings.h"

// The fixed catalogue of conversion targets. Each row sets only the engine
// settings it names.
namespace presets {

using PresetSettings = engine::JobFields<const char*>;

struct Preset {
    const char* Name = nullptr;
    const char* Extension = nullptr;  // with its leading dot
    // Offered in the preset list; "WMA" and "Custom Format" are recognised only.
    bool Listed = true;
    // The settings come from the custom option controls instead of this row.
    bool Custom = false;
    // One of today's formats: greyed in the list where FFmpeg lacks its encoder.
    bool Modern = false;

    // The settings the row makes, as literals; a null text or a false flag
    // leaves the job's setting untouched.
    PresetSettings Settings;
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
