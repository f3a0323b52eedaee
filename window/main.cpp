/*
 * Creates the QApplication first, since the program's directory and arguments are read through it,
 * then shows the window and runs the event loop.
 */
#include <QApplication>

#include "controls/accessibility.h"
#include "window/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controls::InstallAccessibility();
    window::DescribeApplication();
    window::Program program(QCoreApplication::applicationDirPath(),
                            window::FileArguments(QCoreApplication::arguments()));
    program.Window().show();
    return app.exec();
}
