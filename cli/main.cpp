#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/cli_main.h"
#include "platform/posix/terminal.h"

namespace {

constexpr int kDefaultColumns = 80;

cli::ProgressStream StandardErrorStream() {
    cli::ProgressStream stream;
    stream.terminal = posix::StandardErrorIsTerminal();
    winsize size{};
    if (stream.terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        stream.columns = size.ws_col;
    } else {
        stream.columns = kDefaultColumns;
    }
    return stream;
}

}  // namespace

int main(int argc, char** argv) {
    // The bytes as given, before anything reads them as text.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A reader that goes away (`| head -1`) is told by a failed write, so the
    // conversions can be stopped and the user told, instead of a silent death.
    ::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    return cli::RunCli(arguments, std::cout, std::cerr, StandardErrorStream());
}
