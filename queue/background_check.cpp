/*
 * Runs FindCollisions on a worker thread and hands its refusals to done_ through a queued call on
 * this object. Start and Stop share stop_, which ends the worker early, and generation_, which
 * voids an answer already queued.
 */
#include "queue/background_check.h"

#include <utility>

namespace queue {

BackgroundCheck::BackgroundCheck(Done done, QObject* parent)
    : QObject(parent), done_(std::move(done)) {}

BackgroundCheck::~BackgroundCheck() {
    Stop();
}

void BackgroundCheck::Start(std::vector<BatchJob> jobs) {
    Stop();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The thread is joined before this object goes, and its answer, posted
    // to this object, goes with it.
    thread_ = std::thread([this, jobs = std::move(jobs), stop = stop_, generation = generation_]() {
        std::vector<BatchRefusal> refusals = FindCollisions(jobs, *stop);
        if (stop->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, refusals = std::move(refusals)]() mutable {
                if (generation == generation_) {
                    done_(std::move(refusals));
                }
            },
            Qt::QueuedConnection);
    });
}

void BackgroundCheck::Stop() {
    if (thread_.joinable()) {
        stop_->store(true);
        thread_.join();
    }
    // A worker that ended before stop_ was set may have queued its answer: sent under 3, it finds
    // 4 and is dropped.
    ++generation_;
}

}  // namespace queue
