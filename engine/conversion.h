#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/conversion_progress.h"
#include "engine/conversion_request.h"
#include "engine/conversion_state.h"
#include "engine/job_settings.h"
#include "platform/posix/result.h"
#include "protocol/tool_records.h"

namespace engine {

// One conversion from the moment it is asked for to its end: the request,
// the settings it starts with, the converter process and its process group,
// the two pipes we drain, the progress it reports, the log it writes, and
// where it stands with the reason of its end. Its standard output carries
// the tool's records and is the only place they are taken from; its
// standard error (FFmpeg's log, the tool's messages for people) is only ever
// shown. Output is drained as soon as it arrives, so the converter never
// waits for the polling timer, and the end is seen the moment it comes.
class Conversion {
  public:
    struct StartOptions {
        // The converter gets SIGTERM should this process die.
        bool stopWithOwner = false;
        // The processors the converter may keep busy; 0 for none given.
        int processors = 0;
        // Called once, from the event loop, when the run has ended.
        std::function<void()> ended;
    };

    // Waiting, with the request it was asked with and the file it is to
    // write, as far as the asker can tell before its start.
    explicit Conversion(ConversionRequest request = {}, QString destination = {});
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    // A converter still running is left to run on its own (continued first
    // when it was paused).
    ~Conversion();

    const ConversionRequest& Request() const { return request_; }

    // Waiting until started; Running or Paused while its converter is at
    // work; then Done, Failed, Cancelled or Skipped (see Finish). One that
    // never starts is settled (see Settle).
    ConversionState State() const { return state_; }
    // Its converter was started (a failure at the start leaves it false).
    bool Ran() const { return run_ != nullptr; }

    // Starts the converter from its argument vector, tool first, writing the
    // settings' DestFile; the settings do not change after. Fails with the
    // system's reason, still Waiting.
    posix::Status Start(JobSettings settings, const QStringList& arguments, StartOptions options);
    // Where a conversion whose converter never started stands, and why:
    // waiting again, failed or cancelled before its start, refused, missing,
    // or as it was kept across a restart. Nothing once it was started.
    void Settle(ConversionState state, QString reason);

    // Reads everything the pipes hold now.
    void Drain();
    // Started, both pipes are closed and the converter itself has ended.
    bool HasEnded() const;
    // Reaps the converter and tells how it ended; call once HasEnded. After
    // a forced end or an end by a signal, removes the temporary file the
    // converter announced.
    ConversionState Finish();

    // How far it has come; after a success whose total was known, all the way.
    const ConversionProgress& Progress() const { return progress_; }
    // The hidden temporary file the tool announced for the destination, in
    // the file system's bytes, while its converter may still be writing it:
    // empty before the announcement and once the run has ended.
    QByteArray Temporary() const;
    // Why it stands where it does: empty when done or cancelled; for a run
    // that failed or was skipped, its log's reason (a failure always has
    // one); for a settled one, the reason it was settled with.
    QString Reason() const { return reason_; }
    // The most telling line of the log, in the user's words (see FailureReason).
    QString LogReason() const;
    QStringList LastLines() const;
    // Where the result goes: the job's destination (before the start, the
    // one it was made with); once Done, the free name beside it that the
    // tool reported having taken, if it did.
    QString Destination() const;
    // Names the temporary file that neither the tool nor we could remove,
    // or is empty.
    QString LeftoverNotice() const { return leftoverNotice_; }

    // The user's stop: asks the processes of this conversion only (its
    // process group) whose image name ends with toolName, letter case
    // ignored, to end; a paused one is let go on so that it can.
    void Cancel(const QString& toolName);
    // Kills every process left in its group, whatever its name.
    void KillGroup();

    // Stops every process of its group (the tool and the FFmpeg it runs)
    // where it stands; the progress estimate leaves the pause out. Nothing
    // unless it is Running and was not cancelled.
    void Pause();
    // Lets the group go on.
    void Resume();

  private:
    // What only a started conversion has, made at its start so that a long
    // queue of waiting ones stays light.
    struct Run;

    void Take(protocol::ToolRecords records);
    void DrainLog();
    void ConverterExited();
    void ReportIfEnded();

    // What a look over a long queue reads comes first, close together.
    ConversionRequest request_;
    QString destination_;
    ConversionState state_ = ConversionState::Waiting;
    QString reason_;
    // The tool's temporary file, when its first record named one that it can be.
    std::optional<std::string> temporary_;
    std::optional<std::string> reportedDestination_;
    ConversionProgress progress_;
    QString leftoverNotice_;
    std::unique_ptr<Run> run_;
};

}  // namespace engine
