/*
 * Asks an external tool which codecs FFmpeg can encode, then greys the list entries that cannot be
 * used and gives the reason as their tooltip. Ask starts the process from the event loop, Collect
 * gathers its output, and Finish parses it and greys the attached lists. Lists may be attached
 * before or after the answer, because unavailable_ keeps it and a late list is greyed at once. A
 * tool that fails, is killed or does not start greys nothing, but QuestionEnded is still emitted.
 */
#include "window/encoder_availability.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTimer>

#include "presets/format_lists.h"
#include "presets/preset_catalogue.h"
#include "protocol/tool_records.h"

namespace window {
namespace {

// Some 120 short lines are expected; a tool that talks on is cut short.
constexpr qsizetype kMaxAnswer = 64 * 1024;

// Expects a verdict other than Encodes, which ParseEncodableAnswer filters out; a verdict not
// tested for here gets the last sentence.
QString Reason(protocol::Encodability verdict, const QString& codec, const QString& encoder) {
    const QString cannot = QStringLiteral("This FFmpeg cannot encode %1").arg(codec);
    if (verdict == protocol::Encodability::NeedsExtraPackage) {
        return cannot + QStringLiteral(": its encoder %1 comes with the package libavcodec-extra")
                            .arg(encoder);
    }
    if (verdict == protocol::Encodability::Unknown) {
        return QStringLiteral("This FFmpeg does not know the codec %1").arg(codec);
    }
    // The encoder is named only if it adds something: codec "mp3" with encoder "libmp3lame" gets
    // the longer text, "flac" with "flac" the short one.
    return encoder == codec ? cannot
                            : cannot + QStringLiteral(": it has no encoder %1").arg(encoder);
}

}  // namespace

// Lines that are no records are skipped, among them the empty one after the final newline. A codec
// reported twice keeps its last reason.
UnavailableCodecs ParseEncodableAnswer(const QByteArray& answer) {
    UnavailableCodecs unavailable;
    for (const QByteArray& line : answer.split('\n')) {
        const std::optional<protocol::EncodableAnswer> record =
            protocol::ParseEncodableRecord(std::string_view(line.data(), std::size_t(line.size())));
        if (!record || record->verdict == protocol::Encodability::Encodes) {
            continue;
        }
        const QString codec = QString::fromStdString(record->codec);
        unavailable.insert(codec,
                           Reason(record->verdict, codec, QString::fromStdString(record->encoder)));
    }
    return unavailable;
}

// Reasons are looked up by the exact item text. Items are only ever greyed: a second call with
// other reasons frees none of the earlier ones.
void GreyItems(QComboBox& list, const QHash<QString, QString>& reasons) {
    // A combo box has a QStandardItemModel unless it was given another model; such a list is left
    // as it is.
    auto* model = qobject_cast<QStandardItemModel*>(list.model());
    if (model == nullptr) {
        return;
    }
    // An editable list puts its current item's text back into the field
    // whenever that item changes, and a stored text need not be that item's.
    const QString text = list.currentText();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* item = model->item(row);
        const auto reason = reasons.constFind(item->text());
        if (reason != reasons.constEnd()) {
            // The item stays in its row, so the indexes of the list do not shift.
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setToolTip(*reason);
        }
    }
    // Setting the text resets the field's cursor and undo history, so it is done only if the text
    // did change.
    if (list.isEditable() && list.currentText() != text) {
        list.setEditText(text);
    }
}

// Turns reasons keyed by codec into reasons keyed by preset text, which is what GreyItems looks
// up.
void GreyPresets(QComboBox& list, const UnavailableCodecs& unavailable) {
    QHash<QString, QString> reasons;
    for (int row = 0; row < list.count(); ++row) {
        const presets::Preset* preset = presets::FindPreset(list.itemText(row));
        // Items that are not in the catalogue, and presets not marked Modern, are never greyed.
        if (preset == nullptr || !preset->Modern) {
            continue;
        }
        for (const QString& codec : presets::PresetCodecNames(*preset)) {
            const auto reason = unavailable.constFind(codec);
            if (reason != unavailable.constEnd()) {
                reasons.insert(list.itemText(row), *reason);
                // One missing codec makes the preset unusable; the first one found supplies the
                // tooltip.
                break;
            }
        }
    }
    GreyItems(list, reasons);
}

QStringList CustomCodecNames() {
    QStringList names;
    for (const presets::FormatList& list : presets::FillFormatLists()) {
        if (list.List == presets::Control::Combo2 || list.List == presets::Control::Combo4) {
            // Added without a check for duplicates; only the preset codecs below are compared with
            // the names already collected.
            names << list.Items;
        }
    }
    for (const presets::Preset& preset : presets::PresetCatalogue()) {
        if (preset.Modern) {
            for (const QString& codec : presets::PresetCodecNames(preset)) {
                if (!names.contains(codec)) {
                    names << codec;
                }
            }
        }
    }
    return names;
}

EncoderAvailability::EncoderAvailability(QObject* parent) : QObject(parent) {
    // With the null device as input the tool meets end of file at once instead of waiting for
    // someone to type.
    tool_.setStandardInputFile(QProcess::nullDevice());
    tool_.setStandardErrorFile(QProcess::nullDevice());
    connect(&tool_, &QProcess::readyReadStandardOutput, this, &EncoderAvailability::Collect);
    connect(&tool_, &QProcess::finished, this, &EncoderAvailability::Finish);
    connect(&tool_, &QProcess::errorOccurred, this, &EncoderAvailability::FailedToStart);
    timeLimit_.setSingleShot(true);
    timeLimit_.setInterval(kTimeLimit);
    // The kill ends in finished(), as a crash.
    connect(&timeLimit_, &QTimer::timeout, &tool_, &QProcess::kill);
}

EncoderAvailability::~EncoderAvailability() {
    // A question still open is not worth waiting for.
    if (tool_.state() != QProcess::NotRunning) {
        // Killing first keeps the blocking wait below short.
        tool_.kill();
        tool_.waitForFinished();
    }
}

// The zero timer delays the start until control is back in the event loop, so the caller finishes
// its own work first. The arguments are copied for that reason, and with this as context nothing
// starts after the object is gone.
void EncoderAvailability::Ask(const QString& toolPath, const QStringList& codecNames) {
    QTimer::singleShot(0, this, [this, toolPath, codecNames] { Start(toolPath, codecNames); });
}

void EncoderAvailability::Start(const QString& toolPath, const QStringList& codecNames) {
    tool_.start(toolPath, QStringList{QStringLiteral("--encodable")} + codecNames);
    timeLimit_.start();
}

void EncoderAvailability::Collect() {
    output_ += tool_.readAllStandardOutput();
    // The limit is inclusive: 65536 bytes pass, one more ends the tool. The kill then reaches
    // Finish as a crash, so a cut answer is not parsed.
    if (output_.size() > kMaxAnswer) {
        output_.clear();
        tool_.kill();
    }
}

void EncoderAvailability::Finish(int exitCode, QProcess::ExitStatus status) {
    timeLimit_.stop();
    // Fetches whatever arrived since the last read signal, before the output is judged.
    Collect();
    if (status != QProcess::NormalExit || exitCode != 0) {
        emit QuestionEnded();
        return;
    }
    // Must be set before the loop, since Grey dereferences it.
    unavailable_ = ParseEncodableAnswer(output_);
    output_.clear();
    for (const auto& [list, presetList] : std::as_const(lists_)) {
        if (list) {
            Grey(*list, presetList);
        }
    }
    // Emitted after the greying, so a listener finds the lists already in their final look.
    emit QuestionEnded();
}

// The other errors end in finished() as well.
void EncoderAvailability::FailedToStart(QProcess::ProcessError error) {
    // This is the one error without a finished() after it. Treating the others here too would emit
    // QuestionEnded twice.
    if (error == QProcess::FailedToStart) {
        timeLimit_.stop();
        emit QuestionEnded();
    }
}

// Needs an answer in unavailable_; its callers make sure of that.
void EncoderAvailability::Grey(QComboBox& list, bool presetList) const {
    if (presetList) {
        GreyPresets(list, *unavailable_);
    } else {
        GreyItems(list, *unavailable_);
    }
}

void EncoderAvailability::Attach(QComboBox* list) {
    if (list == nullptr) {
        return;
    }
    // false marks a list whose items are codec names themselves. The entry is stored even after an
    // answer, so that Finish covers it too.
    lists_.append({list, false});
    if (unavailable_) {
        Grey(*list, false);
    }
}

void EncoderAvailability::AttachPresets(QComboBox* list) {
    if (list == nullptr) {
        return;
    }
    // true marks a list of presets, whose codecs have to be looked up before the reasons apply.
    lists_.append({list, true});
    if (unavailable_) {
        Grey(*list, true);
    }
}

}  // namespace window
