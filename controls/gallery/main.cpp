// controls-gallery [OUTDIR]: draws the owner-drawn controls in their styles and
// writes one PNG per control into OUTDIR (default: the current directory).
#include <QApplication>
#include <QDir>
#include <QTextStream>

#include "controls/gallery/gallery.h"

int main(int argc, char** argv) {
    // The pictures are drawn off screen; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString dir = arguments.size() > 1 ? arguments.at(1) : QDir::currentPath();
    if (!QDir().mkpath(dir)) {
        QTextStream(stderr) << "controls-gallery: cannot create " << dir << "\n";
        return 1;
    }
    bool written = true;
    written = WriteProgressBarGallery(dir) && written;
    written = WriteButtonGallery(dir) && written;
    return written ? 0 : 1;
}
