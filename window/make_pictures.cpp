// Writes the window's pictures as PNG files into the directory given, for the
// resources and for the desktop's icon theme.
#include <QDir>
#include <cstdio>

#include "window/picture_resources.h"
#include "window/pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool written = window::DrawBackground().save(out.filePath(window::kBackgroundFile));
    written = window::DrawLinkCursor().save(out.filePath(window::kLinkCursorFile)) && written;
    for (const int size : window::kIconSizes) {
        written =
            window::DrawProgramIcon(size).save(out.filePath(window::IconFile(size))) && written;
    }
    return written ? 0 : 1;
}
