// The program as its main starts it, with "Convert" pressed once the files
// given are queued, for the tests that kill the real window half way:
//   window_convert_child [--close-keeping] APPLICATION_DIRECTORY FILE...
// With --close-keeping the window is then closed and the question answered
// with "Keep Converting".
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include "window/program.h"

namespace {

void AnswerKeepConverting() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>()) {
        if (button->text() == QLatin1String("Keep Converting")) {
            button->click();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    window::DescribeApplication();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool closeKeeping = arguments.value(0) == QLatin1String("--close-keeping");
    if (closeKeeping) {
        arguments.removeFirst();
    }
    if (arguments.isEmpty()) {
        return 2;
    }
    window::Program program(arguments.takeFirst(), arguments);
    program.Window().show();
    emit program.Window().Controls().Command1->Click();
    if (closeKeeping) {
        QTimer::singleShot(0, [&program] {
            QTimer::singleShot(0, AnswerKeepConverting);
            program.Window().close();
        });
    }
    return app.exec();
}
