/*
 * Finds the jobs of a batch whose destination is the same file as an input of the batch or an
 * earlier job's destination. A first pass turns each input into a FileName and enters it in one
 * FileIndex; a second looks up each destination there and in an index of the destinations before
 * it. Two names count as one file when their keys match or their device and inode do. The inputs
 * must all be entered first, since a destination may hit the input of a later job.
 */
#include "queue/batch_collisions.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>

namespace queue {
namespace {

// Where a file lies on disk; hard links share it, and no spelling tells them.
struct Node {
    dev_t device = 0;
    // Inode numbers are unique only within one device, so both fields are compared and hashed.
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};

size_t qHash(const Node& node, size_t seed = 0) {
    return ::qHashMulti(seed, quint64(node.device), quint64(node.inode));
}

// The folders of a batch resolved once each: its files mostly share a few.
class FolderSpellings {
  public:
    // A folder that does not exist is kept as an empty string, so it too is resolved only once.
    QString Canonical(const QString& folder) {
        auto found = folders_.constFind(folder);
        if (found == folders_.constEnd()) {
            found = folders_.insert(folder, QFileInfo(folder).canonicalFilePath());
        }
        return *found;
    }

  private:
    QHash<QString, QString> folders_;
};

// A file as the batch sees it: one spelling for every path that leads to it,
// even before it exists (the folder's links are resolved then), and its node
// once it exists.
struct FileName {
    FileName(const QString& path, FolderSpellings& folders) {
        const QFileInfo info(path);
        spelling = QDir::cleanPath(info.absoluteFilePath());
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status {};
        const bool linked = ::lstat(encoded.constData(), &status) == 0 && S_ISLNK(status.st_mode);
        const QString name = info.fileName();
        // A link, or a path ending in a slash, a dot or two dots, has to be resolved whole. A
        // dangling link resolves to nothing and takes the folder's form below.
        if (linked || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            key = info.canonicalFilePath();
        }
        if (key.isEmpty()) {
            const QString folder = folders.Canonical(info.absolutePath());
            // With /a a link to /b, a new /a/x.avi gets the key /b/x.avi; if the folder does not
            // exist either, the cleaned absolute path has to do.
            key = folder.isEmpty() ? spelling : folder + QLatin1Char('/') + name;
        }
        // Unlike lstat above, stat follows links, so a link gets its target's node.
        if (::stat(encoded.constData(), &status) == 0) {
            node = Node{status.st_dev, status.st_ino};
        }
    }

    QString spelling;
    QString key;
    std::optional<Node> node;
};

// The first job (by index) that entered each file, by spelling and by node.
class FileIndex {
  public:
    void Insert(const FileName& file, int job) {
        // The first entry stays; as jobs are entered in ascending order, it is the lowest index.
        if (!keys_.contains(file.key)) {
            keys_.insert(file.key, job);
        }
        if (file.node && !nodes_.contains(*file.node)) {
            nodes_.insert(*file.node, job);
        }
    }

    std::optional<int> First(const FileName& file) const {
        std::optional<int> first;
        if (const auto found = keys_.constFind(file.key); found != keys_.constEnd()) {
            first = *found;
        }
        if (file.node) {
            if (const auto found = nodes_.constFind(*file.node); found != nodes_.constEnd()) {
                // Key and node can lead to different jobs: if inputs 2 and 5 are hard links to one
                // file, a destination spelled like input 5 has key 5 and node 2, and 2 is
                // returned.
                first = first ? std::min(*first, *found) : *found;
            }
        }
        return first;
    }

  private:
    QHash<QString, int> keys_;
    QHash<Node, int> nodes_;
};

QString OverwriteReason(const std::vector<BatchJob>& jobs, const std::vector<FileName>& inputs,
                        int index, const FileName& destination, int input) {
    const BatchJob& job = jobs[std::size_t(index)];
    if (input == index) {
        return QStringLiteral("%1 would be converted onto itself").arg(job.input);
    }
    // Equal spellings would name one path twice; the last message is for a file reached by another
    // spelling or link.
    if (destination.spelling == inputs[std::size_t(input)].spelling) {
        return QStringLiteral("%1 would be converted to %2, which is an input of this batch")
            .arg(job.input, job.destination);
    }
    return QStringLiteral("%1 would be converted to %2, which is the input %3 of this batch")
        .arg(job.input, job.destination, jobs[std::size_t(input)].input);
}

}  // namespace

std::vector<BatchRefusal> FindCollisions(const std::vector<BatchJob>& jobs) {
    const std::atomic<bool> never{false};
    return FindCollisions(jobs, never);
}

std::vector<BatchRefusal> FindCollisions(const std::vector<BatchJob>& jobs,
                                         const std::atomic<bool>& stop) {
    std::vector<FileName> inputs;
    inputs.reserve(jobs.size());
    FolderSpellings folders;
    FileIndex inputIndex;
    for (const BatchJob& job : jobs) {
        if (stop.load(std::memory_order_relaxed)) {
            return {};
        }
        inputs.emplace_back(job.input, folders);
        inputIndex.Insert(inputs.back(), int(inputs.size()) - 1);
    }
    std::vector<BatchRefusal> refusals;
    FileIndex destinationIndex;
    for (int index = 0; index < int(jobs.size()); ++index) {
        const BatchJob& job = jobs[std::size_t(index)];
        if (stop.load(std::memory_order_relaxed)) {
            return {};
        }
        if (job.destination.isEmpty()) {
            continue;
        }
        const FileName destination(job.destination, folders);
        // Both lookups come before the insert, or the job would find its own destination.
        const std::optional<int> input = inputIndex.First(destination);
        const std::optional<int> earlier = destinationIndex.First(destination);
        // Every destination counts for the later jobs, a refused one as well.
        destinationIndex.Insert(destination, index);
        // An input goes before an earlier destination, and a job gets one refusal at most: for a
        // to c, b to c and c to d, jobs 0 and 1 are both refused over job 2.
        if (input) {
            refusals.push_back(
                {index, *input, OverwriteReason(jobs, inputs, index, destination, *input)});
        } else if (earlier) {
            refusals.push_back(
                {index, *earlier,
                 QStringLiteral("%1 would be converted to %2, which %3 is converted to already")
                     .arg(job.input, job.destination, jobs[std::size_t(*earlier)].input)});
        }
    }
    return refusals;
}

}  // namespace queue
