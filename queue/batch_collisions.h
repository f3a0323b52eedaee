#pragma once

#include <QString>
#include <atomic>
#include <vector>

namespace queue {

// One conversion of a batch: the file it reads and the file it writes. An
// empty destination means the job writes nothing (its preset is unknown), yet
// its input still belongs to the batch.
struct BatchJob {
    QString input;
    QString destination;
};

struct BatchRefusal {
    int job = 0;     // index into the jobs given
    int other = 0;   // the job whose input or earlier destination it would replace
    QString reason;  // names both files
};

// The jobs that must not run because they would destroy what the batch works
// on: a destination that is an input of the batch (its own included), or the
// destination of an earlier job. Ordered by job index. Each file is looked up
// on disk once, so the cost grows with the number of jobs, not its square.
std::vector<BatchRefusal> FindCollisions(const std::vector<BatchJob>& jobs);
// The same on another thread: gives up, with no refusals, once stop is set.
std::vector<BatchRefusal> FindCollisions(const std::vector<BatchJob>& jobs,
                                         const std::atomic<bool>& stop);

}  // namespace queue
