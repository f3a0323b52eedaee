// The handlers that carry a conversion from the user's choices to its end.
#include <QFileInfo>

#include "presets/apply_preset.h"
#include "presets/custom_controls.h"
#include "window/form1.h"
#include "window/output_directory.h"

namespace window {
namespace {

const QString kInputTitle = QStringLiteral("Select File To Convert");
const QString kInputFilter = QStringLiteral(
    "DVD (*.vob) | *.vob|FLV (*.flv)|*.flv|MPG (*.mpg)|*.mpg|AVI (*.avi)|*.avi|"
    "MPEG (*.mpeg)|*.mpeg|MOV (*.mov)|*.mov|WAVE (*.wav)|*.wav|MP3 (*.mp3)|*.mp3|"
    "All Files (*.*)|*.*");
const QString kOutputTitle = QStringLiteral("Select the location to save converted file");
const QString kLoaded = QStringLiteral("Loaded ");
constexpr int kProgressStep = 10;
constexpr int kProgressWrap = 100;

}  // namespace

// The dialog keeps its last choice: cancelling repeats the previous file.
void Form1::Command2_Click() {
    const QString chosen =
        services_.Dialogs.OpenFile(this, kInputTitle, QtFileFilter(kInputFilter), inputFileName_);
    if (!chosen.isEmpty()) {
        inputFileName_ = chosen;
        inputFileTitle_ = QFileInfo(chosen).fileName();
    }
    if (inputFileTitle_.isEmpty()) {
        return;
    }
    controls_.Text1->setText(inputFileName_);
    controls_.Label9->setText(kLoaded + inputFileTitle_);
}

void Form1::Button1_Click() {
    const QString chosen =
        services_.Dialogs.ChooseDirectory(this, kOutputTitle, controls_.Text2->text());
    if (chosen.isEmpty()) {
        return;
    }
    controls_.Text2->setReadOnly(true);
    controls_.Text2->setText(WithTrailingSlash(chosen));
    controls_.Label9->setText(kLoaded + controls_.Text2->text());
}

void Form1::Command1_Click() {
    if (controls_.Text1->text().isEmpty()) {
        Command2_Click();
        return;
    }
    if (controls_.Text2->text().isEmpty()) {
        Button1_Click();
        return;
    }
    workflow_.Start();
    ShowState();
    presets::ApplyPresetAndConvert(controls_.Combo1->currentText(), *this, *AVC1_);
    // A start that raised no event and left no converter running (a preset
    // outside the catalogue) would otherwise leave the window waiting.
    if (workflow_.State() == WindowState::Starting && !AVC1_->IsRunning()) {
        ReturnToReady();
    }
}

void Form1::Command3_Click() {
    AVC1_->CancelConvert();
    workflow_.Cancel();
    ShowState();
}

void Form1::AVC1_Converting() {
    controls_.pb1->show();
    controls_.pb1->setMin(0);
    controls_.pb1->setMax(100);
    controls_.Label9->setText(QStringLiteral("Converting"));
    workflow_.Converting();
    ShowState();
}

void Form1::AVC1_Complete() {
    controls_.Label9->setText(CompletionStatus(AVC1_->LastOutcome(), AVC1_->LastMessage()));
    controls_.pb1->hide();
    Timer1_.stop();
    ReturnToReady();
}

void Form1::AVC1_ErrorEvent(const QString& ErrorMessage) {
    controls_.Label9->setText(ErrorMessage);
    Timer1_.stop();
    ReturnToReady();
}

void Form1::Timer2_Timer() {
    presets::UpdateCustomControls(controls_.Combo1->currentText(),
                                  [this](presets::Control control, bool enabled) {
                                      controls_.Control(control)->setEnabled(enabled);
                                  });
}

// The bar shows that the program is busy, not how far the conversion has come.
void Form1::Timer3_Timer() {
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

void Form1::ShowState() {
    const StateLook look = LookOf(workflow_.State());
    controls_.Command1->setEnabled(look.ConvertEnabled);
    controls_.Command2->setEnabled(look.InputEnabled);
    controls_.Command3->setEnabled(look.CancelEnabled);
    controls_.Command3->setVisible(look.CancelVisible);
}

}  // namespace window
