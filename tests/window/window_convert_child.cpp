// The program as its main starts it, with "Convert" pressed once the files
// given are queued, for the tests that kill the real window half way:
//   window_convert_child APPLICATION_DIRECTORY FILE...
#include <QApplication>
#include <QFile>

#include "window/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    window::DescribeApplication();
    if (argc < 2) {
        return 2;
    }
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        files << QFile::decodeName(argv[i]);
    }
    window::Program program(QFile::decodeName(argv[1]), files);
    program.Window().show();
    emit program.Window().Controls().Command1->Click();
    return app.exec();
}
