#include "queue/batch_collisions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/posix/file_identity.h"

namespace queue {
namespace {

// A file as the batch sees it: one spelling for every path that leads to it,
// even before it exists (the folder's links are resolved then).
struct FileName {
    explicit FileName(const QString& path) : info(path) {
        key = info.canonicalFilePath();
        if (key.isEmpty()) {
            const QString folder = info.absoluteDir().canonicalPath();
            key = folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                   : folder + QLatin1Char('/') + info.fileName();
        }
    }

    QFileInfo info;
    QString key;
};

// Hard links share no spelling; only the file system can tell. Their sizes
// agree, so most pairs are told apart without asking it.
bool NameOneFile(const FileName& first, const FileName& second) {
    if (first.key == second.key) {
        return true;
    }
    return first.info.exists() && second.info.exists() && first.info.size() == second.info.size() &&
           posix::IsSameFile(QFile::encodeName(first.info.filePath()).toStdString(),
                             QFile::encodeName(second.info.filePath()).toStdString());
}

QString Spelling(const FileName& file) {
    return QDir::cleanPath(file.info.absoluteFilePath());
}

std::optional<QString> OverwrittenInput(const std::vector<BatchJob>& jobs,
                                        const std::vector<FileName>& inputs, std::size_t index,
                                        const FileName& destination) {
    const BatchJob& job = jobs[index];
    for (std::size_t other = 0; other < jobs.size(); ++other) {
        if (!NameOneFile(destination, inputs[other])) {
            continue;
        }
        if (other == index) {
            return QStringLiteral("%1 would be converted onto itself").arg(job.input);
        }
        if (Spelling(destination) == Spelling(inputs[other])) {
            return QStringLiteral("%1 would be converted to %2, which is an input of this batch")
                .arg(job.input, job.destination);
        }
        return QStringLiteral("%1 would be converted to %2, which is the input %3 of this batch")
            .arg(job.input, job.destination, jobs[other].input);
    }
    return std::nullopt;
}

}  // namespace

std::vector<BatchRefusal> FindCollisions(const std::vector<BatchJob>& jobs) {
    std::vector<FileName> inputs;
    std::vector<std::optional<FileName>> destinations;
    for (const BatchJob& job : jobs) {
        inputs.emplace_back(job.input);
        destinations.push_back(job.destination.isEmpty()
                                   ? std::nullopt
                                   : std::optional<FileName>(FileName(job.destination)));
    }
    std::vector<BatchRefusal> refusals;
    for (std::size_t index = 0; index < jobs.size(); ++index) {
        if (!destinations[index]) {
            continue;
        }
        const FileName& destination = *destinations[index];
        if (auto reason = OverwrittenInput(jobs, inputs, index, destination)) {
            refusals.push_back({int(index), *reason});
            continue;
        }
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (destinations[earlier] && NameOneFile(destination, *destinations[earlier])) {
                refusals.push_back(
                    {int(index),
                     QStringLiteral("%1 would be converted to %2, which %3 is converted to already")
                         .arg(jobs[index].input, jobs[index].destination, jobs[earlier].input)});
                break;
            }
        }
    }
    return refusals;
}

}  // namespace queue
