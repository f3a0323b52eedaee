/*
 * Checks through POSIX whether descriptor 2 is a terminal.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace platform {

bool StandardErrorIsTerminal() {
    // A closed or redirected descriptor yields 0, hence false.
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace platform
