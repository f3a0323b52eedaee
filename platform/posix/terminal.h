#pragma once

namespace posix {

// Standard error goes to a terminal, where a progress line may be redrawn in place.
bool StandardErrorIsTerminal();

}  // namespace posix
