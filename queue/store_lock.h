#pragma once

#include <string>

#include "platform/posix/descriptor.h"

namespace queue {

// One process at a time keeps the queue, so that a window still converting
// in the background and one started since never write over each other's
// list. The claim is an flock on "<store>.lock", which the kernel lets go of
// however its holder ends.
class StoreLock {
  public:
    enum class Claim {
        Taken,
        HeldElsewhere,  // another process keeps the queue
        Unavailable,    // the lock file cannot be made; saving will say why
    };

    Claim Take(const std::string& storePath);

  private:
    posix::Descriptor file_;
};

}  // namespace queue
