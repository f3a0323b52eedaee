#pragma once

// How many processors this process may run on: the online ones it is allowed
// (its affinity, which taskset and a container's CPU set narrow), at least 1.
namespace posix {

int UsableProcessors();

}  // namespace posix
