#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "queue/queue_store.h"

namespace queue {

// Saves lists to a store on a thread of its own, so that the caller never
// waits for the disk. Only the newest list handed over is written: one that
// a later one replaces before its turn is dropped.
class StoreWriter {
  public:
    // `failed` is called on the writer's thread with the reason of a save
    // that failed.
    StoreWriter(QueueStore store, std::function<void(const std::string&)> failed);
    // Writes what is still pending and waits for it.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    void Put(StoredQueue queue);
    // Writes `queue` after anything handed over before, and returns once it
    // is on the disk.
    posix::Status WriteNow(StoredQueue queue);

  private:
    void Run();

    QueueStore store_;
    std::function<void(const std::string&)> failed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<StoredQueue> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace queue
