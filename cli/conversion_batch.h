#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <ostream>

#include "cli/progress_report.h"
#include "engine/avc.h"

namespace cli {

inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A stop request exits with this plus the signal's number (130 for Ctrl-C).
inline constexpr int kExitSignalBase = 128;

// Converts input files one after the other through the preset routine and the
// engine, as the window does, and tells the user how each went.
class ConversionBatch : public QObject {
    Q_OBJECT
  public:
    ConversionBatch(engine::AVC& engine, std::ostream& out, std::ostream& err,
                    ProgressReport& progress);

    // The exit status: kExitSucceeded, kExitFailed, kExitUsage (unknown
    // preset) or kExitSignalBase plus the signal that stopped the batch.
    int Run(const QString& preset, const QString& outputDirectory, const QStringList& inputs);

    // Cancels the running conversion, waits for its end and skips the rest.
    void Interrupt(int signalNumber);

  private:
    enum class Result { Succeeded, Failed, Cancelled, UnknownPreset };

    Result Convert(const QString& preset, const QString& outputDirectory, const QString& input);
    Result WaitForEnd();
    void Fail(const QString& message);

    engine::AVC& engine_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressReport& progress_;
    int interruptedBy_ = 0;
    QString engineError_;
};

}  // namespace cli
