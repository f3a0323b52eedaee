#pragma once

#include <string>

namespace posix {

// "signal 9 (Killed)": the signal's number and its usual name, the same on
// every system and in every locale (strsignal's text is neither); a number
// without a common name stands alone ("signal 40").
std::string SignalDescription(int signal);

}  // namespace posix
