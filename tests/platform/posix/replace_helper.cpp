// Replaces a file's content and stops at a chosen step, for the tests that
// kill a replace half way:
//   replace_helper PATH SIZE FILL STEP
// writes SIZE bytes of the character FILL to PATH. At STEP ("written",
// "synced" or "renamed"; "none" runs to the end) it writes one byte to
// standard output and waits for a signal, so the test kills it exactly there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/atomic_file.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    const std::string content(std::strtoul(argv[2], nullptr, 10), argv[3][0]);
    const std::string stopAt = argv[4];
    const posix::Status replaced =
        posix::ReplaceFile(argv[1], content, [&stopAt](posix::ReplaceStep step) {
            if (stopAt == posix::ReplaceStepName(step)) {
                if (write(STDOUT_FILENO, "!", 1) != 1) {
                    std::_Exit(3);
                }
                for (;;) {
                    pause();
                }
            }
        });
    if (!replaced) {
        std::fprintf(stderr, "%s\n", replaced.Error().c_str());
        return 1;
    }
    return 0;
}
