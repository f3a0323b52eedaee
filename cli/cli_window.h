#pragma once

#include <QString>

#include "presets/preset_window.h"

namespace cli {

// What the preset routine reads from the window, for one input file given on
// the command line. The custom controls keep their design state, and a message
// is kept for the caller to print.
class CliWindow : public presets::PresetWindow {
  public:
    CliWindow(const QString& input, const QString& outputDirectory);

    QString Text1() const override { return input_; }
    QString Text2() const override { return outputDirectory_; }
    // The input's file name without its folder, as the open-file dialog gives it.
    QString FileTitle() const override;
    presets::CustomControlValues CustomControls() const override { return {}; }
    void ShowMessage(const QString& text, const QString& title, presets::MessageIcon icon) override;

    bool MessageShown() const { return messageShown_; }
    QString Message() const { return message_; }

  private:
    QString input_;
    QString outputDirectory_;
    bool messageShown_ = false;
    QString message_;
};

}  // namespace cli
