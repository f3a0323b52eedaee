/*
 * Saves the queue in the wake of its changes. Restore takes the lock, loads the kept list into the
 * queue and only then listens to ListChanged, so loading does not itself count as a change. A
 * change starts the timer, and when that fires HandOver passes a snapshot of the whole queue to
 * the writer. SaveNow goes round the timer and waits for the write.
 */
#include "queue/queue_keeper.h"

#include <utility>

#include "queue/kept_queue.h"

namespace queue {

QueueKeeper::QueueKeeper(ConversionQueue& queue, std::string storePath, QObject* parent)
    : QObject(parent), queue_(queue), storePath_(std::move(storePath)) {
    coalesce_.setSingleShot(true);
    // A zero interval fires on a later pass of the event loop, so a burst of changes ends in one
    // snapshot.
    coalesce_.setInterval(0);
    connect(&coalesce_, &QTimer::timeout, this, &QueueKeeper::HandOver);
}

QueueKeeper::~QueueKeeper() {
    if (coalesce_.isActive()) {
        SaveNow();
    }
}

QueueKeeper::Restored QueueKeeper::Restore() {
    // Leaving before writer_ is made and ListChanged connected keeps this process from writing the
    // list: SaveNow then returns without doing anything.
    if (lock_.Take(storePath_) == StoreLock::Claim::HeldElsewhere) {
        return {Restored::Outcome::HeldElsewhere, {}, 0};
    }
    QueueStore store(storePath_);
    LoadedQueue loaded = store.Load();
    for (const StoredItem& item : loaded.queue.items) {
        queue_.AddKept(KeptItem(item));
    }
    writer_ = std::make_unique<StoreWriter>(std::move(store), [this](const std::string& reason) {
        // Told on the event loop's thread; dropped should the keeper be gone.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromLocal8Bit(reason)] { emit SaveFailed(text); },
            Qt::QueuedConnection);
    });
    connect(&queue_, &ConversionQueue::ListChanged, &coalesce_, [this] {
        if (!coalesce_.isActive()) {
            coalesce_.start();
        }
    });
    Restored restored;
    restored.note = loaded.note;
    restored.parallelRuns = loaded.queue.parallelRuns;
    switch (loaded.outcome) {
        case LoadedQueue::Outcome::Nothing:
            break;
        case LoadedQueue::Outcome::Restored:
            restored.outcome = Restored::Outcome::Restored;
            // The restore rules changed the list (no item runs any more).
            coalesce_.start();
            break;
        case LoadedQueue::Outcome::KeptAside:
            restored.outcome = Restored::Outcome::KeptAside;
            break;
    }
    return restored;
}

void QueueKeeper::SaveNow() {
    // The snapshot below includes whatever the timer was waiting to hand over, so a later firing
    // would only write it again.
    coalesce_.stop();
    if (!writer_) {
        return;
    }
    if (const posix::Status saved = writer_->WriteNow(KeptQueue(queue_)); !saved) {
        emit SaveFailed(QString::fromLocal8Bit(saved.Error()));
    }
}

// writer_ needs no check here, since the timer is started only after Restore has made it.
void QueueKeeper::HandOver() {
    writer_->Put(KeptQueue(queue_));
}

}  // namespace queue
