#pragma once

#include <QString>

#include "engine/conversion_request.h"

// What the preset routine reads from the main window, and the one message it
// may show there. The window implements it; the terminal front end and tests
// have small implementations of their own.
namespace presets {

enum class MessageIcon { Exclamation };

class PresetWindow {
  public:
    virtual ~PresetWindow() = default;

    // The full path of the input file.
    virtual QString Text1() const = 0;
    // The output directory.
    virtual QString Text2() const = 0;
    // The input file's name without its folder, as the open-file dialog gave it.
    virtual QString FileTitle() const = 0;
    virtual engine::CustomControlValues CustomControls() const = 0;

    // A modal message box with an OK button.
    virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon) = 0;
};

}  // namespace presets
