#pragma once

#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/avc.h"
#include "engine/conversion_progress.h"
#include "presets/preset_catalogue.h"
#include "presets/preset_window.h"
#include "queue/conversion_queue.h"
#include "queue/queue_keeper.h"
#include "queue/same_conversion.h"
#include "window/desktop_notifier.h"
#include "window/dialogs.h"
#include "window/encoder_availability.h"
#include "window/existing_files_question.h"
#include "window/failure_box.h"
#include "window/file_manager.h"
#include "window/form1_layout.h"
#include "window/kept_between_runs.h"
#include "window/media_descriptions.h"
#include "window/status_link.h"
#include "window/web_links.h"
#include "window/workflow.h"

namespace window {

// What the window asks of the desktop; tests answer in its place.
struct Form1Services {
    FileDialogs& Dialogs;
    MessageBoxes& Messages;
    LinkOpener& Links;
    FailureBoxes& Failures;
    FileManager& Files;
    Notifier& Notifications;
    // Where the queue is kept between runs (queue::DefaultQueueStorePath);
    // empty: it is neither restored nor kept.
    std::string QueueStorePath = {};
};

class QueuePanel;

// The main window: three steps from an input file to a running conversion,
// the stored options, the custom format panels and the web links.
class Form1 : public QWidget, public presets::PresetWindow {
    Q_OBJECT
  public:
    // Starts up at once: the engine (finding its converter in
    // applicationDirectory), the lists, the output directory and the options
    // restored from the store.
    Form1(const QString& applicationDirectory, OptionsStore& options, Form1Services services,
          QWidget* parent = nullptr);
    ~Form1() override;

    const Form1Controls& Controls() const { return controls_; }
    // The engine; none once the window has shut down.
    engine::AVC* AVC1() const { return AVC1_.get(); }
    QTimer& Timer1() { return Timer1_; }
    QTimer& Timer2() { return Timer2_; }
    QTimer& Timer3() { return Timer3_; }
    WindowState State() const { return workflow_.State(); }
    // A conversion is under way, paused or not: closing now would stop it
    // or leave it to run on.
    bool HasConversionUnderWay() const;
    // A conversion, or every running file of the queue, is paused.
    bool HasPausedConversion() const;
    // The files of a choice of several; while one file is converted alone,
    // that one.
    const queue::ConversionQueue& Queue() const { return queue_; }
    // Shown while the queue has files.
    QueuePanel* QueuePanel1() const { return queuePanel_; }
    // The question about destinations that exist.
    const ExistingFilesQuestion& ExistingFiles() const { return existingFiles_; }
    // The ticks of Timer2 (the custom controls follow the preset list) and
    // Timer3 (the progress bar moves on).
    void Timer2_Timer();
    void Timer3_Timer();
    // The running conversion's progress on the bar and in Label9; each
    // Converting event shows the engine's.
    void ShowRunProgress(const engine::ConversionProgress& progress);
    // Files chosen or dropped: one file alone is loaded as the design has it,
    // several (or more while a queue is shown) go to the queue.
    void AddFiles(const QStringList& files);
    // The desktop could not show path (a result, its folder): the status line says so.
    void ShowItemFailed(const QString& path);

    QString Text1() const override;
    QString Text2() const override;
    QString FileTitle() const override;
    engine::CustomControlValues CustomControls() const override;
    void ShowMessage(const QString& text, const QString& title, presets::MessageIcon icon) override;

  signals:
    // The window was closed with its queue kept converting, and the queue
    // has now ended: nothing of the program is left to do.
    void BackgroundRunFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The frame the desktop adds is known once the window is shown.
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void Form_Load(const QString& applicationDirectory);
    void Form_Unload();
    void ConnectHandlers();
    void FillLists();
    // Makes the custom panels' controls, fills their lists and restores their
    // options, the first time the panels are shown or their controls needed.
    void BuildCustomPanels();

    // The conversion workflow.
    void Command2_Click();
    void Button1_Click();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void AVC1_Converting();
    void AVC1_Complete();
    void AVC1_ErrorEvent(const QString& ErrorMessage);
    void SingleRun_Finished();
    // Files of the list convert (not a file alone).
    bool QueueRuns() const;
    void ShowState();
    void ReturnToReady();
    // The control of the first step still to do: the input "....." without an
    // input, the output "....." without a folder, the list without a format,
    // else "Convert".
    QWidget* NextStepControl() const;
    void PlaceFocus(QWidget* control);
    void LoadSingleFile(const QString& file);
    void SetStatus(const QString& text, const StatusLink& link = {});
    void Label9_Click();
    // Tells the desktop, when the user is looking elsewhere.
    void NotifyEnd(const QString& summary, const QString& body, const QString& resultPath);

    // The queue of several files.
    void ConnectQueue();
    engine::ConversionRequest RequestFor(const QString& input) const;
    // chosen: the preset and folder chosen now.
    queue::ConversionIndex ListedConversions(const engine::ConversionRequest& chosen) const;
    void ShowListLength();
    void StartQueue();
    bool RedoFinished();
    void Queue_ProgressChanged();
    void ShowQueuePause(const queue::QueueProgress& progress);
    void Queue_Finished();
    void OpenItemFolder(int index);
    void ShowQueuePanel(bool shown);
    void UpdateClientSize();
    // The client height the window's screen has room for.
    int RoomOnScreen() const;
    // The canvas shown in full, or, on a screen too low for it, scrolled.
    void FitToScreen();

    // Destinations that exist, and what the files are.
    // Every destination that exists is asked about again.
    void NewRun();
    using ExistingAnswered = std::function<void(const std::vector<engine::ExistingDestination>&)>;
    // Calls `then` with what to do for each destination, once the user has
    // answered for those that exist; not at all when a question was closed.
    void AskAboutExisting(const QStringList& destinations, ExistingAnswered then);
    void StartSingleRun(const QString& destination, engine::ExistingDestination existing);
    void StartQueueRun();
    void AddToRunningQueue(const QStringList& files);
    // Shows what the converter tool told of the file, where the file is shown.
    void ShowDescription(const QString& file);

    // The queue kept between runs, and closing while files convert.
    void RestoreQueue(const std::string& storePath);
    void ShowRestoredQueue(const queue::QueueKeeper::Restored& restored);
    // False when the window stays: the user chose so, the conversions are
    // being stopped first, or they go on with the window hidden.
    bool MayClose();
    // Where the running conversions write.
    QString RunFolder() const;
    // A run ended: a close that waited for it goes on, a queue converting in
    // the background lets the program end.
    void AfterRunEnded();

    void OpenLink(WebLink link);
    // Opens address on the desktop; the status line tells when it cannot.
    void OpenAddress(const QString& address);
    // "Custom Format" widens the window to show the custom panels.
    void ShowCustomPanels(bool shown);

    Form1Services services_;
    OptionsStore& options_;
    QString webSiteBase_;
    // The controls lie on the canvas, in the design's places; the window
    // shows it through a scroll area, which scrolls only when the screen is
    // lower than the canvas.
    QScrollArea* scrollArea_;
    QWidget* canvas_;
    QTimer Timer1_;
    QTimer Timer2_;
    QTimer Timer3_;
    Form1Controls controls_;
    std::unique_ptr<engine::AVC> AVC1_;
    queue::ConversionQueue queue_;
    // After queue_: its last save reads the queue.
    std::unique_ptr<queue::QueueKeeper> keeper_;
    // The restored waiting files convert as they were kept until the preset
    // or the folder is changed.
    bool keepRestoredRequests_ = false;
    // "Stop Conversions" was chosen; the window closes once they have.
    bool closeAfterRun_ = false;
    // "Keep Converting" was chosen: the window is hidden while its queue ends.
    bool inBackground_ = false;
    QueuePanel* queuePanel_;
    // Greys the custom lists' codecs this FFmpeg cannot encode.
    EncoderAvailability encoders_;
    StatusLink statusLink_;
    // The file the single run writes, for the way to the result.
    QString runDestination_;
    // The queue holds a file converted alone, shown as the design shows one run.
    bool singleRun_ = false;
    ExistingFilesQuestion existingFiles_;
    // What this run wrote: never asked about.
    QSet<QString> madeThisRun_;
    MediaDescriptions descriptions_;
    // The bar shows the run's real part; Timer3 leaves it alone.
    bool barFollowsRun_ = false;
    bool customShown_ = false;
    bool customBuilt_ = false;
    // The custom controls' stored options as read at start-up.
    MemoryOptionsStore customOptions_;
    ConversionWorkflow workflow_;
    // The input dialog's last choice, kept between uses.
    QString inputFileName_;
    QString inputFileTitle_;
    // Where the last input came from; the input dialog opens there.
    QString lastInputFolder_;
    bool shutDown_ = false;
    // Where the window last put the focus; it moves it on only from there or
    // from a button the run disables or hides.
    QWidget* placedFocus_ = nullptr;
};

}  // namespace window
