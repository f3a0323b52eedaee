#pragma once

#include <QString>

#include "engine/conversion_request.h"
#include "engine/job_settings.h"

namespace engine {

// What a preset needs from the conversion engine: the job's write-only
// settings, each named by its field, and the start. `AVC` implements it;
// tests may record through it.
class ConversionJob {
  public:
    virtual ~ConversionJob() = default;

    // Stores the value unchanged over the setting's previous one.
    virtual void SetText(QString JobSettings::*setting, const QString& StrValue) = 0;
    virtual void SetFlag(bool JobSettings::*setting, bool StrValue) = 0;

    // OverWrite is taken by reference and left unchanged.
    virtual void ConvertMedia(bool& OverWrite) = 0;
};

}  // namespace engine
