// The handlers that carry a conversion from the user's choices to its end.
#include <QFileInfo>
#include <QWidget>

#include "presets/apply_preset.h"
#include "presets/custom_controls.h"
#include "window/extension_rule.h"
#include "window/form1.h"
#include "window/option_controls.h"
#include "window/output_directory.h"
#include "window/status_texts.h"

namespace window {
namespace {

const QString kInputTitle = QStringLiteral("Select File To Convert");
// Every common media file first, so that none hides behind another type.
const QString kInputFilter = QStringLiteral(
    "Media files|*.mp4;*.mkv;*.webm;*.mov;*.avi;*.mpg;*.mpeg;*.vob;*.flv;*.wmv;*.ts;*.m2ts;"
    "*.3gp;*.mp3;*.m4a;*.aac;*.ogg;*.opus;*.flac;*.wav;*.wma|"
    "DVD (*.vob) | *.vob|FLV (*.flv)|*.flv|MPG (*.mpg)|*.mpg|AVI (*.avi)|*.avi|"
    "MPEG (*.mpeg)|*.mpeg|MOV (*.mov)|*.mov|WAVE (*.wav)|*.wav|MP3 (*.mp3)|*.mp3|"
    "All Files (*.*)|*.*");
const QString kOutputTitle = QStringLiteral("Select the location to save converted file");
const QString kLoaded = QStringLiteral("Loaded ");
const QString kFailedTitle = QStringLiteral("Conversion Failed");
const QString kChooseFormat = QStringLiteral("Choose a format in Step 3 first.");
constexpr int kProgressStep = 10;
constexpr int kProgressWrap = 100;

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

}  // namespace

// The dialog keeps its last choice: cancelling repeats the previous file.
void Form1::Command2_Click() {
    const QStringList chosen =
        services_.Dialogs.OpenFiles(this, kInputTitle, QtFileFilter(kInputFilter),
                                    inputFileName_.isEmpty() ? lastInputFolder_ : inputFileName_);
    if (!chosen.isEmpty()) {
        // A new choice replaces a file loaded alone; a queue grows.
        if (queue_.Count() == 0) {
            controls_.Text1->clear();
        }
        AddFiles(chosen);
        PlaceFocus(NextStepControl());
        return;
    }
    if (!inputFileTitle_.isEmpty() && queue_.Count() == 0) {
        LoadSingleFile(inputFileName_);
    }
}

void Form1::LoadSingleFile(const QString& file) {
    inputFileName_ = file;
    inputFileTitle_ = FileName(file);
    lastInputFolder_ = QFileInfo(file).absolutePath();
    controls_.Text1->setText(inputFileName_);
    SetStatus(kLoaded + inputFileTitle_);
    descriptions_.Ask(file);
    ShowDescription(file);
}

void Form1::Button1_Click() {
    const QString chosen =
        services_.Dialogs.ChooseDirectory(this, kOutputTitle, controls_.Text2->text());
    if (chosen.isEmpty()) {
        return;
    }
    controls_.Text2->setReadOnly(true);
    controls_.Text2->setText(WithTrailingSlash(chosen));
    SetStatus(kLoaded + controls_.Text2->text());
    PlaceFocus(NextStepControl());
}

void Form1::Command1_Click() {
    if (queue_.Count() == 0 && controls_.Text1->text().isEmpty()) {
        Command2_Click();
        return;
    }
    if (controls_.Text2->text().isEmpty()) {
        Button1_Click();
        return;
    }
    // An unknown stored preset leaves the list empty.
    if (controls_.Combo1->currentText().isEmpty()) {
        SetStatus(kChooseFormat);
        PlaceFocus(controls_.Combo1);
        return;
    }
    if (const auto refused =
            ExtensionRefusal(controls_.Combo1->currentText(), CustomControls().Combo9)) {
        SetStatus(*refused);
        return;
    }
    PrepareOutputDirectory(controls_.Text2->text());
    if (queue_.Count() > 0) {
        StartQueue();
        return;
    }
    NewRun();
    const presets::Preset* preset = presets::FindPreset(controls_.Combo1->currentText());
    const QString destination = preset ? presets::PresetDestination(*preset, *this) : QString();
    AskAboutExisting({destination}, [this, destination](const auto& choices) {
        StartSingleRun(destination, choices.front());
    });
}

void Form1::Command3_Click() {
    workflow_.Cancel();
    ShowState();
    queue_.Cancel();
}

// The converters stop where they stand; "Cancel" still ends them at once.
void Form1::Command4_Click() {
    const bool resume = workflow_.State() == WindowState::Paused;
    if (QueueRuns()) {
        // The queue's progress signal brings the window along.
        resume ? queue_.ResumeAll() : queue_.PauseAll();
        return;
    }
    if (resume) {
        AVC1_->ResumeConvert();
        workflow_.Resume();
        ShowRunProgress(AVC1_->Progress());
        return;
    }
    AVC1_->PauseConvert();
    if (!AVC1_->IsPaused()) {
        return;  // it has just ended; Complete is on its way
    }
    workflow_.Pause();
    const engine::ConversionProgress progress = AVC1_->Progress();
    SetStatus(PausedStatus(progress.totalKnown ? std::optional(progress.fraction) : std::nullopt));
    ShowState();
}

bool Form1::HasConversionUnderWay() const {
    const queue::QueueProgress progress = queue_.Progress();
    return (AVC1_ && AVC1_->IsRunning()) || progress.running + progress.paused > 0;
}

bool Form1::HasPausedConversion() const {
    return (AVC1_ && AVC1_->IsPaused()) || (queue_.IsActive() && queue_.Progress().paused > 0);
}

void Form1::AVC1_Converting() {
    ShowRunProgress(AVC1_->Progress());
}

void Form1::ShowRunProgress(const engine::ConversionProgress& progress) {
    XP_ProgressBar& bar = *controls_.pb1;
    bar.show();
    bar.setMin(0);
    bar.setMax(100);
    const std::optional<int> percent = BarPercent(progress);
    barFollowsRun_ = percent.has_value();
    if (percent) {
        bar.setValue(*percent);
    }
    SetStatus(RunStatus(progress));
    workflow_.Converting();
    ShowState();
}

void Form1::AVC1_Complete() {
    const engine::ConversionState outcome = AVC1_->LastOutcome();
    const QString status = CompletionStatus(outcome, AVC1_->LastMessage());
    const QString folder = QFileInfo(runDestination_).path();
    switch (outcome) {
        case engine::ConversionState::Done:
            // Beside an existing file when the user chose to keep both.
            runDestination_ = AVC1_->LastDestination();
            // The whole run is seen done before the bar goes.
            controls_.pb1->setValue(100);
            controls_.pb1->repaint();
            SetStatus(status, {StatusLink::Kind::ShowResult, runDestination_, {}});
            NotifyEnd(status + QStringLiteral(": ") + FileName(runDestination_), runDestination_,
                      runDestination_);
            break;
        case engine::ConversionState::Cancelled:
        case engine::ConversionState::Skipped:
            SetStatus(status);
            break;
        case engine::ConversionState::Waiting:
        case engine::ConversionState::Running:
        case engine::ConversionState::Paused:
        case engine::ConversionState::Missing:
        case engine::ConversionState::Failed:
        case engine::ConversionState::Refused:
            SetStatus(status, {StatusLink::Kind::ShowFailure, {}, AVC1_->LastLines()});
            NotifyEnd(kFailedTitle + QStringLiteral(": ") + inputFileTitle_, AVC1_->LastMessage(),
                      folder);
            break;
    }
    controls_.pb1->hide();
    barFollowsRun_ = false;
    Timer1_.stop();
    ReturnToReady();
    AfterRunEnded();
}

// The queue of one has ended: the engine's Complete, or its ErrorEvent when
// nothing was started.
void Form1::SingleRun_Finished() {
    // The window's engine keeps the conversion of a run that started.
    const bool ran = queue_.Item(0).Ran();
    const QString reason = queue_.Item(0).Reason();
    queue_.Remove(0);
    singleRun_ = false;
    if (ran) {
        AVC1_Complete();
    } else if (reason.isEmpty()) {
        Timer1_.stop();
        ReturnToReady();
    } else {
        AVC1_ErrorEvent(reason);
    }
}

void Form1::AVC1_ErrorEvent(const QString& ErrorMessage) {
    SetStatus(ErrorMessage);
    Timer1_.stop();
    ReturnToReady();
}

void Form1::Timer2_Timer() {
    presets::UpdateCustomControls(controls_.Combo1->currentText(),
                                  [this](presets::Control control, bool enabled) {
                                      // Panels not built yet are set when they are.
                                      if (QWidget* widget = FindControl(*this, control)) {
                                          widget->setEnabled(enabled);
                                      }
                                  });
}

// While the run's part is unknown the bar shows only that the program is busy.
void Form1::Timer3_Timer() {
    // A moving bar would say the paused run is busy.
    if (barFollowsRun_ || workflow_.State() == WindowState::Paused) {
        return;
    }
    XP_ProgressBar& bar = *controls_.pb1;
    bar.setValue(bar.Value() + kProgressStep);
    if (bar.Value() == kProgressWrap) {
        bar.setValue(0);
    }
}

void Form1::ReturnToReady() {
    workflow_.Finish();
    ShowState();
}

void Form1::SetStatus(const QString& text, const StatusLink& link) {
    statusLink_ = link;
    ShowStatus(*controls_.Label9, text, link);
}

void Form1::Label9_Click() {
    switch (statusLink_.kind) {
        case StatusLink::Kind::ShowResult:
            services_.Files.ShowItem(statusLink_.resultPath);
            break;
        case StatusLink::Kind::ShowFailure:
            services_.Failures.ShowFailure(this, controls_.Label9->text(), kFailedTitle,
                                           statusLink_.lastLines);
            break;
        case StatusLink::Kind::None:
            break;
    }
}

void Form1::NotifyEnd(const QString& summary, const QString& body, const QString& resultPath) {
    if (!isActiveWindow()) {
        services_.Notifications.Notify(summary, body, resultPath);
    }
}

QWidget* Form1::NextStepControl() const {
    if (queue_.Count() == 0 && controls_.Text1->text().isEmpty()) {
        return controls_.Command2;
    }
    if (controls_.Text2->text().isEmpty()) {
        return controls_.Button1;
    }
    if (controls_.Combo1->currentText().isEmpty()) {
        return controls_.Combo1;
    }
    return controls_.Command1;
}

void Form1::PlaceFocus(QWidget* control) {
    placedFocus_ = control;
    control->setFocus(Qt::OtherFocusReason);
}

// A button that loses the focus by being disabled or hidden would hand it on
// along the chain, into Text1 with its text selected. The focus goes where
// the user is next instead: "Cancel" while a run goes on, the format list
// while it stops (nothing else of the run can be pressed), the next step
// once it has ended. Focus the user moved elsewhere stays there.
void Form1::ShowState() {
    const QWidget* const focused = focusWidget();
    const bool focusFollows = focused == nullptr || focused == placedFocus_ ||
                              focused == controls_.Command1 || focused == controls_.Command2 ||
                              focused == controls_.Command3;
    const StateLook look = LookOf(workflow_.State());
    controls_.Command3->setEnabled(look.CancelEnabled);
    controls_.Command3->setVisible(look.CancelVisible);
    controls_.Command4->setCaption(look.PauseResumes ? QStringLiteral("&Resume")
                                                     : QStringLiteral("&Pause"));
    controls_.Command4->setEnabled(look.PauseEnabled);
    controls_.Command4->setVisible(look.PauseVisible);
    controls_.Command1->setEnabled(look.ConvertEnabled);
    controls_.Command2->setEnabled(look.InputEnabled);
    if (!focusFollows) {
        return;
    }
    switch (workflow_.State()) {
        case WindowState::Starting:
        case WindowState::Converting:
            PlaceFocus(controls_.Command3);
            break;
        case WindowState::Paused:
            PlaceFocus(controls_.Command4);
            break;
        case WindowState::Cancelling:
            PlaceFocus(controls_.Combo1);
            break;
        case WindowState::Ready:
            PlaceFocus(NextStepControl());
            break;
    }
}

}  // namespace window
