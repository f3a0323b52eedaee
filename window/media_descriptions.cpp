/*
 * Runs the describing tool for one queued file at a time and turns its answer into a short text.
 * Ask queues a file, StartNext launches the tool, Collect gathers its output, and Finish or
 * FailedToStart passes a text to Answer, which stores it, emits Described and starts the next
 * file. current_ names the file being asked about; while it is set, no second run starts.
 */
#include "window/media_descriptions.h"

#include <QLocale>

#include "protocol/tool_records.h"
#include "window/status_texts.h"

namespace window {
namespace {

constexpr qsizetype kMaxAnswer = qsizetype(protocol::kMaxRecordLine);
const QString kSeparator = QStringLiteral(" \u00B7 ");

// "29.97", "25": at most two decimals, none that are zero.
QString Decimal(double value) {
    // 25 goes "25.00", "25.", "25". The point stops the loop, so 100 keeps its own zeros.
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

QString ChannelsText(int channels) {
    switch (channels) {
        case 1:
            return QStringLiteral("mono");
        case 2:
            return QStringLiteral("stereo");
        default:
            return QStringLiteral("%1 channels").arg(channels);
    }
}

}  // namespace

const QString MediaDescriptions::kNotMedia =
    QStringLiteral("FFmpeg cannot tell what this file holds");

QString DescriptionText(const protocol::MediaDescription& d) {
    QStringList parts;
    if (d.durationUs) {
        parts << ClockText(double(*d.durationUs) / 1e6);
    }
    if (d.bytes) {
        parts << QLocale::c().formattedDataSize(*d.bytes, 1, QLocale::DataSizeSIFormat);
    }
    if (d.width && d.height) {
        parts << QStringLiteral("%1\u00D7%2").arg(*d.width).arg(*d.height);
    }
    if (d.framesPerSecond) {
        parts << Decimal(*d.framesPerSecond) + QStringLiteral(" fps");
    }
    if (d.channels) {
        parts << ChannelsText(*d.channels);
    }
    if (d.sampleRate) {
        parts << Decimal(*d.sampleRate / 1000.0) + QStringLiteral(" kHz");
    }
    return parts.join(kSeparator);
}

MediaDescriptions::MediaDescriptions(const QString& toolPath, QObject* parent)
    : QObject(parent), toolPath_(toolPath) {
    tool_.setStandardInputFile(QProcess::nullDevice());
    tool_.setStandardErrorFile(QProcess::nullDevice());
    connect(&tool_, &QProcess::readyReadStandardOutput, this, &MediaDescriptions::Collect);
    connect(&tool_, &QProcess::finished, this, &MediaDescriptions::Finish);
    connect(&tool_, &QProcess::errorOccurred, this, &MediaDescriptions::FailedToStart);
    timeLimit_.setSingleShot(true);
    timeLimit_.setInterval(kTimeLimit);
    // The kill ends in finished(), as a crash.
    connect(&timeLimit_, &QTimer::timeout, &tool_, &QProcess::kill);
}

MediaDescriptions::~MediaDescriptions() {
    // An answer still to come is not worth waiting for, nor told to anyone.
    tool_.disconnect(this);
    // The disconnect has to come first: this wait can emit finished(), and Finish would go on to
    // start the next waiting file.
    if (tool_.state() != QProcess::NotRunning) {
        tool_.kill();
        tool_.waitForFinished();
    }
}

void MediaDescriptions::Ask(const QString& file) {
    // A file turned away by a full queue is not entered in asked_, so it can be asked about later.
    // The running file has left waiting_ and does not count.
    if (file.isEmpty() || asked_.contains(file) || waiting_.size() >= kMostWaiting) {
        return;
    }
    asked_.insert(file);
    waiting_ << file;
    if (current_.isEmpty()) {
        // Once control is back in the event loop, so that whoever asks goes on at once.
        QTimer::singleShot(0, this, &MediaDescriptions::StartNext);
    }
}

std::optional<QString> MediaDescriptions::Text(const QString& file) const {
    const auto found = texts_.constFind(file);
    return found == texts_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

void MediaDescriptions::StartNext() {
    // Several calls to Ask may each schedule this; the first takes a file and the rest return
    // here.
    if (!current_.isEmpty() || waiting_.isEmpty()) {
        return;
    }
    current_ = waiting_.takeFirst();
    output_.clear();
    // The name is one argument, never a word of a command line.
    tool_.start(toolPath_, {QStringLiteral("--describe"), current_});
    timeLimit_.start();
}

void MediaDescriptions::Collect() {
    output_ += tool_.readAllStandardOutput();
    // Bounds the memory a runaway answer can take. The kill is reported as a crash, for which
    // Finish leaves the text empty.
    if (output_.size() > kMaxAnswer) {
        output_.clear();
        tool_.kill();
    }
}

void MediaDescriptions::Finish(int exitCode, QProcess::ExitStatus status) {
    timeLimit_.stop();
    // Takes in whatever arrived since the last read, before the output is parsed.
    Collect();
    QString text;
    // Exit code 0 is parsed, with the last line that holds a record deciding the text; a refusal
    // gives kNotMedia; a crash, a kill or another code leaves it empty.
    if (status == QProcess::NormalExit && exitCode == 0) {
        for (const QByteArray& line : output_.split('\n')) {
            if (const auto description = protocol::ParseDescribeRecord(line.toStdString())) {
                text = DescriptionText(*description);
            }
        }
    } else if (status == QProcess::NormalExit && exitCode == protocol::kExitRefused) {
        text = kNotMedia;
    }
    Answer(text);
}

// The other errors end in finished() as well.
void MediaDescriptions::FailedToStart(QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) {
        timeLimit_.stop();
        Answer(QString());
    }
}

void MediaDescriptions::Answer(const QString& text) {
    // current_ is cleared and the text stored before the signal, so a slot may call Text or Ask at
    // once.
    const QString file = std::exchange(current_, QString());
    texts_.insert(file, text);
    emit Described(file);
    StartNext();
}

}  // namespace window
