#pragma once

#include <QString>

#include "engine/conversion_progress.h"
#include "queue/queue_progress.h"

// The texts that tell how a conversion goes, without any drawing.
namespace cli {

// "0:07", "12:34", "1:02:03".
QString ElapsedText(qint64 elapsedMs);

// "2.1x", "0.45x"; empty while the speed is unknown.
QString SpeedText(double speed);

// "[#####-----]" with `cells` cells between the brackets.
QString Bar(double fraction, int cells);

// One running file on a terminal: "name  42% [###---] 0:12 elapsed, 0:35 left, 2.1x".
// Without a known total only the elapsed and the processed time are given.
// The name is padded to nameWidth.
QString FileLine(const QString& name, int nameWidth, const engine::ConversionProgress& progress,
                 qint64 elapsedMs);

// A step of a long file in a log: "40%, 0:12 elapsed, 0:18 left, 2.1x", or
// "0:30 elapsed, 0:41 processed" without a known total.
QString StepLine(const engine::ConversionProgress& progress, qint64 elapsedMs);

// "3 of 16 done, 1 failed, 4 running, 1:10 left".
QString SummaryLine(const queue::QueueProgress& progress);

// At most `columns` characters: a longer text ends in "…".
QString Shortened(const QString& text, int columns);

}  // namespace cli
