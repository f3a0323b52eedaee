/*
 * Claims the queue for one process by locking a file beside the store, without waiting.
 */
#include "queue/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix/atomic_file.h"

namespace queue {

StoreLock::Claim StoreLock::Take(const std::string& storePath) {
    if (!posix::MakeFoldersOf(storePath)) {
        return Claim::Unavailable;
    }
    // A file of its own, because each save replaces the store and a lock would stay with the old
    // one.
    const std::string path = storePath + ".lock";
    // Close-on-exec: a converter left running must not hold the claim.
    posix::Descriptor file(
        open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (!file.IsOpen()) {
        return Claim::Unavailable;
    }
    if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Claim::HeldElsewhere : Claim::Unavailable;
    }
    // The claim lasts while this descriptor stays open.
    file_ = std::move(file);
    return Claim::Taken;
}

}  // namespace queue
