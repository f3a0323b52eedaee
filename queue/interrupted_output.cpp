#include "queue/interrupted_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/posix/atomic_file.h"
#include "platform/posix/descriptor.h"

namespace queue {
namespace {

// The converter's naming of its temporary files (converter/output_file.cpp).
constexpr std::string_view kMarker = ".quorvane-";
constexpr std::size_t kUniqueLength = 6;
constexpr std::string_view kUniqueAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct SplitPath {
    QByteArray folder;
    QByteArray name;
};

SplitPath Split(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return {QByteArrayLiteral("."), path};
    }
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

bool IsTemporaryNameFor(std::string_view name, std::string_view destinationName) {
    const std::size_t dot = destinationName.find_last_of('.');
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : destinationName.substr(dot);
    const std::string_view stem =
        destinationName.substr(0, destinationName.size() - extension.size());
    const std::size_t tail = kMarker.size() + kUniqueLength + extension.size();
    if (name.size() < 1 + tail || name.front() != '.' || !name.ends_with(extension)) {
        return false;
    }
    const std::string_view stemPart = name.substr(1, name.size() - 1 - tail);
    const std::string_view marked = name.substr(1 + stemPart.size(), kMarker.size());
    const std::string_view unique =
        name.substr(1 + stemPart.size() + kMarker.size(), kUniqueLength);
    // The converter shortens a long stem to keep the name within the limit.
    return marked == kMarker && stem.starts_with(stemPart) && (!stemPart.empty() || stem.empty()) &&
           unique.find_first_not_of(kUniqueAlphabet) == std::string_view::npos;
}

bool SameFolder(int folderFd, const QByteArray& other) {
    struct stat held {};
    struct stat named {};
    return fstat(folderFd, &held) == 0 && stat(other.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

bool RemoveInterruptedTemporary(const QByteArray& temporary, const QByteArray& destination) {
    if (temporary.isEmpty() || destination.isEmpty()) {
        return false;
    }
    const SplitPath ours = Split(temporary);
    const SplitPath theirs = Split(destination);
    if (!IsTemporaryNameFor(ours.name.toStdString(), theirs.name.toStdString())) {
        return false;
    }
    const posix::Descriptor folder(
        open(ours.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsOpen() && SameFolder(folder.Get(), theirs.folder) &&
           posix::RemoveAbandonedFile(folder.Get(), ours.name.toStdString());
}

}  // namespace queue
