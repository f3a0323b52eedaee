/*
 * Composes the English texts of the status line and summaries from progress numbers and file
 * names. The functions keep no state, and the queue texts share a few helpers, so percentages,
 * times and file counts read alike. Refused files count as failed throughout.
 */
#include "window/status_texts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace window {
namespace {

const QString kSeparator = QStringLiteral(" \u00b7 ");

// Rounds down after holding the fraction between 0 and 1: 0.999 gives "99%", 1.2 gives "100%".
QString PercentText(double fraction) {
    return QString::number(int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100))) + u'%';
}

QString LeftText(double seconds) {
    return ClockText(seconds) + QStringLiteral(" left");
}

int Unsuccessful(const queue::QueueProgress& progress) {
    return progress.failed + progress.refused;
}

}  // namespace

QString ClockText(double seconds) {
    const long long whole = std::max(0LL, (long long)std::ceil(seconds));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(secondsText);
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
}

// No value means the total is unknown, which is not the same as 0 percent.
std::optional<int> BarPercent(const engine::ConversionProgress& progress) {
    if (!progress.totalKnown) {
        return std::nullopt;
    }
    return int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100));
}

// The time left is shown only when the total is known as well.
QString RunStatus(const engine::ConversionProgress& progress) {
    QString text = QStringLiteral("Converting");
    if (!progress.totalKnown) {
        return text;
    }
    text += u' ' + PercentText(progress.fraction);
    if (progress.secondsLeft) {
        text += kSeparator + LeftText(*progress.secondsLeft);
    }
    return text;
}

QString PausedStatus(std::optional<double> fraction) {
    const QString text = QStringLiteral("Paused");
    return fraction ? text + u' ' + PercentText(*fraction) : text;
}

QString QueueRunStatus(const queue::QueueProgress& progress) {
    // Counts every file that no longer waits, finished ones included: 10 files with 7 waiting read
    // "Converting 3 of 10".
    const int started = progress.total - progress.waiting;
    QStringList parts{QStringLiteral("Converting %1 of %2").arg(started).arg(progress.total),
                      PercentText(progress.fraction)};
    if (progress.secondsLeft) {
        parts << LeftText(*progress.secondsLeft);
    }
    return parts.join(kSeparator);
}

// The order of the tests decides: a single failure outranks everything else, then come all done,
// then done and skipped together. What remains was stopped early. With 5 files, 3 done and 2
// skipped read as complete, but 3 done and 1 skipped as cancelled.
QString QueueEndStatus(const queue::QueueProgress& progress, const QStringList& failedNames) {
    if (Unsuccessful(progress) > 0) {
        QString text = QStringLiteral("Conversion Failed: %1 of %2")
                           .arg(Unsuccessful(progress))
                           .arg(progress.total);
        if (!failedNames.isEmpty()) {
            // Appended after the numbers are filled in, so a "%1" in a file name stays as it is.
            text += kSeparator + failedNames.join(QStringLiteral(", "));
        }
        return text;
    }
    if (progress.done == progress.total) {
        return QStringLiteral("Conversion Complete: ") + FilesText(progress.total);
    }
    // Files skipped because their results exist were the user's answer,
    // not a stop.
    if (progress.skipped > 0 && progress.done + progress.skipped == progress.total) {
        if (progress.done == 0) {
            return QStringLiteral("Conversion Complete: %1 skipped")
                .arg(FilesText(progress.skipped));
        }
        return QStringLiteral("Conversion Complete: ") + FilesText(progress.done) + kSeparator +
               QStringLiteral("%1 skipped").arg(progress.skipped);
    }
    return QStringLiteral("Conversion Cancelled");
}

QString FilesText(int count) {
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// When nothing was added, a single repeated file is named and several are counted. Otherwise the
// text gives "listed", not "added", which only chooses the form.
QString AddedFilesStatus(int listed, const QStringList& repeatedNames, int added) {
    if (added == 0) {
        const QString repeated = repeatedNames.size() == 1 ? repeatedNames.front()
                                                           : FilesText(int(repeatedNames.size()));
        return QStringLiteral("Already in the list: ") + repeated;
    }
    QString text = QStringLiteral("Loaded ") + FilesText(listed);
    if (!repeatedNames.isEmpty()) {
        text += kSeparator + QStringLiteral("%1 already in the list").arg(repeatedNames.size());
    }
    return text;
}

// Failed and skipped files appear only when there are some, for instance "3 of 5 converted, 2
// failed".
QString QueueSummary(const queue::QueueProgress& progress) {
    QString text = QStringLiteral("%1 of %2 converted").arg(progress.done).arg(progress.total);
    if (Unsuccessful(progress) > 0) {
        text += QStringLiteral(", %1 failed").arg(Unsuccessful(progress));
    }
    if (progress.skipped > 0) {
        text += QStringLiteral(", %1 skipped").arg(progress.skipped);
    }
    return text;
}

QString RestoredQueueStatus(const queue::QueueProgress& progress) {
    if (progress.waiting == 0) {
        return QStringLiteral("Queue restored");
    }
    return QStringLiteral("Queue restored: %1 of %2 files wait for Convert")
        .arg(progress.waiting)
        .arg(progress.total);
}

// The note finishes the sentence, so it must read on after "was".
QString UnrestoredQueueStatus(const QString& note) {
    return QStringLiteral("The saved queue was ") + note;
}

QString UnsavedQueueStatus(const QString& reason) {
    return QStringLiteral("The queue cannot be saved: ") + reason;
}

}  // namespace window
