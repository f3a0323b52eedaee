#pragma once

#include <QString>
#include <optional>

#include "engine/conversion_progress.h"

namespace cli {

// When a log (not a terminal) follows one long file: a line at each tenth of
// the way, and one at least every quietIntervalMs, so a long run is never
// silent for long and a short one leaves no more than ten lines.
class StepLog {
  public:
    static constexpr qint64 kQuietIntervalMs = 30'000;

    explicit StepLog(qint64 quietIntervalMs = kQuietIntervalMs);

    // The line to write for this state of the run, if any.
    std::optional<QString> Update(const engine::ConversionProgress& progress, qint64 elapsedMs);

  private:
    qint64 quietIntervalMs_;
    int shownTenths_ = 0;
    qint64 nextLineMs_;
};

}  // namespace cli
