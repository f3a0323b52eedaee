/*
 * Counts the processors in the calling thread's affinity mask, or the online ones when that call
 * fails.
 */
#include "platform/posix/processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace posix {

int UsableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

}  // namespace posix
