#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QWidget>
#include <functional>

#include "controls/button/button.h"
#include "controls/progressbar/xp_progressbar.h"
#include "presets/controls.h"
#include "window/form_widgets.h"
#include "window/layout_font.h"
#include "window/twips.h"
#include "window/web_links.h"

// The controls of the main window, where they stand and how they look.
namespace window {

namespace layout {

// Client area; the custom format mode widens it to show Frame1 and Frame2.
inline constexpr int kClientWidth = 4395;
inline constexpr int kClientHeight = 5790;
inline constexpr int kWideClientWidth = 7695;
// A queue of several files makes it taller, to show the queue panel.
inline constexpr int kQueueClientHeight = 8190;

// Positions relative to the container: the window, or the panel named.
inline constexpr TwipRect kImage1{0, -120, 9345, 9000};
inline constexpr TwipRect kImage2{0, 0, 480, 480};
inline constexpr TwipRect kLabel17{480, 240, 3495, 255};
inline constexpr TwipRect kLabel21{120, 600, 495, 255};
inline constexpr TwipRect kLabel23{600, 600, 735, 255};
inline constexpr TwipRect kLabel20{1440, 600, 1575, 255};
inline constexpr TwipRect kLabel19{3120, 600, 1095, 255};
inline constexpr TwipRect kFrame3{120, 840, 4215, 1095};
inline constexpr TwipRect kLabel13{120, 120, 3375, 255};   // Frame3
inline constexpr TwipRect kLabel11{240, 360, 1215, 255};   // Frame3
inline constexpr TwipRect kCommand2{3600, 600, 495, 255};  // Frame3
inline constexpr TwipRect kText1{360, 1440, 3255, 285};
inline constexpr TwipRect kFrame4{120, 2160, 4215, 1095};
inline constexpr TwipRect kLabel14{120, 0, 4095, 255};    // Frame4
inline constexpr TwipRect kLabel10{240, 240, 1335, 255};  // Frame4
inline constexpr TwipRect kButton1{3600, 600, 495, 255};  // Frame4
inline constexpr TwipRect kText2{360, 2760, 3255, 285};
inline constexpr TwipRect kFrame5{120, 3360, 4215, 1695};
inline constexpr TwipRect kLabel15{120, 120, 3255, 255};     // Frame5
inline constexpr TwipRect kLabel9{360, 480, 3255, 255};      // Frame5
inline constexpr TwipRect kCombo1{240, 720, 3735, 330};      // Frame5
inline constexpr TwipRect kCommand4{120, 1200, 1095, 375};   // Frame5
inline constexpr TwipRect kCommand3{1320, 1200, 1335, 375};  // Frame5
inline constexpr TwipRect kCommand1{2760, 1200, 1335, 375};  // Frame5
inline constexpr TwipRect kFrame1{4440, 840, 3135, 2415};
inline constexpr TwipRect kFrame2{4440, 3240, 3135, 1815};
inline constexpr TwipRect kPb1{120, 5280, 4215, 375};
inline constexpr TwipRect kLabel22{720, 5280, 3855, 255};
inline constexpr TwipRect kLeftEdgeLine{0, 0, 15, 9000};
inline constexpr TwipRect kAcrossLine{0, 5160, 9345, 15};
inline constexpr TwipRect kQueuePanel{120, 5790, 4215, 2280};
inline constexpr TwipRect kQueueHeading{120, 90, 1500, 255};     // QueuePanel
inline constexpr TwipRect kQueueRunsLabel{1800, 60, 1380, 285};  // QueuePanel
inline constexpr TwipRect kQueueRunsField{3240, 60, 855, 285};   // QueuePanel
inline constexpr TwipRect kQueueRows{60, 420, 4095, 1380};       // QueuePanel
inline constexpr TwipRect kQueueRemove{2280, 1860, 855, 330};    // QueuePanel
inline constexpr TwipRect kQueueClear{3240, 1860, 855, 330};     // QueuePanel

// Inside Frame1 and Frame2: the heading, then one row every 360 twips.
inline constexpr TwipRect kCustomHeading{120, 120, 1500, 255};
inline constexpr int kRowLabelLeft = 240;
inline constexpr int kRowLabelWidth = 960;
inline constexpr int kListLeft = 1200;
inline constexpr int kListWidth = 1695;
inline constexpr int kRowHeight = 330;
inline constexpr int kFirstRowTop = 360;
inline constexpr int kRowPitch = 360;
inline constexpr TwipRect kCheck1{360, 2160, 1440, 255};   // Frame1
inline constexpr TwipRect kCheck2{1800, 2160, 1275, 255};  // Frame1
inline constexpr TwipRect kOption1{1200, 1440, 900, 330};  // Frame2
inline constexpr TwipRect kOption2{2160, 1440, 900, 330};  // Frame2

inline constexpr std::uint32_t kHeadingColor = 0x00C00000;
inline constexpr std::uint32_t kPanelLineColor = 0x00FFC0C0;
inline constexpr std::uint32_t kWindowLineColor = 0x00FF8080;
inline constexpr std::uint32_t kProgressColor = 11034163;
inline constexpr std::uint32_t kButtonBackColor = 15591915;
inline constexpr std::uint32_t kButtonMaskColor = 12632256;

}  // namespace layout

struct Form1Controls {
    QLabel* Image1;
    QLabel* Image2;
    CaptionLabel* Label17;
    LinkLabel* Label19;
    LinkLabel* Label20;
    LinkLabel* Label21;
    LinkLabel* Label22;
    LinkLabel* Label23;

    Panel* Frame3;
    CaptionLabel* Label13;
    CaptionLabel* Label11;
    Button* Command2;
    QLineEdit* Text1;

    Panel* Frame4;
    CaptionLabel* Label14;
    CaptionLabel* Label10;
    Button* Button1;
    QLineEdit* Text2;

    Panel* Frame5;
    CaptionLabel* Label15;
    // A link to the result once a conversion has ended.
    LinkLabel* Label9;
    QComboBox* Combo1;
    Button* Command3;
    // "Pause", and "Resume" while paused, shown with "Cancel".
    Button* Command4;
    Button* Command1;

    // The custom panels; the controls they hold are built when first needed.
    Panel* Frame1;
    Panel* Frame2;

    XP_ProgressBar* pb1;

    // The window the controls below are found in.
    QWidget* Form;
    // Builds the custom panels' controls unless they are built; the window
    // sets it, for the lookups below.
    std::function<void()> BuildCustomControls;

    // The lists and custom option controls by their names, building the
    // custom panels when one of theirs is asked for; none for a control of
    // another kind.
    QWidget* Control(presets::Control control) const;
    QComboBox* List(presets::Control control) const;
    QCheckBox* CheckBox(presets::Control control) const;
    QRadioButton* OptionButton(presets::Control control) const;
    LinkLabel* Link(WebLink link) const;

  private:
    template <class Widget>
    Widget* Find(presets::Control control) const;
};

// Creates every control of the window on form, as designed: the custom
// panels (empty) and "Cancel" and the progress bar hidden. Captions of the
// links come from the web site's base address.
Form1Controls BuildForm1Controls(QWidget& form, const QString& webSiteBase);

// Fills the custom panels Frame1 and Frame2 with their headings, lists,
// check boxes and option buttons, as designed; the lists are left empty.
void BuildCustomPanelControls(const Form1Controls& controls);

// A button with the settings the window's buttons are stored with, not yet
// placed: for the window's own boxes.
Button* MakeDesignButton(QWidget* parent, const QString& caption, const QString& name);
// The same, placed at rect in parent.
Button* MakeButton(QWidget* parent, const TwipRect& rect, const QString& caption,
                   const QString& name);

}  // namespace window
