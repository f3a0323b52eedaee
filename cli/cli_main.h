#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/conversion_batch.h"

namespace cli {

// The terminal front end, once the Qt application object exists: reads the
// arguments (those after the program name, as the bytes the system gave),
// does what they ask and returns the exit status.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           const ProgressStream& progressStream);

}  // namespace cli
