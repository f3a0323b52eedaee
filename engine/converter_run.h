#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <memory>

#include "engine/output_tail.h"
#include "platform/child_process.h"

// One started converter: its process, the pipe we drain and the tail of what
// it wrote. Output is drained as soon as it arrives, so the converter never
// waits for the polling timer.
class ConverterRun {
  public:
    enum class Result { Succeeded, Failed, Cancelled };

    // Starts the converter; on failure returns null and sets error to the
    // system's reason.
    static std::unique_ptr<ConverterRun> Start(const QStringList& arguments, QString& error);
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

    platform::ChildProcess process_;
    std::unique_ptr<QSocketNotifier> notifier_;
    OutputTail tail_;
    bool pipeClosed_ = false;
    bool cancelled_ = false;
};
