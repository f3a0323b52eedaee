/*
 * Redraws a block of lines by writing over it. Between calls the cursor rests on the block's last
 * line, and drawnLines_ tells ReturnToTop how far to climb, so other output has to wait for Clear.
 */
#include "cli/live_display.h"

#include "cli/progress_lines.h"

namespace cli {
namespace {

constexpr char kEraseToLineEnd[] = "\x1b[K";
constexpr char kEraseToScreenEnd[] = "\x1b[J";

}  // namespace

LiveDisplay::LiveDisplay(std::ostream& out, int columns) : out_(out), columns_(columns) {}

void LiveDisplay::Draw(const QStringList& lines, qint64 nowMs, bool force) {
    if (!force && drawnAtMs_ && nowMs - *drawnAtMs_ < kRedrawIntervalMs) {
        return;
    }
    ReturnToTop();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The last column stays free: some terminals wrap on writing it.
        out_ << Shortened(lines[i], columns_ - 1).toStdString() << kEraseToLineEnd;
        if (i + 1 < lines.size()) {
            out_ << '\n';
        }
    }
    // Going from four lines to three leaves an old row below the cursor.
    if (lines.size() < drawnLines_) {
        out_ << kEraseToScreenEnd;
    }
    out_ << std::flush;
    drawnLines_ = int(lines.size());
    drawnAtMs_ = nowMs;
}

void LiveDisplay::Clear() {
    if (drawnLines_ == 0) {
        return;
    }
    ReturnToTop();
    out_ << kEraseToScreenEnd << std::flush;
    drawnLines_ = 0;
    // Forgetting the time lets the next Draw through at once, whatever the interval.
    drawnAtMs_.reset();
}

void LiveDisplay::ReturnToTop() {
    out_ << '\r';
    if (drawnLines_ > 1) {
        out_ << "\x1b[" << drawnLines_ - 1 << 'A';
    }
}

}  // namespace cli
