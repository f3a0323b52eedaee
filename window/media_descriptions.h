#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

#include "protocol/media_description.h"

namespace window {

// "1:03 · 12.5 MB · 1920×1080 · 29.97 fps · stereo · 48 kHz": what is known,
// in that order; empty when nothing is.
QString DescriptionText(const protocol::MediaDescription& description);

// What each file is, told by the converter tool ("avformat.dll --describe
// FILE"): asked in the background, one file at a time, each within a time
// limit after which the tool is killed. Every file is asked once. Each answer
// costs the tool's start (about a tenth of a second of one processor), so
// of a huge queue only the first kMostWaiting files waiting are asked.
class MediaDescriptions : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kTimeLimit{10000};
    static constexpr qsizetype kMostWaiting = 1000;
    // For a file the tool refused: not media, or not readable.
    static const QString kNotMedia;

    explicit MediaDescriptions(const QString& toolPath, QObject* parent = nullptr);
    ~MediaDescriptions() override;

    // For the files asked about after this call.
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_.setInterval(limit); }
    // Queues the file unless it was asked about already.
    void Ask(const QString& file);
    // The text for the file once the tool answered; empty when it could not
    // tell (missing, failed, too slow), kNotMedia when it refused the file.
    std::optional<QString> Text(const QString& file) const;

  signals:
    void Described(const QString& file);

  private:
    void StartNext();
    void Collect();
    void Finish(int exitCode, QProcess::ExitStatus status);
    void FailedToStart(QProcess::ProcessError error);
    void Answer(const QString& text);

    QString toolPath_;
    QProcess tool_;
    QTimer timeLimit_;
    QStringList waiting_;
    // Every file asked about, answered or not.
    QSet<QString> asked_;
    QString current_;
    QByteArray output_;
    QHash<QString, QString> texts_;
};

}  // namespace window
