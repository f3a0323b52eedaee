#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "queue/batch_collisions.h"

namespace queue {

// The collision check of a batch on a thread of its own: thousands of files
// looked up on disk must not hold up the event loop. The refusals come back
// through the event loop of the thread that started the check.
class BackgroundCheck : public QObject {
    Q_OBJECT
  public:
    using Done = std::function<void(std::vector<BatchRefusal>)>;

    explicit BackgroundCheck(Done done, QObject* parent = nullptr);
    // A check still running is stopped and waited for; it stops within one file.
    ~BackgroundCheck() override;

    // Checks jobs; a check still running is stopped and its answer never comes.
    void Start(std::vector<BatchJob> jobs);
    // The running check's answer never comes.
    void Stop();

  private:
    Done done_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    // Tells a stopped check's answer, already on its way, from the current one's.
    std::uint64_t generation_ = 0;
};

}  // namespace queue
