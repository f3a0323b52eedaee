/*
 * Sets up the main window and carries its settings through a session. The constructor lays the
 * controls on a canvas inside a scroll area, connects their handlers, then loads the stored
 * options and after them the kept queue, so later steps rely on earlier ones. The custom panels
 * are built late, through BuildCustomPanels. Showing or hiding a panel leads to UpdateClientSize,
 * which sizes the canvas, and on to FitToScreen, which sizes the window around it. Closing passes
 * through MayClose to Form_Unload, which writes the settings back once.
 */
#include "window/form1.h"

#include <QCloseEvent>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "engine/converter_tool.h"
#include "presets/format_lists.h"
#include "presets/preset_catalogue.h"
#include "queue/parallel_runs.h"
#include "window/extension_rule.h"
#include "window/kept_between_runs.h"
#include "window/option_controls.h"
#include "window/output_directory.h"
#include "window/picture_resources.h"
#include "window/queue_panel.h"
#include "window/tab_order.h"
#include "window/tool_tips.h"

namespace window {
namespace {

// Both intervals are in milliseconds: Timer2 ticks twice a second, Timer3 once in three seconds.
constexpr int kCustomControlsInterval = 500;
constexpr int kProgressInterval = 3000;

// Width and height are chosen separately: the custom panels only widen the window and the queue
// only heightens it. With the custom panels shown and no queue, the result is kWideClientWidth by
// kClientHeight.
QSize ClientSize(bool customShown, bool queueShown) {
    return {TwipsToPixels(customShown ? layout::kWideClientWidth : layout::kClientWidth),
            TwipsToPixels(queueShown ? layout::kQueueClientHeight : layout::kClientHeight)};
}

// Only files on this machine can be converted.
QStringList LocalFiles(const QMimeData& data) {
    // A mixed drop keeps its local files in their order. An empty list means there is nothing to
    // take, and both drag handlers test for that.
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// Files dropped anywhere come to the window, never into a text box; the
// queue's rows take only their own rows, moved.
void RefuseDrops(QWidget& container) {
    // The search goes down through nested children but leaves out the container itself. It sees
    // just the widgets that exist now, so panels built later need their own call.
    for (QWidget* child : container.findChildren<QWidget*>()) {
        // The direct children of the rows are spared too: Qt's item views receive drops on their
        // viewport, a child widget.
        if (qobject_cast<QueueRows*>(child) == nullptr &&
            qobject_cast<QueueRows*>(child->parentWidget()) == nullptr) {
            child->setAcceptDrops(false);
        }
    }
}

void PaintWhite(QWidget& form) {
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::white);
    form.setPalette(palette);
    // Without this a child widget leaves its background unpainted and the palette's white would
    // not show.
    form.setAutoFillBackground(true);
}

}  // namespace

// Members are initialised in the order form1.h declares them, so webSiteBase_ and canvas_ must
// stay declared above controls_, which is built from both. The canvas starts without a parent;
// setWidget below hands it to the scroll area, which then owns it.
Form1::Form1(const QString& applicationDirectory, OptionsStore& options, Form1Services services,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      services_(services),
      options_(options),
      webSiteBase_(WebSiteBase()),
      scrollArea_(new QScrollArea(this)),
      canvas_(new QWidget),
      controls_(BuildForm1Controls(*canvas_, webSiteBase_)),
      queue_(applicationDirectory),
      queuePanel_(new QueuePanel(canvas_)),
      existingFiles_(*this, RestoreExistingChoice(options)),
      descriptions_(engine::ToolPath(applicationDirectory)) {
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(ProgramIcon());
    setFont(LayoutFont(QStringLiteral("Arial"), 8.25));
    PaintWhite(*this);
    PaintWhite(*canvas_);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setWidget(canvas_);
    queuePanel_->setGeometry(ToPixels(layout::kQueuePanel));
    // Hidden explicitly, since showing the window would otherwise show this child along with it.
    queuePanel_->hide();
    SetTabOrder(controls_, *queuePanel_);
    SetToolTips(*this);
    // The status line is no link until a conversion has ended.
    controls_.Label9->SetActive(false);
    UpdateClientSize();
    controls_.BuildCustomControls = [this] { BuildCustomPanels(); };
    RefuseDrops(*this);
    setAcceptDrops(true);

    Timer2_.setInterval(kCustomControlsInterval);
    Timer3_.setInterval(kProgressInterval);
    // Connected before the options are restored, so that a stored "Custom Format" reaches
    // ShowCustomPanels through the list's signal.
    ConnectHandlers();
    Form_Load(applicationDirectory);
    // Comes after Form_Load because a restored queue brings its own preset, folder and number of
    // parallel runs, which must win over the stored options.
    RestoreQueue(services_.QueueStorePath);
    Timer2_.start();
    Timer3_.start();
}

Form1::~Form1() = default;

void Form1::ConnectHandlers() {
    connect(controls_.Command2, &Button::Click, this, &Form1::Command2_Click);
    connect(controls_.Button1, &Button::Click, this, &Form1::Button1_Click);
    connect(controls_.Command1, &Button::Click, this, &Form1::Command1_Click);
    connect(controls_.Command3, &Button::Click, this, &Form1::Command3_Click);
    connect(controls_.Command4, &Button::Click, this, &Form1::Command4_Click);
    connect(&Timer2_, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(&Timer3_, &QTimer::timeout, this, &Form1::Timer3_Timer);
    connect(controls_.Label9, &LinkLabel::Click, this, &Form1::Label9_Click);
    // This signal also fires when code changes the list, so a restored preset and one picked by
    // the user take the same path.
    connect(controls_.Combo1, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        ShowCustomPanels(text == QLatin1String(presets::kCustomFormat));
    });
    const QCursor hand = LinkCursor();
    for (const WebLink link : {WebLink::Label19, WebLink::Label20, WebLink::Label21,
                               WebLink::Label22, WebLink::Label23}) {
        LinkLabel* label = controls_.Link(link);
        label->setCursor(hand);
        // The link is captured by value: the loop variable is gone by the time of a click.
        connect(label, &LinkLabel::Click, this, [this, link] { OpenLink(link); });
    }
    ConnectQueue();
    connect(&descriptions_, &MediaDescriptions::Described, this, &Form1::ShowDescription);
}

void Form1::Form_Load(const QString& applicationDirectory) {
    // Its events come through the queue, which runs a file alone on it.
    AVC1_ = std::make_unique<engine::AVC>(Timer1_, applicationDirectory);
    // One file at a time: it may keep every processor busy.
    AVC1_->setProcessors(queue::OnlineProcessors());
    FillLists();
    const RememberedFolders folders = RestoreFolders(options_);
    controls_.Text2->setText(folders.output.isEmpty() ? DefaultOutputDirectory(applicationDirectory)
                                                      : WithTrailingSlash(folders.output));
    lastInputFolder_ = folders.input;
    // Read first: a stored "Custom Format" builds the panels as it is restored.
    customOptions_ = ReadCustomOptions(options_);
    RestoreOptions(options_, *this);
    queuePanel_->SetParallelRuns(RestoreParallelRuns(options_));
    // Called directly so that the controls need not wait half a second for the first tick.
    Timer2_Timer();
    encoders_.AttachPresets(controls_.Combo1);
    // The custom lists may not exist yet; BuildCustomPanels attaches them when it makes them.
    encoders_.Ask(engine::ToolPath(applicationDirectory), CustomCodecNames());
}

// The preset list; the custom lists are filled when their panels are built.
void Form1::FillLists() {
    for (const presets::FormatList& list : presets::FillFormatLists()) {
        // BuildCustomPanels goes through the same lists with the opposite test, so a list is
        // filled in one place or the other, not both.
        if (list.List == presets::Control::Combo1) {
            controls_.Combo1->addItems(list.Items);
        }
    }
    // Offered last, so the presets keep their places.
    controls_.Combo1->addItem(QLatin1String(presets::kCustomFormat));
}

// Most starts never show the custom panels; building their dozen controls
// while hidden was a good part of the start.
void Form1::BuildCustomPanels() {
    if (customBuilt_) {
        return;
    }
    // Set before the work starts: a call that comes back here through the BuildCustomControls hook
    // while the panels are being made returns at once instead of building them twice.
    customBuilt_ = true;
    BuildCustomPanelControls(controls_);
    for (const presets::FormatList& list : presets::FillFormatLists()) {
        if (list.List != presets::Control::Combo1) {
            FindControl<QComboBox>(*this, list.List)->addItems(list.Items);
        }
    }
    encoders_.Attach(controls_.List(presets::Control::Combo2));
    encoders_.Attach(controls_.List(presets::Control::Combo4));
    ApplyExtensionRule(*controls_.List(presets::Control::Combo9));
    // Each panel holds its own options; "Op11" and "Op12" keep their order.
    RestoreOptions(customOptions_, *controls_.Frame1);
    RestoreOptions(customOptions_, *controls_.Frame2);
    // The constructor's pass ran before these controls existed, so drops, tab order and tool tips
    // are set again for them.
    RefuseDrops(*controls_.Frame1);
    RefuseDrops(*controls_.Frame2);
    SetTabOrder(controls_, *queuePanel_);
    SetToolTips(*controls_.Frame1);
    SetToolTips(*controls_.Frame2);
    Timer2_Timer();
}

void Form1::closeEvent(QCloseEvent* event) {
    // A refused close does not always leave the window on screen: when a queue goes on in the
    // background, MayClose has already unloaded and hidden it. The object must live on to start
    // the next files.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitToScreen();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers no drop unless the drag was accepted here. One local file is enough: two files
    // and a web address are accepted, and dropEvent passes on the two.
    if (!LocalFiles(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form1::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(*event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    AddFiles(files);
}

void Form1::Form_Unload() {
    // Unloading can be asked for twice, by MayClose for a background queue and by a later close;
    // the second call must not store again.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    // A conversion still running is left to finish on its own.
    AVC1_.reset();
    // Stored from the controls as ever, even when they were never shown.
    BuildCustomPanels();
    StoreOptions(*this, options_);
    StoreParallelRuns(queuePanel_->ParallelRuns(), options_);
    StoreFolders({controls_.Text2->text(), lastInputFolder_}, options_);
    StoreExistingChoice(existingFiles_.Remembered(), options_);
    // There is no keeper when the services gave no store path.
    if (keeper_) {
        keeper_->SaveNow();
    }
    Timer2_.stop();
    Timer3_.stop();
}

// Not always a path: for a restored queue of three files the box reads "3 files".
QString Form1::Text1() const {
    return controls_.Text1->text();
}

QString Form1::Text2() const {
    return controls_.Text2->text();
}

QString Form1::FileTitle() const {
    return inputFileTitle_;
}

engine::CustomControlValues Form1::CustomControls() const {
    using presets::Control;
    const Form1Controls& c = controls_;
    const auto text = [&](Control list) { return c.List(list)->currentText(); };
    const auto checkValue = [&](Control check) {
        return ToCheckValue(c.CheckBox(check)->checkState());
    };
    const auto selected = [&](Control option) { return c.OptionButton(option)->isChecked(); };
    // Designated initialisers must follow the order in which CustomControlValues declares its
    // members.
    return {.Combo2 = text(Control::Combo2),
            .Combo3 = text(Control::Combo3),
            .Combo4 = text(Control::Combo4),
            .Combo5 = text(Control::Combo5),
            .Combo6 = text(Control::Combo6),
            .Combo7 = text(Control::Combo7),
            .Combo8 = text(Control::Combo8),
            .Combo9 = text(Control::Combo9),
            .Check1 = checkValue(Control::Check1),
            .Check2 = checkValue(Control::Check2),
            .Option1 = selected(Control::Option1),
            .Option2 = selected(Control::Option2)};
}

// The icon asked for is ignored; the message is shown as an exclamation whatever the caller
// passes.
void Form1::ShowMessage(const QString& text, const QString& title, presets::MessageIcon) {
    services_.Messages.ShowExclamation(this, text, title);
}

void Form1::OpenLink(WebLink link) {
    OpenAddress(LinkAddress(webSiteBase_, link));
}

void Form1::OpenAddress(const QString& address) {
    if (!services_.Links.OpenLink(address)) {
        SetStatus(UnopenedLinkText(address));
    }
}

void Form1::ShowItemFailed(const QString& path) {
    SetStatus(UnshownItemText(path));
}

void Form1::ShowCustomPanels(bool shown) {
    if (shown) {
        BuildCustomPanels();
    }
    // Both frames are used here even when the panels were never built, so they must exist from the
    // start, empty or not.
    controls_.Frame1->setVisible(shown);
    controls_.Frame2->setVisible(shown);
    customShown_ = shown;
    UpdateClientSize();
}

void Form1::ShowQueuePanel(bool shown) {
    queuePanel_->setVisible(shown);
    UpdateClientSize();
}

void Form1::UpdateClientSize() {
    // Asks isHidden, not !isVisible: until the window itself is shown no child counts as visible,
    // and a queue restored in the constructor would get the height without a queue.
    canvas_->setFixedSize(ClientSize(customShown_, !queuePanel_->isHidden()));
    FitToScreen();
}

// The window never grows past its screen: on one too low for the canvas (a
// queue at a high scale factor) it takes the height there is, a scroll bar
// wider, and the canvas scrolls.
void Form1::FitToScreen() {
    QSize size = canvas_->size();
    const int room = RoomOnScreen();
    // With a canvas 900 high and room for 700, the window becomes 700 high and one scroll bar
    // wider. The extra width keeps the bar from covering the right edge, which could not be
    // reached with the horizontal bar switched off. Negative room counts as 0.
    if (size.height() > room) {
        size = {size.width() + scrollArea_->verticalScrollBar()->sizeHint().width(),
                std::max(room, 0)};
    }
    // No layout manages the scroll area, so it is resized by hand together with the window.
    scrollArea_->setGeometry(QRect(QPoint(0, 0), size));
    setFixedSize(size);
}

int Form1::RoomOnScreen() const {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        // Without a screen there is no limit: no canvas height exceeds this value, so FitToScreen
        // shows it in full.
        return std::numeric_limits<int>::max();
    }
    // The frame is known once the window is shown; before, the desktop adds it.
    const int frame = isVisible() ? frameGeometry().height() - height() : 0;
    // The available height leaves out task bars and the like. With 1040 available and a frame of
    // 30, the client area may take 1010.
    return shownOn->availableGeometry().height() - frame;
}

}  // namespace window
