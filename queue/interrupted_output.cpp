/*
 * Deletes a leftover temporary only once its name has matched the destination, working through an
 * open descriptor of its folder.
 */
#include "queue/interrupted_output.h"

#include <fcntl.h>

#include <string>

#include "engine/temporary_file.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/descriptor.h"

namespace queue {

bool RemoveInterruptedTemporary(const QByteArray& temporary, const QByteArray& destination) {
    if (temporary.isEmpty() || destination.isEmpty() ||
        !engine::IsTemporaryFileFor(temporary.toStdString(), destination.toStdString())) {
        return false;
    }
    const qsizetype slash = temporary.lastIndexOf('/');
    // A bare name has no slash (-1) and lies in the current folder. For "/a" the slash is at 0,
    // where left(0) would give an empty path, so the root is named outright.
    const QByteArray folderPath = slash < 0    ? QByteArrayLiteral(".")
                                  : slash == 0 ? QByteArrayLiteral("/")
                                               : temporary.left(slash);
    const posix::Descriptor folder(
        open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsOpen() &&
           posix::RemoveAbandonedFile(folder.Get(), temporary.mid(slash + 1).toStdString());
}

}  // namespace queue
