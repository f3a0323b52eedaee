/*
 * Decides which progress updates deserve a log line: one that reaches a new tenth, or one that
 * comes after the quiet interval has run out.
 */
#include "cli/step_log.h"

#include <cmath>

#include "cli/progress_lines.h"

namespace cli {

StepLog::StepLog(qint64 quietIntervalMs)
    : quietIntervalMs_(quietIntervalMs), nextLineMs_(quietIntervalMs) {}

std::optional<QString> StepLog::Update(const engine::ConversionProgress& progress,
                                       qint64 elapsedMs) {
    const bool known = progress.reported && progress.totalKnown;
    // The whole way is told by the end line, not by a step.
    if (known && progress.fraction >= 1) {
        return std::nullopt;
    }
    const int tenths = known ? int(std::floor(progress.fraction * 10.0)) : 0;
    // A jump from 0.18 to 0.43 gives one line, not three.
    if (tenths <= shownTenths_ && elapsedMs < nextLineMs_) {
        return std::nullopt;
    }
    shownTenths_ = std::max(shownTenths_, tenths);
    // Any line restarts the wait: one at 42 s puts the next quiet line at 72 s.
    nextLineMs_ = elapsedMs + quietIntervalMs_;
    return StepLine(progress, elapsedMs);
}

}  // namespace cli
