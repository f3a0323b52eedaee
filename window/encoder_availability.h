#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>
#include <utility>

class QComboBox;

namespace window {

// The tooltips of the codec names this FFmpeg cannot encode, by name.
using UnavailableCodecs = QHash<QString, QString>;

// Reads the converter tool's answer to "--encodable NAME..." (one
// "quorvane-encodable NAME VERDICT ENCODER" line a name): every name whose
// verdict is not "yes", with the reason in words. Other lines are ignored.
UnavailableCodecs ParseEncodableAnswer(const QByteArray& answer);

// Greys the items of `list` that `reasons` names: disabled, so that they
// cannot be picked, with the reason as their tooltip. The list's text stays,
// a stored choice among them included.
void GreyItems(QComboBox& list, const QHash<QString, QString>& reasons);

// Greys the presets of today's formats in the preset list whose encoder
// `unavailable` names, with that codec's reason as their tooltip.
void GreyPresets(QComboBox& list, const UnavailableCodecs& unavailable);

// The video and audio codec names of the custom lists, then those of the
// presets that are greyed without their encoder.
QStringList CustomCodecNames();

// Asks the converter tool once, in the background, which codec names this
// FFmpeg cannot encode, and greys them in the lists attached. A tool that is
// missing, fails, answers nothing or has not answered within the time limit
// (it is then killed) greys nothing.
class EncoderAvailability : public QObject {
    Q_OBJECT
  public:
    // Longer than the tool's own limit on FFmpeg's listings, so that a slow
    // FFmpeg is given up by the tool, which then still ends by itself.
    static constexpr std::chrono::milliseconds kTimeLimit{15000};

    explicit EncoderAvailability(QObject* parent = nullptr);
    ~EncoderAvailability() override;

    // For a question asked after this call.
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_.setInterval(limit); }

    // Starts the question once control is back in the event loop, so that
    // whoever asks goes on at once.
    void Ask(const QString& toolPath, const QStringList& codecNames);
    // Greys the list's unavailable items now if the answer is in, otherwise
    // when it comes; lists built later are attached when they are built.
    void Attach(QComboBox* list);
    // The same for the preset list, whose items are preset names.
    void AttachPresets(QComboBox* list);
    bool Answered() const { return unavailable_.has_value(); }

  signals:
    // The question is over: answered (and the attached lists greyed), or
    // given up because the tool could not start or failed.
    void QuestionEnded();

  private:
    void Start(const QString& toolPath, const QStringList& codecNames);
    void Collect();
    void Finish(int exitCode, QProcess::ExitStatus status);
    void FailedToStart(QProcess::ProcessError error);

    QProcess tool_;
    QTimer timeLimit_;
    QByteArray output_;
    std::optional<UnavailableCodecs> unavailable_;
    void Grey(QComboBox& list, bool presetList) const;

    // Each list with whether it is the preset list.
    QList<std::pair<QPointer<QComboBox>, bool>> lists_;
};

}  // namespace window
