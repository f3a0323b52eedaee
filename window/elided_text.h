#pragma once

#include <QFontMetrics>
#include <QString>

namespace window {

// text shortened to fit width: the folders of the paths in it are elided in
// their middle first ("/home/…/clip.mp4"), so that the file names and the
// words around them stay; what still does not fit is cut at its end with "…".
QString ElidePathsFirst(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace window
