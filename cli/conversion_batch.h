#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <vector>

#include "cli/live_display.h"
#include "cli/step_log.h"
#include "queue/conversion_queue.h"

namespace cli {

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A stop request exits with this plus the signal's number (130 for Ctrl-C).
inline constexpr int kExitSignalBase = 128;

struct BatchRequest {
    QString preset;
    QString outputDirectory;
    QStringList inputs;
    int parallelRuns = 1;
    // Replace, Keep (an input whose destination exists is skipped, not a
    // failure) or KeepBoth (the result goes beside it).
    engine::ExistingDestination existing = engine::ExistingDestination::Replace;
};

// Where the progress goes (standard error): a terminal of some width, or a log.
struct ProgressStream {
    bool terminal = false;
    int columns = 80;
};

// Converts the input files through the queue, as the window does, and tells
// the user how each went: a line when a file starts and when it ends on `out`,
// failures on `err` (each line beginning with the program's name), with the
// progress shown on `err` as well.
class ConversionBatch : public QObject {
    Q_OBJECT
  public:
    ConversionBatch(const QString& applicationDirectory, std::ostream& out, std::ostream& err,
                    const ProgressStream& progressStream);

    // The exit status: kExitSucceeded (skipped inputs included), kExitFailed
    // (a failure, or an input refused as unreadable or as a collision),
    // kExitUsage (unknown preset) or kExitSignalBase plus the signal that
    // stopped the batch; a closed standard output stops it as SIGPIPE would
    // (141), after a line on `err`. A refused input does not keep the others from
    // converting.
    int Run(const BatchRequest& request);

    // Stops every running conversion, skips the waiting ones; Run returns
    // once the running ones have ended.
    void Interrupt(int signalNumber);
    // The terminal's stop key: the running conversions stop where they stand
    // (their converters run in groups of their own, out of the terminal's
    // reach), then this process stops; all go on when it is continued.
    void Suspend();
    // Continued, by the shell's fg or bg or by kill -CONT (a kill -STOP
    // cannot be seen coming): the conversions go on and their lines are
    // drawn afresh, since the shell wrote below them meanwhile.
    void Continue();

  private:
    // Queues the inputs, leaving out the unreadable ones and, with Keep,
    // those whose destination exists, each with a line saying so.
    void AddInputs(const BatchRequest& request);
    void RefuseOverwritesOf(const std::vector<QString>& leftOut);
    void OnStarted(int item);
    void OnChanged(int item);
    void OnEnded(int item);
    void Announce(int item);
    void WriteSkipped(const engine::Conversion& entry);
    // Writes an indented line about the item, naming it unless the line just
    // before was about the same item.
    void WriteAbout(std::ostream& stream, int item, const QString& text);
    void WriteLine(std::ostream& stream, const QString& text);
    void Redraw(bool force);
    int ExitStatus() const;

    queue::ConversionQueue queue_;
    std::ostream& out_;
    std::ostream& err_;
    std::optional<LiveDisplay> display_;
    bool stepLines_ = false;
    std::vector<QElapsedTimer> clocks_;
    std::vector<StepLog> steps_;
    std::vector<bool> announced_;
    // The items converting now, in the order they started: a redraw does not
    // walk the whole batch.
    std::vector<int> running_;
    // The destination each started item asked for.
    std::vector<QString> asked_;
    int lastLineItem_ = -1;
    bool failedBeforeStart_ = false;  // an input unreadable or refused
    int interruptedBy_ = 0;
    bool outputClosed_ = false;  // a write to `out` failed
    QElapsedTimer clock_;
};

}  // namespace cli
