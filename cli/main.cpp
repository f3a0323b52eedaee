#include <QCoreApplication>
#include <iostream>

#include "cli/cli_main.h"
#include "platform/posix/terminal.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return cli::RunCli(app.arguments().mid(1), std::cout, std::cerr,
                       posix::StandardErrorIsTerminal());
}
