/*
 * Turns progress numbers into text and keeps no state. FileLine and StepLine both take their times
 * and speed from Figures, and ShowsFraction decides whether a percentage goes before them.
 * SummaryLine words the queue's counts in the same style, and Shortened cuts a text to a given
 * width.
 */
#include "cli/progress_lines.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace cli {
namespace {

constexpr int kBarCells = 20;
constexpr QChar kEllipsis(0x2026);

// Negative times count as zero, and the rest round to the nearest millisecond: 12.3456 s gives
// 12346.
qint64 Milliseconds(double seconds) {
    return qint64(std::llround(std::max(0.0, seconds) * 1000.0));
}

int Percent(double fraction) {
    // Floored, so "100%" means the run is really over.
    return std::clamp(int(std::floor(fraction * 100.0)), 0, 100);
}

// "0:12 elapsed, 0:35 left, 2.1x" or "0:12 elapsed, 0:41 processed".
QStringList Figures(const engine::ConversionProgress& progress, qint64 elapsedMs) {
    QStringList figures{ElapsedText(elapsedMs) + QStringLiteral(" elapsed")};
    // Until something has been reported, the elapsed time is the only figure shown.
    if (!progress.reported) {
        return figures;
    }
    if (!progress.totalKnown) {
        figures << ElapsedText(Milliseconds(progress.processedSeconds)) +
                       QStringLiteral(" processed");
        return figures;
    }
    // The estimate may be missing even when the total is known; the speed is then still given.
    if (progress.secondsLeft) {
        figures << ElapsedText(Milliseconds(*progress.secondsLeft)) + QStringLiteral(" left");
    }
    const QString speed = SpeedText(progress.speed);
    if (!speed.isEmpty()) {
        figures << speed;
    }
    return figures;
}

bool ShowsFraction(const engine::ConversionProgress& progress) {
    return progress.reported && progress.totalKnown;
}

}  // namespace

QString ElapsedText(qint64 elapsedMs) {
    const qint64 seconds = elapsedMs / 1000;
    const qint64 hours = seconds / 3600;
    const QLatin1Char zero('0');
    // Minutes get a leading zero only after an hour: 3,723,999 ms is 3723 whole seconds, so
    // "1:02:03", while 7000 ms gives "0:07".
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(seconds / 60 % 60, hours > 0 ? 2 : 1, 10, zero)
                                          .arg(seconds % 60, 2, 10, zero);
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString SpeedText(double speed) {
    // Written as a negation so that NaN, which fails every comparison, is turned away along with
    // zero and negative speeds.
    if (!(speed > 0) || !std::isfinite(speed)) {
        return {};
    }
    // Slow runs get a second decimal, since 0.45 and 0.54 would look alike with one.
    return QString::number(speed, 'f', speed < 1 ? 2 : 1) + u'x';
}

QString Bar(double fraction, int cells) {
    // Rounded down like the percentage: 0.42 of 20 cells is 8.4, so 8 are filled, and the last
    // cell fills only at the very end.
    const int filled = std::clamp(int(std::floor(fraction * cells)), 0, cells);
    return u'[' + QString(filled, u'#') + QString(cells - filled, u'-') + u']';
}

QString FileLine(const QString& name, int nameWidth, const engine::ConversionProgress& progress,
                 qint64 elapsedMs) {
    // Padding never cuts, so a name longer than nameWidth pushes the rest of its line to the
    // right.
    QString line = name.leftJustified(nameWidth) + QStringLiteral("  ");
    if (ShowsFraction(progress)) {
        // Three places for the number keep the bars aligned from 7% to 100%.
        line += QStringLiteral("%1% ").arg(Percent(progress.fraction), 3) +
                Bar(progress.fraction, kBarCells) + u' ';
    }
    return line + Figures(progress, elapsedMs).join(QStringLiteral(", "));
}

QString StepLine(const engine::ConversionProgress& progress, qint64 elapsedMs) {
    QStringList parts;
    if (ShowsFraction(progress)) {
        parts << QString::number(Percent(progress.fraction)) + u'%';
    }
    parts << Figures(progress, elapsedMs);
    return parts.join(QStringLiteral(", "));
}

QString SummaryLine(const queue::QueueProgress& progress) {
    QStringList parts{QStringLiteral("%1 of %2 done").arg(progress.done).arg(progress.total)};
    // Refused items count as failed here, so the user sees one number for both.
    const int failed = progress.failed + progress.refused;
    if (failed > 0) {
        parts << QStringLiteral("%1 failed").arg(failed);
    }
    parts << QStringLiteral("%1 running").arg(progress.running);
    if (progress.secondsLeft) {
        parts << ElapsedText(Milliseconds(*progress.secondsLeft)) + QStringLiteral(" left");
    }
    return parts.join(QStringLiteral(", "));
}

QString Shortened(const QString& text, int columns) {
    if (text.size() <= columns) {
        return text;
    }
    if (columns <= 0) {
        return {};
    }
    QString kept = text.left(columns - 1);
    if (kept.back().isHighSurrogate()) {
        // The cut fell inside a surrogate pair; half a character cannot be shown, so it goes too.
        kept.chop(1);
    }
    return kept + kEllipsis;
}

}  // namespace cli
