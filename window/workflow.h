#pragma once

#include <QString>

#include "engine/avc.h"

// The states the window passes through during a conversion, and what the
// user sees in each.
namespace window {

enum class WindowState { Ready, Starting, Converting, Paused, Cancelling };

// The buttons in a state: "Convert", the input "....." "Cancel" and the
// "Pause" beside it, which reads "Resume" while paused. The output "....."
// is never disabled.
struct StateLook {
    bool ConvertEnabled;
    bool InputEnabled;
    bool CancelVisible;
    bool CancelEnabled;
    bool PauseVisible;
    bool PauseEnabled;
    bool PauseResumes;
};

StateLook LookOf(WindowState state);

// Ready -> Starting on "Convert"; Starting -> Converting on the first
// Converting; Converting -> Paused on "Pause" and back on "Resume";
// Starting, Converting or Paused -> Cancelling on "Cancel"; back to Ready
// on Complete, on ErrorEvent, and when a start started nothing.
class ConversionWorkflow {
  public:
    WindowState State() const { return state_; }

    void Start();
    void Converting();
    void Pause();
    void Resume();
    void Cancel();
    void Finish();

  private:
    WindowState state_ = WindowState::Ready;
};

// The status line after Complete, saying how the run really ended.
QString CompletionStatus(engine::ConversionState outcome, const QString& lastMessage);

}  // namespace window
