#pragma once

#include <QString>

#include "engine/conversion_request.h"
#include "presets/preset_window.h"

namespace queue {

// What the preset routine reads for one item: its input, its output folder
// and the custom controls kept with it. A message is kept for the queue.
class ItemWindow : public presets::PresetWindow {
  public:
    explicit ItemWindow(const engine::ConversionRequest& request) : request_(request) {}

    QString Text1() const override { return request_.input; }
    QString Text2() const override { return request_.outputDirectory; }
    // The input's file name without its folder, as the open-file dialog gives it.
    QString FileTitle() const override;
    engine::CustomControlValues CustomControls() const override { return request_.customControls; }
    void ShowMessage(const QString& text, const QString& title, presets::MessageIcon icon) override;

    bool MessageShown() const { return messageShown_; }
    QString Message() const { return message_; }

  private:
    const engine::ConversionRequest& request_;
    bool messageShown_ = false;
    QString message_;
};

}  // namespace queue
