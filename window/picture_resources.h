#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>
#include <array>

// Where the pictures live: file names as the build writes them, and their
// places among the program's resources.
namespace window {

inline const QString kBackgroundFile = QStringLiteral("background.png");
inline const QString kLinkCursorFile = QStringLiteral("link_cursor.png");
// The sizes of the desktop's icon theme.
inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

inline QString IconFile(int size) {
    return QStringLiteral("icon-%1.png").arg(size);
}

inline QString ResourcePath(const QString& file) {
    return QStringLiteral(":/quorvane/") + file;
}

// The sizes a window offers the desktop for its title bar and task list; the
// desktop finds the larger ones in the icon theme.
inline constexpr std::array<int, 3> kWindowIconSizes = {16, 32, 48};

// The program icon, offering the window icon sizes. A size is decoded from the
// resources when it is first drawn; one between the stored sizes is scaled
// down from the next larger one.
QIcon ProgramIcon();
// The pointing hand shown over the link labels.
QCursor LinkCursor();

}  // namespace window
