#pragma once

#include <QString>

// One function per section of the controls gallery; each writes its PNG into
// dir and returns false when the picture could not be saved.
bool WriteProgressBarGallery(const QString& dir);  // progressbar.png
bool WriteButtonGallery(const QString& dir);       // button.png
