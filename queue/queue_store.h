#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/atomic_file.h"
#include "platform/posix/result.h"

// The queue kept on the disk as it changes, so that a restart, a crash or a
// power loss gives back the same list.
namespace queue {

enum class StoredState { Waiting, Running, Done, Failed, Cancelled, Skipped, Refused, Missing };

// One item as it is kept. Paths are the file system's bytes (QFile::encodeName),
// so that a name that is not UTF-8 comes back byte for byte.
struct StoredItem {
    QByteArray input;
    QString preset;
    QByteArray outputDirectory;
    // The custom format's control values, by control name; empty for a preset.
    QMap<QString, QString> customValues;
    StoredState state = StoredState::Waiting;
    // Why it failed, was refused or skipped; "interrupted" for a run the
    // program did not see to its end.
    QString reason;
    // The file the preset writes.
    QByteArray destination;
    // While it runs: the hidden temporary file its converter announced.
    QByteArray temporary;

    bool operator==(const StoredItem&) const = default;
};

struct StoredQueue {
    std::vector<StoredItem> items;
    // 0: not chosen, the default applies.
    int parallelRuns = 0;

    bool operator==(const StoredQueue&) const = default;
};

struct LoadedQueue {
    enum class Outcome {
        Nothing,    // no list was kept, or an empty one
        Restored,   // the kept list, with the restore rules applied
        KeptAside,  // the kept list could not be read; the queue starts empty
    };
    StoredQueue queue;
    Outcome outcome = Outcome::Nothing;
    // "restored", "kept aside as <name> because <why>", or empty.
    QString note;
};

// The kept list in one file, replaced whole at each save (see
// posix::ReplaceFile), with a version so that a later program's list is never
// misread.
class QueueStore {
  public:
    explicit QueueStore(std::string path);

    const std::string& Path() const { return path_; }

    // `reached` is told each step of the replace (see posix::ReplaceFile).
    posix::Status Save(const StoredQueue& queue,
                       const std::function<void(posix::ReplaceStep)>& reached = {}) const;

    // Reads the list and applies the restore rules: a running item waits
    // again, "interrupted", and the hidden temporary file its converter left
    // is removed (RemoveInterruptedTemporary); a waiting item whose input is
    // gone is Missing, and one that is back waits again. Nothing else is
    // touched, least of all a destination. A list that cannot be read is
    // renamed to "<name>.damaged-N" (or ".newer-N" for a later version's)
    // and the queue starts empty.
    LoadedQueue Load() const;

  private:
    std::string path_;
};

// $XDG_STATE_HOME/quorvane/queue.json; ~/.local/state when XDG_STATE_HOME is
// unset, empty or not absolute.
std::string DefaultQueueStorePath();

}  // namespace queue
