#include "cli/step_log.h"

#include <cmath>

#include "cli/progress_lines.h"

namespace cli {

StepLog::StepLog(qint64 quietIntervalMs)
    : quietIntervalMs_(quietIntervalMs), nextLineMs_(quietIntervalMs) {}

std::optional<QString> StepLog::Update(const engine::ConversionProgress& progress,
                                       qint64 elapsedMs) {
    // The whole way is told by the end line, not by a step.
    const int tenths = progress.reported && progress.totalKnown
                           ? std::min(9, int(std::floor(progress.fraction * 10.0)))
                           : 0;
    if (tenths <= shownTenths_ && elapsedMs < nextLineMs_) {
        return std::nullopt;
    }
    shownTenths_ = std::max(shownTenths_, tenths);
    nextLineMs_ = elapsedMs + quietIntervalMs_;
    return StepLine(progress, elapsedMs);
}

}  // namespace cli
