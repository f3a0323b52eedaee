#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "engine/conversion_progress.h"
#include "queue/queue_progress.h"

// What Label9 and the progress bar say while files convert and after.
namespace window {

// "0:35", "1:10", "1:02:03": wall-clock time, rounded up so that a run is
// never said to be over before it is.
QString ClockText(double seconds);

// The bar's value 0..100 for a known fraction; none while it is unknown.
std::optional<int> BarPercent(const engine::ConversionProgress& progress);

// "Converting", "Converting 42%", "Converting 42% · 0:35 left".
QString RunStatus(const engine::ConversionProgress& progress);

// "Paused 42%" while the part (0..1) is known, else "Paused".
QString PausedStatus(std::optional<double> fraction);

// "Converting 2 of 5 · 42% · 1:10 left": the files started so far, and the
// whole queue's part and time left.
QString QueueRunStatus(const queue::QueueProgress& progress);

// "Conversion Complete: 3 files" when every file of the run converted (with
// " · 1 skipped" for files left alone because their results exist),
// "Conversion Failed: 1 of 3 · b.wav" naming the files that failed or were
// refused, else "Conversion Cancelled".
QString QueueEndStatus(const queue::QueueProgress& progress, const QStringList& failedNames);

// "1 file", "3 files".
QString FilesText(int count);

// A choice of files some of which the queue holds already: "Already in the
// list: clip.avi" when none was new, else "Loaded 5 files · 2 already in the
// list" with the list's new length.
QString AddedFilesStatus(int listed, const QStringList& repeatedNames, int added);

// For a notification: "3 of 5 converted, 2 failed", "5 of 5 converted".
QString QueueSummary(const queue::QueueProgress& progress);

// "Queue restored: 12 of 20 files wait for Convert", or "Queue restored"
// when none waits.
QString RestoredQueueStatus(const queue::QueueProgress& progress);

// "The saved queue was kept aside as queue.json.damaged-1 because ...", from
// the store's note.
QString UnrestoredQueueStatus(const QString& note);

// "The queue cannot be saved: <why>".
QString UnsavedQueueStatus(const QString& reason);

}  // namespace window
