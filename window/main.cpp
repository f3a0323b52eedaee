#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel placeholder("Quorvane: the main window is on its way.");
    placeholder.setWindowTitle("Quorvane");
    placeholder.setMinimumSize(293, 386);
    placeholder.show();
    return app.exec();
}
