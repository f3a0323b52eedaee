/*
 * Turns the queue's list into JSON text and back, and decides what becomes of an unfinished run
 * when the list is read again. Save builds the whole text in memory and hands it to
 * posix::ReplaceFile. Load reads the whole file, parses it all or not at all, then applies the
 * restore rules to each item; a file it cannot use is renamed, so that a later save does not write
 * over it. The Append functions leave out empty values and the Take functions read an absent one
 * as empty, so the two sides must change together.
 */
#include "queue/queue_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/posix/atomic_file.h"
#include "platform/posix/descriptor.h"
#include "queue/interrupted_output.h"
#include "queue/queue_item.h"

namespace queue {
namespace {

constexpr int kVersion = 1;

// These names are the file format. Renaming one makes StateNamed fail on lists already kept, and a
// single unknown state gets the whole list kept aside.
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

// A state missing from the table would be saved as "", which StateNamed refuses at the next load.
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

// "input" gives "inputBytes", the same name AppendPath builds for a path that is not UTF-8.
QString BytesKey(const char* key) {
    return QString::fromLatin1(key) + QStringLiteral("Bytes");
}

// The list is written by hand rather than through QJsonObject, which takes
// most of a second for 20,000 items; it is read back with QJsonDocument.
void AppendQuoted(QByteArray& out, QByteArrayView utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // For a"b the quote at 1 copies "a", sets this to 2 and adds \"; the copy after the loop then
    // adds "b".
    qsizetype plain = 0;  // start of the run not yet copied
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable in the file.
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        out += utf8.sliced(plain, i - plain);
        plain = i + 1;
        if (byte < 0x20) {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            out += QByteArrayView(escaped, sizeof escaped);
        } else {
            const char escaped[] = {'\\', char(byte)};
            out += QByteArrayView(escaped, sizeof escaped);
        }
    }
    // When the last byte was escaped, plain equals the size and this adds nothing.
    out += utf8.sliced(plain);
    out += '"';
}

// Starts with a comma, so it may only follow a member already written in the same object.
void AppendField(QByteArray& out, QByteArrayView key, QByteArrayView utf8) {
    out += ',';
    AppendQuoted(out, key);
    out += ':';
    AppendQuoted(out, utf8);
}

// An empty text is left out, and TakeText gives it back as empty.
void AppendText(QByteArray& out, const char* key, const QString& text) {
    if (!text.isEmpty()) {
        AppendField(out, key, text.toUtf8());
    }
}

// A path that is UTF-8 is kept as readable text; any other is kept as base64
// under "<key>Bytes", so that it comes back byte for byte.
void AppendPath(QByteArray& out, const char* key, const QByteArray& path) {
    if (path.isEmpty()) {
        return;
    }
    if (path.isValidUtf8()) {
        AppendField(out, key, path);
    } else {
        AppendField(out, QByteArray(key) + "Bytes", path.toBase64());
    }
}

// The state is written first and unconditionally, which is what lets each later field begin with
// its own comma.
void AppendItem(QByteArray& out, const StoredItem& item) {
    out += "{\"state\":";
    AppendQuoted(out, StateName(item.state).toLatin1());
    AppendPath(out, "input", item.input);
    AppendText(out, "preset", item.preset);
    AppendPath(out, "outputDirectory", item.outputDirectory);
    if (!item.customValues.isEmpty()) {
        out += ",\"custom\":{";
        for (auto value = item.customValues.cbegin(); value != item.customValues.cend(); ++value) {
            // The first value follows the opening brace directly, so the commas are placed here
            // and AppendField cannot be used.
            if (value != item.customValues.cbegin()) {
                out += ',';
            }
            AppendQuoted(out, value.key().toUtf8());
            out += ':';
            AppendQuoted(out, value.value().toUtf8());
        }
        out += '}';
    }
    AppendText(out, "reason", item.reason);
    AppendPath(out, "destination", item.destination);
    AppendPath(out, "temporary", item.temporary);
    out += '}';
}

// Empty when absent; none when present but not a path.
std::optional<QByteArray> TakePath(const QJsonObject& object, const char* key) {
    const QJsonValue text = object.value(Key(key));
    const QJsonValue bytes = object.value(BytesKey(key));
    if (!text.isUndefined()) {
        // A path present under both keys is refused, since nothing tells which one is right.
        return text.isString() && bytes.isUndefined() ? std::optional(text.toString().toUtf8())
                                                      : std::nullopt;
    }
    if (bytes.isUndefined()) {
        return QByteArray();
    }
    // Without the abort option, invalid characters would be skipped and a damaged value would
    // decode to some other path.
    const auto decoded = QByteArray::fromBase64Encoding(bytes.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // toString() gives an empty string for a number or an object, which decodes without error; the
    // isString() test is what refuses it.
    return bytes.isString() && decoded ? std::optional(*decoded) : std::nullopt;
}

std::optional<QString> TakeText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(Key(key));
    if (value.isUndefined()) {
        return QString();
    }
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// No "custom" member gives an empty map, as AppendItem writes none for an empty one. One value
// that is not a string refuses the whole map.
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
    // A state that is absent or not a string reads as an empty name, which matches nothing in the
    // table.
    const auto state = StateNamed(object.value(QStringLiteral("state")).toString());
    const auto reason = TakeText(object, "reason");
    const auto destination = TakePath(object, "destination");
    const auto temporary = TakePath(object, "temporary");
    // Only the input must be non-empty. The other fields may be absent, but one of the wrong type
    // refuses the item.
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
    // Makes Load keep the file aside as "newer" rather than "damaged".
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
    // A document whose top level is an array gives an empty object here, and so ends as "no
    // version".
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("version"));
    const double number = version.toDouble();
    // Refuses 0, negative numbers and fractions such as 1.5.
    if (!version.isDouble() || number < 1 || number != std::floor(number)) {
        return {std::nullopt, QStringLiteral("it is damaged (no version)"), false};
    }
    // Checked before the items are looked at, so that a later layout is reported as newer and not
    // as damage.
    if (number > kVersion) {
        return {std::nullopt,
                QStringLiteral("it was written by a newer version of the program (%1)")
                    .arg(QString::number(number, 'f', 0)),
                true};
    }
    const QJsonValue items = root.value(QStringLiteral("items"));
    const QJsonValue parallelRuns = root.value(QStringLiteral("parallelRuns"));
    StoredQueue queue;
    // toInt gives 0 for anything but a whole number, so "two" or 2.5 is refused below along with 0
    // and -1. An absent member also gives 0, which stands for the default.
    queue.parallelRuns = parallelRuns.toInt(0);
    if (!items.isArray()) {
        return {std::nullopt, QStringLiteral("it is damaged (no list of items)"), false};
    }
    if (!parallelRuns.isUndefined() && queue.parallelRuns < 1) {
        return {std::nullopt, QStringLiteral("it is damaged (no number of parallel runs)"), false};
    }
    const QJsonArray array = items.toArray();
    queue.items.reserve(std::size_t(array.size()));
    for (const QJsonValue& value : array) {
        // One unreadable item refuses the whole list, so no item is dropped silently. The number
        // in the message counts from 1: with two items read, the next failure names item 3.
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
        // Only a file that is not there counts as no list. Any other failure, such as a denied
        // permission, is a problem that Load passes to KeepAside.
        if (errno == ENOENT) {
            return {};
        }
        return {true, {}, QStringLiteral("it cannot be read (%1)").arg(SystemReason(errno))};
    }
    struct stat status {};
    // Asks the open descriptor, not the path, so the file checked is the one read.
    if (fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {true, {}, QStringLiteral("it is not a regular file")};
    }
    ReadFile file{true, {}, {}};
    // The size is only a hint for the allocation; the loop reads until the end of the file
    // whatever it says.
    file.data.reserve(qsizetype(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got == 0) {
            return file;
        }
        // A read interrupted by a signal fits neither this test nor the next, so the loop simply
        // tries again.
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
        // lstat, so that a symbolic link counts as taken even when it points nowhere. With
        // damaged-1 present, damaged-2 is tried next.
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
        // One arg() call with both texts replaces them in a single pass, so a "%2" inside the file
        // name is left as it is.
        return {{},
                LoadedQueue::Outcome::KeptAside,
                QStringLiteral("kept aside as %1 because %2").arg(name, why)};
    }
}

// Only a missing name or a missing folder on the way counts. An input that cannot be checked for
// another reason, such as permissions, keeps waiting.
bool InputIsGone(const QByteArray& input) {
    struct stat status {};
    return stat(input.constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void ApplyRestoreRules(StoredItem& item) {
    // Comes before the input check, so an interrupted item whose input is gone ends as Missing and
    // keeps its "interrupted" reason. The temporary path is needed here and must not be cleared
    // earlier.
    if (item.state == StoredState::Running) {
        RemoveInterruptedTemporary(item.temporary, item.destination);
        item.state = StoredState::Waiting;
        item.reason = QString::fromLatin1(kInterruptedReason);
    }
    item.temporary.clear();
    if (item.state == StoredState::Waiting || item.state == StoredState::Missing) {
        item.state = InputIsGone(item.input) ? StoredState::Missing : StoredState::Waiting;
    }
}

}  // namespace

QueueStore::QueueStore(std::string path) : path_(std::move(path)) {}

posix::Status QueueStore::Save(const StoredQueue& queue,
                               const std::function<void(posix::ReplaceStep)>& reached) const {
    QByteArray data = "{\"version\":" + QByteArray::number(kVersion);
    // Parse refuses a number below 1, so the default is kept by leaving the member out.
    if (queue.parallelRuns > 0) {
        data += ",\"parallelRuns\":" + QByteArray::number(queue.parallelRuns);
    }
    data += ",\"items\":[";
    for (std::size_t i = 0; i < queue.items.size(); ++i) {
        if (i > 0) {
            // The line break is only white space to JSON; it puts each item on a line of its own.
            data += ",\n";
        }
        AppendItem(data, queue.items[i]);
    }
    data += "]}\n";
    return posix::ReplaceFile(path_, std::string_view(data.constData(), std::size_t(data.size())),
                              reached);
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
    // Worked out before the return moves the queue away, after which its items could no longer be
    // asked. An empty list still hands back its parallelRuns, with the outcome Nothing.
    const bool restored = !parsed.queue->items.empty();
    return {std::move(*parsed.queue),
            restored ? LoadedQueue::Outcome::Restored : LoadedQueue::Outcome::Nothing,
            restored ? QStringLiteral("restored") : QString()};
}

std::string DefaultQueueStorePath() {
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        // homePath() is a QString, so it is encoded back to the file system's bytes, which the
        // environment value already is.
        base = QFile::encodeName(QDir::homePath()) + "/.local/state";
    }
    return (base + "/quorvane/queue.json").toStdString();
}

}  // namespace queue
