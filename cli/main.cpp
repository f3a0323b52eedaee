#include <unistd.h>

#include <QCoreApplication>
#include <iostream>

#include "cli/cli_main.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return cli::RunCli(app.arguments().mid(1), std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
