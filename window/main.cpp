#include <QApplication>

#include "window/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    window::DescribeApplication();
    window::Program program(QCoreApplication::applicationDirPath(),
                            window::FileArguments(QCoreApplication::arguments()));
    program.Window().show();
    return app.exec();
}
