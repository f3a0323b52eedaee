#pragma once

#include <QStringList>
#include <ostream>

namespace cli {

// The terminal front end, once the Qt application object exists: reads the
// arguments (those after the program name), does what they ask and returns
// the exit status.
int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace cli
