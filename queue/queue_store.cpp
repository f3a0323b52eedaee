#include "queue/queue_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix/atomic_file.h"
#include "platform/posix/descriptor.h"
#include "queue/interrupted_output.h"

namespace queue {
namespace {

constexpr int kVersion = 1;

constexpr std::array<std::pair<StoredState, const char*>, 8> kStateNames = {{
    {StoredState::Waiting, "waiting"},
    {StoredState::Running, "running"},
    {StoredState::Done, "done"},
    {StoredState::Failed, "failed"},
    {StoredState::Cancelled, "cancelled"},
    {StoredState::Skipped, "skipped"},
    {StoredState::Refused, "refused"},
    {StoredState::Missing, "missing"},
}};

QString StateName(StoredState state) {
    for (const auto& [known, name] : kStateNames) {
        if (known == state) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

std::optional<StoredState> StateNamed(const QString& name) {
    for (const auto& [state, known] : kStateNames) {
        if (name == QLatin1String(known)) {
            return state;
        }
    }
    return std::nullopt;
}

QString Key(const char* key) {
    return QString::fromLatin1(key);
}

QString BytesKey(const char* key) {
    return QString::fromLatin1(key) + QStringLiteral("Bytes");
}

// A path that is UTF-8 is kept as readable text; any other is kept as base64
// under "<key>Bytes", so that it comes back byte for byte.
void PutPath(QJsonObject& object, const char* key, const QByteArray& path) {
    if (path.isEmpty()) {
        return;
    }
    const QString text = QString::fromUtf8(path);
    if (text.toUtf8() == path) {
        object.insert(Key(key), text);
    } else {
        object.insert(BytesKey(key), QString::fromLatin1(path.toBase64()));
    }
}

// Empty when absent; none when present but not a path.
std::optional<QByteArray> TakePath(const QJsonObject& object, const char* key) {
    const QJsonValue text = object.value(Key(key));
    const QJsonValue bytes = object.value(BytesKey(key));
    if (!text.isUndefined()) {
        return text.isString() && bytes.isUndefined() ? std::optional(text.toString().toUtf8())
                                                      : std::nullopt;
    }
    if (bytes.isUndefined()) {
        return QByteArray();
    }
    const auto decoded = QByteArray::fromBase64Encoding(bytes.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return bytes.isString() && decoded ? std::optional(*decoded) : std::nullopt;
}

void PutText(QJsonObject& object, const char* key, const QString& text) {
    if (!text.isEmpty()) {
        object.insert(Key(key), text);
    }
}

std::optional<QString> TakeText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(Key(key));
    if (value.isUndefined()) {
        return QString();
    }
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QJsonObject ItemObject(const StoredItem& item) {
    QJsonObject object;
    PutPath(object, "input", item.input);
    PutText(object, "preset", item.preset);
    PutPath(object, "outputDirectory", item.outputDirectory);
    if (!item.customValues.isEmpty()) {
        QJsonObject custom;
        for (auto value = item.customValues.cbegin(); value != item.customValues.cend(); ++value) {
            custom.insert(value.key(), value.value());
        }
        object.insert(QStringLiteral("custom"), custom);
    }
    object.insert(QStringLiteral("state"), StateName(item.state));
    PutText(object, "reason", item.reason);
    PutPath(object, "destination", item.destination);
    PutPath(object, "temporary", item.temporary);
    return object;
}

std::optional<QMap<QString, QString>> TakeCustom(const QJsonObject& object) {
    const QJsonValue value = object.value(QStringLiteral("custom"));
    QMap<QString, QString> custom;
    if (value.isUndefined()) {
        return custom;
    }
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject values = value.toObject();
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        if (!entry.value().isString()) {
            return std::nullopt;
        }
        custom.insert(entry.key(), entry.value().toString());
    }
    return custom;
}

std::optional<StoredItem> ItemFrom(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const auto input = TakePath(object, "input");
    const auto preset = TakeText(object, "preset");
    const auto outputDirectory = TakePath(object, "outputDirectory");
    const auto custom = TakeCustom(object);
    const auto state = StateNamed(object.value(QStringLiteral("state")).toString());
    const auto reason = TakeText(object, "reason");
    const auto destination = TakePath(object, "destination");
    const auto temporary = TakePath(object, "temporary");
    if (!input || input->isEmpty() || !preset || !outputDirectory || !custom || !state || !reason ||
        !destination || !temporary) {
        return std::nullopt;
    }
    return StoredItem{*input, *preset, *outputDirectory, *custom,
                      *state, *reason, *destination,     *temporary};
}

struct Parsed {
    std::optional<StoredQueue> queue;
    // Why there is none.
    QString problem;
    bool newer = false;
};

Parsed Parse(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        return {std::nullopt,
                QStringLiteral("it is damaged (%1 at byte %2)")
                    .arg(error.errorString())
                    .arg(error.offset),
                false};
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const int number = version.toInt(0);
    if (!version.isDouble() || number < 1 || version.toDouble() != number) {
        return {std::nullopt, QStringLiteral("it is damaged (no version)"), false};
    }
    if (number > kVersion) {
        return {std::nullopt,
                QStringLiteral("it was written by a newer version of the program (%1)").arg(number),
                true};
    }
    const QJsonValue items = root.value(QStringLiteral("items"));
    const QJsonValue parallelRuns = root.value(QStringLiteral("parallelRuns"));
    StoredQueue queue;
    queue.parallelRuns = parallelRuns.toInt(0);
    if (!items.isArray() || (!parallelRuns.isUndefined() && queue.parallelRuns < 1)) {
        return {std::nullopt, QStringLiteral("it is damaged (no list of items)"), false};
    }
    const QJsonArray array = items.toArray();
    queue.items.reserve(std::size_t(array.size()));
    for (const QJsonValue& value : array) {
        std::optional<StoredItem> item = ItemFrom(value);
        if (!item) {
            return {std::nullopt,
                    QStringLiteral("it is damaged (item %1 cannot be read)")
                        .arg(queue.items.size() + 1),
                    false};
        }
        queue.items.push_back(std::move(*item));
    }
    return {std::move(queue), {}, false};
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

struct ReadFile {
    bool exists = false;
    QByteArray data;
    // Set when it exists but cannot be read.
    QString problem;
};

// Opened without blocking and read only when it is a regular file: a named
// pipe put there would hold the window's start for ever.
ReadFile ReadWhole(const std::string& path) {
    const posix::Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) {
        if (errno == ENOENT) {
            return {};
        }
        return {true, {}, QStringLiteral("it cannot be read (%1)").arg(SystemReason(errno))};
    }
    struct stat status {};
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {true, {}, QStringLiteral("it is not a regular file")};
    }
    ReadFile file{true, {}, {}};
    file.data.reserve(qsizetype(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got == 0) {
            return file;
        }
        if (got < 0 && errno != EINTR) {
            return {true, {}, QStringLiteral("it cannot be read (%1)").arg(SystemReason(errno))};
        }
        if (got > 0) {
            file.data.append(buffer, got);
        }
    }
}

// The first free "<path>.<label>-N".
LoadedQueue KeepAside(const std::string& path, const char* label, const QString& why) {
    for (int number = 1;; ++number) {
        const std::string aside = path + "." + label + "-" + std::to_string(number);
        struct stat status {};
        if (lstat(aside.c_str(), &status) == 0) {
            continue;
        }
        const std::size_t slash = aside.find_last_of('/');
        const QString name = QFile::decodeName(QByteArray::fromStdString(
            slash == std::string::npos ? aside : aside.substr(slash + 1)));
        if (rename(path.c_str(), aside.c_str()) != 0) {
            return {{},
                    LoadedQueue::Outcome::KeptAside,
                    QStringLiteral("not restored because %1; it could not be kept aside as %2 (%3)")
                        .arg(why, name, SystemReason(errno))};
        }
        return {{},
                LoadedQueue::Outcome::KeptAside,
                QStringLiteral("kept aside as %1 because %2").arg(name, why)};
    }
}

bool InputIsGone(const QByteArray& input) {
    struct stat status {};
    return stat(input.constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void ApplyRestoreRules(StoredItem& item) {
    if (item.state == StoredState::Running) {
        RemoveInterruptedTemporary(item.temporary, item.destination);
        item.state = StoredState::Waiting;
        item.reason = QStringLiteral("interrupted");
    }
    item.temporary.clear();
    if (item.state == StoredState::Waiting || item.state == StoredState::Missing) {
        item.state = InputIsGone(item.input) ? StoredState::Missing : StoredState::Waiting;
    }
}

}  // namespace

QueueStore::QueueStore(std::string path) : path_(std::move(path)) {}

posix::Status QueueStore::Save(const StoredQueue& queue) const {
    QJsonArray items;
    for (const StoredItem& item : queue.items) {
        items.append(ItemObject(item));
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), kVersion);
    if (queue.parallelRuns > 0) {
        root.insert(QStringLiteral("parallelRuns"), queue.parallelRuns);
    }
    root.insert(QStringLiteral("items"), items);
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return posix::ReplaceFile(path_, std::string_view(data.constData(), std::size_t(data.size())));
}

LoadedQueue QueueStore::Load() const {
    const ReadFile file = ReadWhole(path_);
    if (!file.exists) {
        return {};
    }
    if (!file.problem.isEmpty()) {
        return KeepAside(path_, "damaged", file.problem);
    }
    Parsed parsed = Parse(file.data);
    if (!parsed.queue) {
        return KeepAside(path_, parsed.newer ? "newer" : "damaged", parsed.problem);
    }
    for (StoredItem& item : parsed.queue->items) {
        ApplyRestoreRules(item);
    }
    const bool restored = !parsed.queue->items.empty();
    return {std::move(*parsed.queue),
            restored ? LoadedQueue::Outcome::Restored : LoadedQueue::Outcome::Nothing,
            restored ? QStringLiteral("restored") : QString()};
}

std::string DefaultQueueStorePath() {
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        base = QFile::encodeName(QDir::homePath()) + "/.local/state";
    }
    return (base + "/quorvane/queue.json").toStdString();
}

}  // namespace queue
