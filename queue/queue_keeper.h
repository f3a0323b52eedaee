#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "queue/conversion_queue.h"
#include "queue/store_lock.h"
#include "queue/store_writer.h"

namespace queue {

// Keeps a queue in its store as it changes: the changes of one event loop
// pass are written once, by atomic replace, on a writer thread, so that the
// event loop never waits for the disk.
class QueueKeeper : public QObject {
    Q_OBJECT
  public:
    struct Restored {
        enum class Outcome {
            Nothing,        // no list was kept
            Restored,       // the kept list is in the queue
            KeptAside,      // it could not be read; the queue starts empty
            HeldElsewhere,  // another process keeps the queue; this one is not kept
        };
        Outcome outcome = Outcome::Nothing;
        // The store's note: "restored", "kept aside as ... because ...".
        QString note;
        // The kept number of parallel runs; 0 when none was kept.
        int parallelRuns = 0;
    };

    // `queue` must outlive the keeper.
    QueueKeeper(ConversionQueue& queue, std::string storePath, QObject* parent = nullptr);
    // A change not yet handed to the writer is written before it ends.
    ~QueueKeeper() override;

    // Claims the store for this process, appends its list to the queue and
    // keeps every change from then on. Call once, before the queue changes.
    Restored Restore();
    // Writes the list as it is now and returns once it is on the disk.
    void SaveNow();

  signals:
    // A save failed; the list on the disk is the one before.
    void SaveFailed(const QString& reason);

  private:
    void HandOver();

    ConversionQueue& queue_;
    std::string storePath_;
    StoreLock lock_;
    QTimer coalesce_;
    std::unique_ptr<StoreWriter> writer_;
};

}  // namespace queue
