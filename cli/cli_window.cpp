/*
 * Answers for the window with one input path and one output folder; a later message replaces the
 * earlier, and its title and icon are dropped.
 */
#include "cli/cli_window.h"

#include <QFileInfo>

namespace cli {

CliWindow::CliWindow(const QString& input, const QString& outputDirectory)
    : input_(input), outputDirectory_(outputDirectory) {}

QString CliWindow::FileTitle() const {
    return QFileInfo(input_).fileName();
}

void CliWindow::ShowMessage(const QString& text, const QString&, presets::MessageIcon) {
    messageShown_ = true;
    message_ = text;
}

}  // namespace cli
