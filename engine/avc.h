#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "engine/conversion_job.h"
#include "engine/conversion_progress.h"
#include "engine/conversion_state.h"
#include "engine/job_settings.h"

namespace engine {

class Conversion;

// The conversion engine: the settings of one job, the converter's command
// line and the polling of its output; the run itself is a Conversion, which
// takes a copy of the settings at its start. Events are delivered
// synchronously, inside the operation or the timer tick that raises them.
class AVC : public QObject, public ConversionJob {
    Q_OBJECT
  public:
    // Takes over the owner's timer (the window's Timer1) for its polling; the
    // converter is "avformat.dll" in applicationDirectory (default: the directory
    // of the running executable).
    explicit AVC(QTimer& timer, QObject* parent = nullptr);
    AVC(QTimer& timer, const QString& applicationDirectory, QObject* parent = nullptr);
    // Polls with a timer of its own, so that engines never share one.
    explicit AVC(const QString& applicationDirectory, QObject* parent = nullptr);
    // A converter that is still running is left to run on its own: its output
    // is still drained in the background, and its pipe is closed and the
    // process collected when it ends. No event is raised for it.
    ~AVC() override;

    // The setters, in the order of the engine's interface; each stores its
    // value in its field of the job's settings.
    void setRateControlBuffer(const QString& StrValue) {
        SetText(&JobSettings::RateControlBuffer, StrValue);
    }
    void setVideoBitrateTolerance(const QString& StrValue) {
        SetText(&JobSettings::VideoBitrateTolerance, StrValue);
    }
    void setTargetFormat(const QString& StrValue) { SetText(&JobSettings::TargetFormat, StrValue); }
    void setGroupOfPictureSize(const QString& StrValue) {
        SetText(&JobSettings::GroupOfPictureSize, StrValue);
    }
    void setVideoQuantiserScale(const QString& StrValue) {
        SetText(&JobSettings::VideoQuantiserScale, StrValue);
    }
    void setMaxVideoBitrate(const QString& StrValue) {
        SetText(&JobSettings::MaxVideoBitrate, StrValue);
    }
    void setSourceFile(const QString& StrValue) { SetText(&JobSettings::SourceFile, StrValue); }
    void setDestFile(const QString& StrValue) { SetText(&JobSettings::DestFile, StrValue); }
    void setDeInterlace(bool StrValue) { SetFlag(&JobSettings::DeInterlace, StrValue); }
    void setSameQuality(bool StrValue) { SetFlag(&JobSettings::SameQuality, StrValue); }
    // With OverWrite false: an existing destination stays and the result
    // takes the next free name beside it.
    void setKeepBoth(bool StrValue) { SetFlag(&JobSettings::KeepBoth, StrValue); }
    void setVideoSize(const QString& StrValue) { SetText(&JobSettings::VideoSize, StrValue); }
    void setVideoBitrate(const QString& StrValue) { SetText(&JobSettings::VideoBitrate, StrValue); }
    void setVideoFrameRate(const QString& StrValue) {
        SetText(&JobSettings::VideoFrameRate, StrValue);
    }
    void setVideoCodec(const QString& StrValue) { SetText(&JobSettings::VideoCodec, StrValue); }
    void setVideoFourCCTag(const QString& StrValue) {
        SetText(&JobSettings::VideoFourCCTag, StrValue);
    }
    void setVideoAspectRatio(const QString& StrValue) {
        SetText(&JobSettings::VideoAspectRatio, StrValue);
    }
    void setForceFormat(const QString& StrValue) { SetText(&JobSettings::ForceFormat, StrValue); }
    void setAudioBitrate(const QString& StrValue) { SetText(&JobSettings::AudioBitrate, StrValue); }
    void setAudioCodec(const QString& StrValue) { SetText(&JobSettings::AudioCodec, StrValue); }
    void setAudioFourCCTag(const QString& StrValue) {
        SetText(&JobSettings::AudioFourCCTag, StrValue);
    }
    void setAudioSamples(const QString& StrValue) { SetText(&JobSettings::AudioSamples, StrValue); }
    void setAudioChannels(const QString& StrValue) {
        SetText(&JobSettings::AudioChannels, StrValue);
    }
    void SetText(QString JobSettings::*setting, const QString& StrValue) override;
    void SetFlag(bool JobSettings::*setting, bool StrValue) override;

    // Either raises ErrorEvent before returning or starts the converter.
    void ConvertMedia(bool& OverWrite) override;
    // Stops the converter of our own run; does nothing when no run is going on.
    // A paused run is let go on so that it can end at once.
    void CancelConvert();
    // Stops the processes of our run where they stand, and lets them go on;
    // no Converting is raised while paused. Nothing without a run.
    void PauseConvert();
    void ResumeConvert();
    bool IsPaused() const;

    QString CommandLine() const;    // the text built by the last ConvertMedia
    QStringList Arguments() const;  // the argument vector of the last start, tool first
    bool IsRunning() const;
    // How the last finished run ended: Done, Failed, Cancelled or Skipped;
    // Waiting before the first.
    ConversionState LastOutcome() const;
    // That run's reason for the user: the most telling line of its log (its
    // last error, else its last line) without the tool's name in front and
    // naming the destination, never the hidden temporary file; safe to show
    // (control bytes escaped).
    QString LastMessage() const;
    // Names the hidden temporary file that run left behind because it could
    // not be removed (whatever the outcome), or is empty.
    QString LastLeftoverNotice() const;
    // The last lines of that run's log, cleaned the same way, for a failure box.
    QStringList LastLines() const;
    // The file the last successful run wrote: the job's destination, or the
    // free name beside it that a KeepBoth job took; empty after any other end.
    QString LastDestination() const;
    // How far the running run has come; after Complete, how far the last one
    // came, complete after a success when its total was known.
    engine::ConversionProgress Progress() const;
    // The hidden temporary file the running converter announced, in the file
    // system's bytes; empty before the announcement and once the run ended.
    QByteArray AnnouncedTemporary() const;
    // Not a job setting (it outlives the run): when on, a started converter
    // is asked to stop (SIGTERM) should this process die.
    void setStopWithOwner(bool StopWithOwner);
    // Not a job setting either: the processors the converter may keep busy
    // (it then converts a long video in segments); 0 gives it none, as for
    // a run among as many as there are processors.
    void setProcessors(int Processors);
    // Not a job setting either: the next ConvertMedia runs this waiting
    // conversion instead of one of its own, and it tells the Last... results
    // after; whoever else holds it (a queue's item) sees its request, state
    // and end there. A failed check settles it Failed with ErrorEvent's text.
    // ConvertMedia lets go of it either way; null takes it back unused.
    void setConversion(std::shared_ptr<Conversion> Next);

  signals:
    void Converting();
    void Complete();
    void ErrorEvent(const QString& ErrorMessage);

  private:
    // Polls with timer, or with a timer of its own when it is null.
    AVC(QTimer* timer, const QString& applicationDirectory, QObject* parent);
    void RaiseError(const QString& ErrorMessage);
    void StartConverter(const QStringList& arguments);
    void Tick();
    void EndIfEnded();
    void ConvertingThenEndIfEnded();
    void FinishRun();
    void ForceKill();

    std::unique_ptr<QTimer> ownTimer_;
    QTimer& timer_;
    QString applicationDirectory_;
    JobSettings settings_;
    // The conversion under way, then the last one that ended, which tells
    // the Last... results; and the one given for the next start.
    std::shared_ptr<Conversion> conversion_;
    std::shared_ptr<Conversion> last_;
    std::shared_ptr<Conversion> next_;
    QTimer graceTimer_;
    QString commandLine_;
    QStringList arguments_;
    bool stopWithOwner_ = false;
    int processors_ = 0;
};

}  // namespace engine
