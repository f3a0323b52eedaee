#pragma once

#include <QString>

#include "engine/avc.h"

// The states the window passes through during a conversion, and what the
// user sees in each.
namespace window {

enum class WindowState { Ready, Starting, Converting, Cancelling };

// The buttons in a state: "Convert", the input "....." and "Cancel". The
// output "....." is never disabled.
struct StateLook {
    bool ConvertEnabled;
    bool InputEnabled;
    bool CancelVisible;
    bool CancelEnabled;
};

StateLook LookOf(WindowState state);

// Ready -> Starting on "Convert"; Starting -> Converting on the first
// Converting; Starting or Converting -> Cancelling on "Cancel"; back to Ready
// on Complete, on ErrorEvent, and when a start started nothing.
class ConversionWorkflow {
  public:
    WindowState State() const { return state_; }

    void Start();
    void Converting();
    void Cancel();
    void Finish();

  private:
    WindowState state_ = WindowState::Ready;
};

// The status line after Complete, saying how the run really ended.
QString CompletionStatus(engine::ConversionState outcome, const QString& lastMessage);

}  // namespace window
