#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/conversion_progress.h"
#include "engine/converter_log.h"
#include "engine/progress_estimate.h"
#include "platform/posix/child_process.h"
#include "platform/posix/result.h"
#include "protocol/tool_records.h"

namespace engine {

// One started converter: its process, the two pipes we drain, the progress it
// reports and the log it writes. Its standard output carries the tool's
// records and is the only place they are taken from; its standard error
// (FFmpeg's log, the tool's messages for people) is only ever shown. Output
// is drained as soon as it arrives, so the converter never waits for the
// polling timer, and the run's end is seen the moment it comes.
class ConverterRun {
  public:
    // Skipped: the destination appeared meanwhile and replacing it was not
    // asked for; the converter kept it.
    enum class Result { Succeeded, Failed, Cancelled, Skipped };

    struct Options {
        // The destination of the job: a temporary file is only ever removed there.
        QString destination;
        // The converter gets SIGTERM should this process die.
        bool stopWithOwner = false;
        // The processors the converter may keep busy; 0 for none given.
        int processors = 0;
        // Called once, from the event loop, when the run has ended.
        std::function<void()> ended;
    };

    // Starts the converter; fails with the system's reason.
    static posix::Result<std::unique_ptr<ConverterRun>> Start(const QStringList& arguments,
                                                              Options options);
    ConverterRun(const ConverterRun&) = delete;
    ConverterRun& operator=(const ConverterRun&) = delete;
    // A converter still running is left to run on its own.
    ~ConverterRun();

    // Reads everything the pipes hold now.
    void Drain();
    // Both pipes are closed and the converter itself has ended.
    bool HasEnded() const;
    // Reaps the converter; call once HasEnded. After a forced end or an end
    // by a signal, removes the temporary file the converter announced.
    Result Finish();

    const ConversionProgress& Progress() const { return estimate_.Progress(); }
    // The hidden temporary file the tool announced for the destination, if any.
    const std::optional<std::string>& Temporary() const { return temporary_; }
    // Why the run failed, in the user's words (see FailureReason).
    QString Reason() const {
        return FailureReason(log_, toolMessage_, temporary_, options_.destination);
    }
    QStringList LastLines() const { return log_.LastLines(); }
    // Where the result went: the job's destination, or the free name beside
    // it that the tool reported having taken.
    QString Destination() const;
    // Names the temporary file that neither the tool nor we could remove,
    // or is empty.
    QString LeftoverNotice() const { return leftoverNotice_; }

    // Asks the processes of this run only (its process group) whose image
    // name ends with name, letter case ignored, to end.
    void KillProcessByName(const QString& name);
    // Kills every process left in this run's group, whatever its name.
    void KillGroup();
    // The user stopped the run while the converter was still at work.
    void MarkCancelled();

  private:
    explicit ConverterRun(Options options);
    void Take(protocol::ToolRecords records);
    void DrainLog();
    void ConverterExited();
    void ReportIfEnded();

    Options options_;
    posix::ChildProcess process_;
    std::unique_ptr<QSocketNotifier> outputNotifier_;
    std::unique_ptr<QSocketNotifier> errorNotifier_;
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    protocol::RecordReader records_;
    ProgressEstimate estimate_;
    ConverterLog log_;
    // The tool's temporary file, when its first record named one that it can be.
    std::optional<std::string> temporary_;
    std::optional<std::string> toolMessage_;
    std::optional<std::string> reportedDestination_;
    QString leftoverNotice_;
    bool pipeClosed_ = false;
    bool errorPipeClosed_ = false;
    bool endReported_ = false;
    bool cancelled_ = false;
    bool forced_ = false;
};

}  // namespace engine
