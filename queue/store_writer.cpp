/*
 * Saves lists on a background thread through a single pending slot guarded by the mutex. One
 * condition variable serves both Run, waiting for work, and WriteNow, waiting for a save to end.
 */
#include "queue/store_writer.h"

#include <utility>

namespace queue {

StoreWriter::StoreWriter(QueueStore store, std::function<void(const std::string&)> failed)
    : store_(std::move(store)), failed_(std::move(failed)), thread_([this] { Run(); }) {}

StoreWriter::~StoreWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void StoreWriter::Put(StoredQueue queue) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(queue);
    }
    changed_.notify_all();
}

posix::Status StoreWriter::WriteNow(StoredQueue queue) {
    std::unique_lock lock(mutex_);
    // What the writer holds is older; the list given here replaces it.
    pending_.reset();
    // A save already under way is older and could otherwise land last. The mutex stays held
    // through Save, so Run cannot start another.
    changed_.wait(lock, [this] { return !writing_; });
    return store_.Save(queue);
}

void StoreWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // Pending work goes before stopping, so the last list is still written.
        if (!pending_) {
            return;
        }
        StoredQueue queue = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        // Released so that Put does not wait for the disk.
        lock.unlock();
        const posix::Status saved = store_.Save(queue);
        if (!saved) {
            failed_(saved.Error());
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

}  // namespace queue
