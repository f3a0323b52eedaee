/*
 * Asks isatty about standard error; a failed query counts as no.
 */
#include "platform/posix/terminal.h"

#include <unistd.h>

namespace posix {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace posix
