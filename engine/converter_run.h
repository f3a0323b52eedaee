#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/output_tail.h"
#include "platform/posix/child_process.h"
#include "platform/posix/result.h"

namespace engine {

// One started converter: its process, the pipe we drain and the tail of what
// it wrote. Output is drained as soon as it arrives, so the converter never
// waits for the polling timer.
class ConverterRun {
  public:
    enum class Result { Succeeded, Failed, Cancelled };

    // Starts the converter; fails with the system's reason.
    static posix::Result<std::unique_ptr<ConverterRun>> Start(const QStringList& arguments);
    ConverterRun(const ConverterRun&) = delete;
    ConverterRun& operator=(const ConverterRun&) = delete;
    // A converter still running is left to run on its own.
    ~ConverterRun();

    // Reads everything the pipe holds now.
    void Drain();
    // The pipe is closed and the converter itself has ended.
    bool HasEnded() const;
    // Reaps the converter; call once HasEnded.
    Result Finish();
    QString LastLine() const { return tail_.LastLine(); }

    // Asks the processes of this run only (its process group) whose image
    // name ends with name, letter case ignored, to end.
    void KillProcessByName(const QString& name);
    // Kills every process left in this run's group, whatever its name.
    void KillGroup();
    // The user stopped the run while the converter was still at work.
    void MarkCancelled();

  private:
    ConverterRun() = default;

    posix::ChildProcess process_;
    std::unique_ptr<QSocketNotifier> notifier_;
    OutputTail tail_;
    bool pipeClosed_ = false;
    bool cancelled_ = false;
};

}  // namespace engine
