/*
 * Builds the main window's controls at the twip rectangles of the layout namespace and hands back
 * their pointers in one Form1Controls. The small Make functions create, place and style a single
 * control; the Build functions group them by area, and BuildForm1Controls runs those in an order
 * that also decides which control lies above which. The two custom panels start hidden and empty,
 * and a lookup of one of their controls first calls the BuildCustomControls callback. Those
 * controls have no field of their own, so they are reached through the object name given at
 * creation. Qt parents own the widgets; the struct only points at them.
 */
#include "window/form1_layout.h"

#include <QPixmap>

#include "platform/property_store.h"
#include "platform/raster_surface.h"
#include "window/option_controls.h"
#include "window/picture_resources.h"
#include "window/pictures.h"
#include "window/plain_tooltip.h"
#include "window/tool_tips.h"

namespace window {
namespace {

using namespace layout;

const QString kArial = QStringLiteral("Arial");
const QString kMsSansSerif = QStringLiteral("MS Sans Serif");
constexpr double kSmallPoints = 8.25;
constexpr double kTitlePoints = 9.75;

// The owner-drawn controls measure their fonts in points on a surface of
// their own; the family comes from the same table as the labels' fonts.
QFont ControlsFont(bool bold) {
    QFont font = platform::ControlFont(kMsSansSerif, kSmallPoints);
    font.setBold(bold);
    return font;
}

// Returns the pointer it was given, with its own type, so that creating, placing and storing fit
// in one expression. The rectangle counts from the parent's corner, not the window's.
template <class Control>
Control* Place(Control* control, const TwipRect& rect) {
    control->setGeometry(ToPixels(rect));
    return control;
}

// Sets neither font nor colour: Qt passes the parent's font down to children that set none, so a
// plain caption follows its panel.
CaptionLabel* MakeLabel(QWidget* parent, const TwipRect& rect, const QString& text,
                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = Place(new CaptionLabel(parent, alignment), rect);
    label->setText(text);
    return label;
}

CaptionLabel* MakeHeading(QWidget* parent, const TwipRect& rect, const QString& text) {
    CaptionLabel* label = MakeLabel(parent, rect, text);
    label->setFont(LayoutFont(kArial, kSmallPoints, true));
    label->setColor(kHeadingColor);
    return label;
}

LinkLabel* MakeLink(QWidget* parent, const TwipRect& rect, const QString& text) {
    auto* link = Place(new LinkLabel(parent), rect);
    link->setText(text);
    link->setFont(LayoutFont(kArial, kSmallPoints, true, true));
    link->setColor(kHeadingColor);
    return link;
}

// The bold font is set on the panel for the captions inside it; headings set their own.
Panel* MakeStepPanel(QWidget* parent, const TwipRect& rect) {
    auto* panel = Place(new Panel(parent, kPanelLineColor, Panel::AllSides), rect);
    panel->setFont(LayoutFont(kArial, kSmallPoints, true));
    return panel;
}

}  // namespace

// The settings the window's buttons are stored with, read as a host reads
// a placed control.
Button* MakeDesignButton(QWidget* parent, const QString& caption, const QString& name) {
    // The store is local and ends with this function, so the button has to take its settings
    // during ReadProperties.
    platform::MemoryPropertyStore stored;
    stored.WriteProperty(QStringLiteral("BTYPE"), Button::TypeEtched);
    stored.WriteProperty(QStringLiteral("TX"), caption);
    stored.WriteProperty(QStringLiteral("ENAB"), true);
    stored.WriteProperty(QStringLiteral("FONT"), ControlsFont(true));
    stored.WriteProperty(QStringLiteral("COLTYPE"), 1);
    stored.WriteProperty(QStringLiteral("FOCUSR"), true);
    stored.WriteProperty(QStringLiteral("BCOL"), kButtonBackColor);
    stored.WriteProperty(QStringLiteral("BCOLO"), kButtonBackColor);
    stored.WriteProperty(QStringLiteral("FCOL"), 0u);
    stored.WriteProperty(QStringLiteral("FCOLO"), 0u);
    stored.WriteProperty(QStringLiteral("MCOL"), kButtonMaskColor);
    stored.WriteProperty(QStringLiteral("MPTR"), 1);
    stored.WriteProperty(QStringLiteral("UMCOL"), true);
    stored.WriteProperty(QStringLiteral("SOFT"), false);
    stored.WriteProperty(QStringLiteral("PICPOS"), 0);
    stored.WriteProperty(QStringLiteral("NGREY"), false);
    stored.WriteProperty(QStringLiteral("FX"), 0);
    stored.WriteProperty(QStringLiteral("HAND"), false);
    stored.WriteProperty(QStringLiteral("CHECK"), false);
    stored.WriteProperty(QStringLiteral("VALUE"), false);
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->ReadProperties(stored);
    // Not among the stored settings, so it is set directly. The access key is the letter after "&"
    // in captions such as "&Convert".
    button->setAccessKeysOnAlt(true);
    return button;
}

Button* MakeButton(QWidget* parent, const TwipRect& rect, const QString& caption,
                   const QString& name) {
    return Place(MakeDesignButton(parent, caption, name), rect);
}

namespace {

XP_ProgressBar* MakeProgressBar(QWidget* parent) {
    platform::MemoryPropertyStore stored;
    stored.WriteProperty(QStringLiteral("Color"), kProgressColor);
    stored.WriteProperty(QStringLiteral("Font"), ControlsFont(false));
    auto* bar = new XP_ProgressBar(parent);
    bar->setObjectName(QStringLiteral("pb1"));
    bar->ReadProperties(stored);
    // Hidden explicitly, because Qt would otherwise show the bar together with the window.
    // Queue_ProgressChanged shows it and Queue_Finished hides it again.
    bar->hide();
    return Place(bar, kPb1);
}

// Text set by the program changes the tooltip as well as typed text, since textChanged reports
// both. The box is also the connection's context object, so the captured pointer is not used after
// the box is gone. Once the text is cleared, the tooltip is looked up again by object name, which
// is why the name matters here.
QLineEdit* MakeTextBox(QWidget* parent, const TwipRect& rect, const QString& name) {
    auto* text = Place(new QLineEdit(parent), rect);
    text->setObjectName(name);
    text->setFont(LayoutFont(kMsSansSerif, kSmallPoints));
    text->setAlignment(Qt::AlignCenter);
    // A path longer than the box scrolls inside it; the tooltip shows it whole.
    QObject::connect(text, &QLineEdit::textChanged, text, [text](const QString& path) {
        text->setToolTip(path.isEmpty() ? ToolTipFor(text->objectName()) : PlainToolTip(path));
    });
    return text;
}

// The list comes back empty. Its entry in the presets table decides whether text can be typed into
// it.
QComboBox* MakeList(QWidget* parent, const TwipRect& rect, presets::Control control) {
    auto* list = Place(new QComboBox(parent), rect);
    list->setObjectName(presets::ControlName(control));
    const bool editable = presets::Info(control).Kind == presets::ControlKind::EditableList;
    list->setEditable(editable);
    if (editable) {
        // The typed text is taken as it stands: no completion, nothing added.
        list->setInsertPolicy(QComboBox::NoInsert);
        // Has to follow setEditable(true), which gives the box a line edit with a completer of its
        // own.
        list->setCompleter(nullptr);
    }
    return list;
}

// Rows count from 0. Row 3 starts at 360 + 3 * 360 = 1440 twips, and a height of 330 leaves a gap
// of 30 before the next row.
TwipRect RowLabel(int row) {
    return {kRowLabelLeft, kFirstRowTop + row * kRowPitch, kRowLabelWidth, kRowHeight};
}

// Same top as RowLabel for the same row; the list starts at 1200, where the label ends (240 +
// 960).
TwipRect RowList(int row) {
    return {kListLeft, kFirstRowTop + row * kRowPitch, kListWidth, kRowHeight};
}

// The list's pointer is not kept: later lookups go by the name MakeList gives it.
void MakeCustomRow(QWidget* panel, int row, const QString& caption, presets::Control control) {
    MakeLabel(panel, RowLabel(row), caption, Qt::AlignLeft | Qt::AlignVCenter);
    MakeList(panel, RowList(row), control);
}

// Choice needs a constructor taking text and parent, as QCheckBox and QRadioButton have.
template <class Choice>
Choice* MakeChoice(QWidget* parent, const TwipRect& rect, const QString& caption,
                   presets::Control control) {
    auto* choice = Place(new Choice(caption, parent), rect);
    choice->setObjectName(presets::ControlName(control));
    return choice;
}

Panel* MakeCustomPanel(QWidget* parent, const TwipRect& rect, int sides) {
    auto* panel = Place(new Panel(parent, kPanelLineColor, sides), rect);
    panel->setFont(LayoutFont(kArial, kSmallPoints));
    panel->hide();
    return panel;
}

// Runs first because Qt stacks later siblings above earlier ones; created afterwards, the picture
// would cover the controls. At 9345 by 9000 twips it also fills the window when widened to 7695 or
// made 8190 tall.
void BuildBackground(QWidget& form, Form1Controls& c) {
    c.Image1 = Place(new QLabel(&form), kImage1);
    c.Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.Image1->setPixmap(QPixmap(ResourcePath(kBackgroundFile)));
    Place(new LineControl(&form, kWindowLineColor), kLeftEdgeLine);
    Place(new LineControl(&form, kWindowLineColor), kAcrossLine);
    c.Image2 = Place(new QLabel(&form), kImage2);
    // The icon file is chosen by size in pixels: 480 twips are a third of an inch, so 32 pixels at
    // 96 to the inch.
    c.Image2->setPixmap(QPixmap(ResourcePath(IconFile(TwipsToPixels(kImage2.Width)))));
    c.Label17 =
        MakeLabel(&form, kLabel17, QStringLiteral("Quorvane 1.2"), Qt::AlignRight | Qt::AlignTop);
    c.Label17->setFont(LayoutFont(kArial, kTitlePoints, true));
    c.Label17->setColor(kHeadingColor);
}

void BuildLinks(QWidget& form, const QString& base, Form1Controls& c) {
    c.Label21 = MakeLink(&form, kLabel21, LinkCaption(base, WebLink::Label21));
    c.Label23 = MakeLink(&form, kLabel23, LinkCaption(base, WebLink::Label23));
    c.Label20 = MakeLink(&form, kLabel20, LinkCaption(base, WebLink::Label20));
    c.Label19 = MakeLink(&form, kLabel19, LinkCaption(base, WebLink::Label19));
}

void BuildStep1(QWidget& form, Form1Controls& c) {
    c.Frame3 = MakeStepPanel(&form, kFrame3);
    c.Label13 = MakeHeading(c.Frame3, kLabel13, QStringLiteral("Step 1 : Select input video/mp3"));
    c.Label11 = MakeLabel(c.Frame3, kLabel11, QStringLiteral("Input Video"));
    c.Command2 =
        MakeButton(c.Frame3, kCommand2, QStringLiteral("....."), QStringLiteral("Command2"));
    // A child of the window, not of Frame3, so its top of 1440 is the panel's 840 plus 600, level
    // with Command2. It must be created after Frame3 to lie above it.
    c.Text1 = MakeTextBox(&form, kText1, QStringLiteral("Text1"));
    // The box only displays: ShowListLength may put a file count here, while the path itself is
    // kept in inputFileName_.
    c.Text1->setReadOnly(true);
}

void BuildStep2(QWidget& form, Form1Controls& c) {
    c.Frame4 = MakeStepPanel(&form, kFrame4);
    c.Label14 = MakeHeading(c.Frame4, kLabel14,
                            QStringLiteral("Step 2: Select the location to save converted file"));
    c.Label10 = MakeLabel(c.Frame4, kLabel10, QStringLiteral("Output Directory"));
    c.Button1 = MakeButton(c.Frame4, kButton1, QStringLiteral("....."), QStringLiteral("Button1"));
    // Stays editable, and RequestFor takes its text as the output directory. Like Text1 it belongs
    // to the window and must come after its panel.
    c.Text2 = MakeTextBox(&form, kText2, QStringLiteral("Text2"));
}

void BuildStep3(QWidget& form, Form1Controls& c) {
    c.Frame5 = MakeStepPanel(&form, kFrame5);
    c.Label15 =
        MakeHeading(c.Frame5, kLabel15, QStringLiteral("Step3 : Select the conversion format"));
    // Created without text, as there is no result to link to yet.
    c.Label9 = Place(new LinkLabel(c.Frame5, Qt::AlignHCenter | Qt::AlignTop), kLabel9);
    c.Label9->setFont(LayoutFont(kArial, kSmallPoints, true));
    c.Combo1 = MakeList(c.Frame5, kCombo1, presets::Control::Combo1);
    c.Command3 =
        MakeButton(c.Frame5, kCommand3, QStringLiteral("C&ancel"), QStringLiteral("Command3"));
    c.Command3->hide();
    c.Command4 =
        MakeButton(c.Frame5, kCommand4, QStringLiteral("&Pause"), QStringLiteral("Command4"));
    c.Command4->hide();
    c.Command1 =
        MakeButton(c.Frame5, kCommand1, QStringLiteral("&Convert"), QStringLiteral("Command1"));
}

// The outline runs around both panels together; what they hold comes later.
void BuildCustomPanels(QWidget& form, Form1Controls& c) {
    // Frame1 has no bottom line and Frame2 no top line, so nothing is drawn across the join. Both
    // start at 4440, beyond the normal client width of 4395, and come into view only when the
    // window is widened.
    c.Frame1 = MakeCustomPanel(&form, kFrame1, Panel::Top | Panel::Left | Panel::Right);
    c.Frame2 = MakeCustomPanel(&form, kFrame2, Panel::Left | Panel::Right | Panel::Bottom);
}

void BuildFooter(QWidget& form, const QString& base, Form1Controls& c) {
    c.Label22 = MakeLink(&form, kLabel22, LinkCaption(base, WebLink::Label22));
    // Created last, so that while it shows it covers the link beneath it.
    c.pb1 = MakeProgressBar(&form);
}

}  // namespace

QWidget* Form1Controls::Control(presets::Control control) const {
    return Find<QWidget>(control);
}

QComboBox* Form1Controls::List(presets::Control control) const {
    return Find<QComboBox>(control);
}

QCheckBox* Form1Controls::CheckBox(presets::Control control) const {
    return Find<QCheckBox>(control);
}

QRadioButton* Form1Controls::OptionButton(presets::Control control) const {
    return Find<QRadioButton>(control);
}

// Although const, a lookup may create widgets through the callback. The callback is tested first
// because calling an empty std::function throws; until the window sets it, the search simply runs
// over what exists. It is called on each lookup of a custom control, so it must do nothing once
// the panels are filled.
template <class Widget>
Widget* Form1Controls::Find(presets::Control control) const {
    if (presets::IsCustomControl(presets::Info(control)) && BuildCustomControls) {
        BuildCustomControls();
    }
    return FindControl<Widget>(*Form, control);
}

LinkLabel* Form1Controls::Link(WebLink link) const {
    switch (link) {
        case WebLink::Label19:
            return Label19;
        case WebLink::Label20:
            return Label20;
        case WebLink::Label21:
            return Label21;
        case WebLink::Label22:
            return Label22;
        case WebLink::Label23:
            return Label23;
    }
    // Reached only for a value outside the cases above.
    return nullptr;
}

// Call it once: it does not check for earlier controls, and a second call would add a second set
// under the same names. The panels should still be hidden, since Qt does not show children added
// to a visible parent by itself. It uses no lookup, so the callback can run it without calling
// itself again.
void BuildCustomPanelControls(const Form1Controls& controls) {
    using presets::Control;
    Panel* video = controls.Frame1;
    MakeHeading(video, kCustomHeading, QStringLiteral("Video"));
    MakeCustomRow(video, 0, QStringLiteral("Codec"), Control::Combo2);
    MakeCustomRow(video, 1, QStringLiteral("Bitrate"), Control::Combo3);
    MakeCustomRow(video, 2, QStringLiteral("Framerate"), Control::Combo7);
    MakeCustomRow(video, 3, QStringLiteral("Size"), Control::Combo8);
    MakeCustomRow(video, 4, QStringLiteral("Extension"), Control::Combo9);
    MakeChoice<QCheckBox>(video, kCheck1, QStringLiteral("SameQuality"), Control::Check1);
    MakeChoice<QCheckBox>(video, kCheck2, QStringLiteral("DeInterlace"), Control::Check2);

    Panel* audio = controls.Frame2;
    MakeHeading(audio, kCustomHeading, QStringLiteral("Audio"));
    MakeCustomRow(audio, 0, QStringLiteral("Codec"), Control::Combo4);
    MakeCustomRow(audio, 1, QStringLiteral("Bitrate"), Control::Combo5);
    MakeCustomRow(audio, 2, QStringLiteral("Samples"), Control::Combo6);
    // Row 3 holds two buttons instead of a list; their top of 1440 matches this label's.
    MakeLabel(audio, RowLabel(3), QStringLiteral("Channels"), Qt::AlignLeft | Qt::AlignVCenter);
    MakeChoice<QRadioButton>(audio, kOption1, QStringLiteral("Mono"), Control::Option1);
    // Radio buttons with the same parent exclude each other in Qt, so checking Stereo leaves Mono
    // off.
    MakeChoice<QRadioButton>(audio, kOption2, QStringLiteral("Stereo"), Control::Option2)
        ->setChecked(true);
}

Form1Controls BuildForm1Controls(QWidget& form, const QString& webSiteBase) {
    // The braces set the pointers to null and leave the callback empty until the steps below and
    // the window fill them in.
    Form1Controls controls{};
    controls.Form = &form;
    BuildBackground(form, controls);
    BuildLinks(form, webSiteBase, controls);
    BuildStep1(form, controls);
    BuildStep2(form, controls);
    BuildStep3(form, controls);
    BuildCustomPanels(form, controls);
    BuildFooter(form, webSiteBase, controls);
    return controls;
}

}  // namespace window
