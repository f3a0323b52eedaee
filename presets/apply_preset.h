#pragma once

#include <QString>

#include "engine/conversion_job.h"
#include "presets/preset_catalogue.h"
#include "presets/preset_window.h"

namespace presets {

// Looks the name up once and applies that row as below; a name outside the
// catalogue only shows "Not Supported".
void ApplyPresetAndConvert(
    const QString& name, PresetWindow& window, engine::ConversionJob& job,
    engine::ExistingDestination existing = engine::ExistingDestination::Replace);

// Applies the preset's row (or, for "Custom Format", the custom controls) to
// the job, sets source and destination from the window and starts the job with
// OverWrite true, or false when the existing destination is to be kept (with
// KeepBoth set when the result is to go beside it).
void ApplyPresetAndConvert(
    const Preset& preset, PresetWindow& window, engine::ConversionJob& job,
    engine::ExistingDestination existing = engine::ExistingDestination::Replace);

// The "Not Supported" message for a name outside the catalogue.
void ShowPresetNotDefined(const QString& name, PresetWindow& window);

// The destination the routine gives the job for the preset and the window's
// input and output directory.
QString PresetDestination(const Preset& preset, const PresetWindow& window);

// The output file name: the title without its extension (the text from its
// last dot, unless that dot starts the title), then the new extension.
QString OutputFileName(const QString& fileTitle, const QString& extension);

// The destination path: the directory, a "/" unless it already ends with one
// (or is empty), then the file name.
QString DestinationFile(const QString& outputDirectory, const QString& fileName);

}  // namespace presets
