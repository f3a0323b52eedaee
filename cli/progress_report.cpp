/*
 * Shows the elapsed time of a run in one of two ways: a terminal line rewritten when the whole
 * second changes, or full lines written when the next due time is reached. Start comes before the
 * first Update of each run, because it resets the second and the due time that Update compares
 * with. Finish erases a drawn line.
 */
#include "cli/progress_report.h"

namespace cli {

QString ElapsedText(qint64 elapsedMs) {
    const qint64 seconds = elapsedMs / 1000;
    const qint64 hours = seconds / 3600;
    const QLatin1Char zero('0');
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, hours > 0 ? 2 : 1, 10, zero)
                                          .arg(seconds % 60, 2, 10, zero);
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

ProgressReport::ProgressReport(std::ostream& out, bool terminal, qint64 quietIntervalMs)
    : out_(out), terminal_(terminal), quietIntervalMs_(quietIntervalMs) {}

void ProgressReport::Start() {
    // No elapsed time gives -1, so the first terminal update draws even at 0:00.
    shownSeconds_ = -1;
    nextQuietLineMs_ = quietIntervalMs_;
    lineDrawn_ = false;
}

void ProgressReport::Update(qint64 elapsedMs) {
    const QString text =
        QStringLiteral("  converting, ") + ElapsedText(elapsedMs) + QStringLiteral(" elapsed");
    if (terminal_) {
        if (elapsedMs / 1000 == shownSeconds_) {
            return;
        }
        shownSeconds_ = elapsedMs / 1000;
        out_ << '\r' << text.toStdString() << std::flush;
        lineDrawn_ = true;
        return;
    }
    if (elapsedMs < nextQuietLineMs_) {
        return;
    }
    // With a 30,000 ms interval, a tick at 31,000 writes and moves the due time to 60,000, not
    // 61,000.
    out_ << text.toStdString() << std::endl;
    // Lines stay on the interval's multiples even when ticks come late.
    nextQuietLineMs_ = (elapsedMs / quietIntervalMs_ + 1) * quietIntervalMs_;
}

void ProgressReport::Finish() {
    if (lineDrawn_) {
        // Carriage return, then erase to the end of the line.
        out_ << "\r\x1b[K" << std::flush;
        lineDrawn_ = false;
    }
}

}  // namespace cli
