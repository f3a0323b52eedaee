#pragma once

#include <QByteArray>
#include <QString>

#include "engine/conversion_job.h"
#include "engine/conversion_progress.h"
#include "engine/conversion_state.h"
#include "presets/preset_catalogue.h"
#include "presets/preset_window.h"

namespace queue {

using ItemState = engine::ConversionState;

// The reason of an item whose run the program did not see to its end: it
// waits again.
inline constexpr char kInterruptedReason[] = "interrupted";

struct QueueItem : engine::ConversionRequest {
    ItemState state = ItemState::Waiting;
    // The catalogue's row for `preset`, looked up once when the request is
    // set; null for a name outside the catalogue.
    const presets::Preset* presetRow = nullptr;
    // The file the preset writes, once Done the one the run wrote (beside it
    // for KeepBoth); empty when the preset is unknown.
    QString destination;
    // Why the item failed or was refused.
    QString reason;
    // The converter's last lines, for a box that shows a failure.
    QString converterOutput;
    // Names the hidden temporary file the run could not remove, or is empty.
    QString leftoverNotice;
    // While it converts: the hidden temporary file its converter announced,
    // in the file system's bytes; empty before the announcement.
    QByteArray temporary;
    engine::ConversionProgress progress;
    // Its converter was started (a failure at the start leaves it false).
    bool ran = false;
};

}  // namespace queue
