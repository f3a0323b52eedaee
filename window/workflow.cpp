/*
 * Tracks the phase of a conversion as a small state machine, and maps each state to button
 * settings and each outcome to a status text. The transition methods check the current state and
 * ignore calls that don't fit it, so callers need not check first. Finish is the exception and
 * returns to Ready from any state.
 */
#include "window/workflow.h"

namespace window {

// Starting, Converting and Paused share one look apart from the pause button: it is disabled in
// Starting and resumes in Paused. Cancelling keeps both buttons visible but disabled.
StateLook LookOf(WindowState state) {
    switch (state) {
        case WindowState::Starting:
        case WindowState::Converting:
        case WindowState::Paused:
            return {.ConvertEnabled = false,
                    .InputEnabled = false,
                    .CancelVisible = true,
                    .CancelEnabled = true,
                    .PauseVisible = true,
                    // Nothing runs yet to be paused.
                    .PauseEnabled = state != WindowState::Starting,
                    .PauseResumes = state == WindowState::Paused};
        case WindowState::Cancelling:
            return {.ConvertEnabled = false,
                    .InputEnabled = false,
                    .CancelVisible = true,
                    .CancelEnabled = false,
                    .PauseVisible = true,
                    .PauseEnabled = false,
                    .PauseResumes = false};
        case WindowState::Ready:
            break;
    }
    return {.ConvertEnabled = true,
            .InputEnabled = true,
            .CancelVisible = false,
            .CancelEnabled = true,
            .PauseVisible = false,
            .PauseEnabled = true,
            .PauseResumes = false};
}

void ConversionWorkflow::Start() {
    if (state_ == WindowState::Ready) {
        state_ = WindowState::Starting;
    }
}

// Repeated calls are harmless, and one arriving while Paused or Cancelling doesn't undo that
// state.
void ConversionWorkflow::Converting() {
    if (state_ == WindowState::Starting) {
        state_ = WindowState::Converting;
    }
}

void ConversionWorkflow::Pause() {
    if (state_ == WindowState::Converting) {
        state_ = WindowState::Paused;
    }
}

void ConversionWorkflow::Resume() {
    if (state_ == WindowState::Paused) {
        state_ = WindowState::Converting;
    }
}

// A second Cancel changes nothing, and Cancelling can be left only through Finish.
void ConversionWorkflow::Cancel() {
    if (state_ == WindowState::Starting || state_ == WindowState::Converting ||
        state_ == WindowState::Paused) {
        state_ = WindowState::Cancelling;
    }
}

void ConversionWorkflow::Finish() {
    state_ = WindowState::Ready;
}

// Outcomes other than Done, Cancelled and Skipped read as failures, even Waiting or Running.
// Failed with "disk full" gives "Conversion Failed: disk full"; with an empty message the colon is
// dropped too.
QString CompletionStatus(engine::ConversionState outcome, const QString& lastMessage) {
    switch (outcome) {
        case engine::ConversionState::Done:
            return QStringLiteral("Conversion Complete");
        case engine::ConversionState::Cancelled:
            return QStringLiteral("Conversion Cancelled");
        case engine::ConversionState::Skipped:
            return QStringLiteral("Conversion Skipped: ") + lastMessage;
        case engine::ConversionState::Waiting:
        case engine::ConversionState::Running:
        case engine::ConversionState::Paused:
        case engine::ConversionState::Missing:
        case engine::ConversionState::Failed:
        case engine::ConversionState::Refused:
            break;
    }
    if (lastMessage.isEmpty()) {
        return QStringLiteral("Conversion Failed");
    }
    return QStringLiteral("Conversion Failed: ") + lastMessage;
}

}  // namespace window
