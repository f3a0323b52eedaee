// A stand-in converter that has nothing to do: it writes a line and, as its
// last line, the moment it exits (CLOCK_MONOTONIC, in nanoseconds), on
// standard error, where the log the engine keeps comes from.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main() {
    std::fputs("[info] nothing to convert\n", stderr);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "exit-at %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    ::_exit(0);
}
