// The window as laid out: its size, where the controls stand, and that no
// text is cut off.
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QRadioButton>
#include <utility>

#include "controls/gallery/gallery_fonts.h"
#include "presets/controls.h"
#include "window/form1_layout.h"
#include "window_fixture.h"

namespace {

using window::CaptionLabel;
using window::ToPixels;

QRect InWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

TEST_F(WindowTest, TheClientAreaIsFixedAt293By386) {
    Start();
    EXPECT_EQ(Form().size(), QSize(293, 386));
    EXPECT_EQ(Form().minimumSize(), Form().maximumSize());
}

TEST_F(WindowTest, ControlsStandWhereTheLayoutPutsThem) {
    Start();
    const auto& c = Controls();
    // Inside Frame5, which stands at 120, 3360 twips.
    EXPECT_EQ(InWindow(c.Command1), QRect(8 + 184, 224 + 80, 89, 25));
    EXPECT_EQ(InWindow(c.Command2), QRect(8 + 240, 56 + 40, 33, 17));
    EXPECT_EQ(InWindow(c.Text1), ToPixels(window::layout::kText1));
    EXPECT_EQ(InWindow(c.pb1), QRect(8, 352, 281, 25));
    EXPECT_EQ(InWindow(c.Image1), QRect(0, -8, 623, 600));
}

// The window finds its lists and option controls by name: each row of the
// table must name exactly one widget, of the class its kind needs.
TEST_F(WindowTest, EveryControlOfTheTableIsOneWidgetOfItsKind) {
    using presets::ControlKind;
    Start();
    for (const presets::ControlInfo& info : presets::kControls) {
        SCOPED_TRACE(info.Name);
        // Asking for a custom control builds the panels that hold it.
        ASSERT_NE(Controls().Control(info.Id), nullptr);
        const QList<QWidget*> found = Form().findChildren<QWidget*>(info.Name);
        ASSERT_EQ(found.size(), 1);
        const auto* list = qobject_cast<const QComboBox*>(found.front());
        switch (info.Kind) {
            case ControlKind::PresetList:
                ASSERT_NE(list, nullptr);
                EXPECT_FALSE(list->isEditable());
                break;
            case ControlKind::EditableList:
                ASSERT_NE(list, nullptr);
                EXPECT_TRUE(list->isEditable());
                break;
            case ControlKind::CheckBox:
                EXPECT_NE(qobject_cast<const QCheckBox*>(found.front()), nullptr);
                break;
            case ControlKind::OptionButton:
                EXPECT_NE(qobject_cast<const QRadioButton*>(found.front()), nullptr);
                break;
        }
    }
}

TEST_F(WindowTest, ButtonsCarryTheirStoredSettings) {
    Start();
    for (Button* button : {Controls().Command1, Controls().Command2, Controls().Command3,
                           Controls().Command4, Controls().Button1}) {
        EXPECT_EQ(button->ButtonType(), Button::TypeEtched);
        EXPECT_EQ(button->ColorScheme(), 1);
        EXPECT_TRUE(button->ShowFocusRect());
        EXPECT_EQ(button->BackColor(), 0xEDE9EBu);
        EXPECT_EQ(button->MaskColor(), 0xC0C0C0u);
        EXPECT_TRUE(button->FontBold());
    }
    EXPECT_EQ(Controls().Command1->Caption(), "&Convert");
    EXPECT_EQ(Controls().Command3->Caption(), "C&ancel");
    EXPECT_EQ(Controls().Command4->Caption(), "&Pause");
    EXPECT_EQ(Controls().Button1->Caption(), ".....");
    EXPECT_EQ(Controls().pb1->Color(), 11034163u);
}

// The window's design names two fonts; the buttons, the bar, the labels,
// the text boxes and the gallery's buttons must all end in one installed
// family, whatever fontconfig would pick for a name it does not know.
TEST_F(WindowTest, ButtonsLabelsTextBoxesAndTheGalleryShareOneTypeface) {
    Start();
    const auto& c = Controls();
    const QString buttonFamily = QFontInfo(c.Command1->Font()).family();
    const std::pair<const char*, QFont> others[] = {
        {"Command2", c.Command2->Font()},
        {"pb1", c.pb1->Font()},
        {"Label13", c.Label13->font()},
        {"Label11", c.Label11->font()},
        {"Label17", c.Label17->font()},
        {"Label9", c.Label9->font()},
        {"Label21", c.Label21->font()},
        {"Text1", c.Text1->font()},
        {"Text2", c.Text2->font()},
        {"the window", Form().font()},
        {"gallery button", GalleryButtonFont()},
    };
    for (const auto& [name, font] : others) {
        EXPECT_EQ(QFontInfo(font).family(), buttonFamily) << name;
    }
    EXPECT_TRUE(QFontInfo(c.Command1->Font()).bold()) << "a bold face of the family is installed";
    EXPECT_TRUE(QFontInfo(GalleryButtonFont()).bold());
}

TEST_F(WindowTest, NoLabelTextIsCutOffInEitherWidth) {
    Start();
    for (const bool custom : {false, true}) {
        Controls().Combo1->setCurrentText(custom ? "Custom Format" : "Zune WMV");
        for (const CaptionLabel* label : Form().findChildren<CaptionLabel*>()) {
            EXPECT_FALSE(label->IsElided()) << label->text().toStdString();
            const QRect box = InWindow(label);
            if (label->isVisible()) {
                const int textRight =
                    box.left() + label->fontMetrics().horizontalAdvance(label->text());
                EXPECT_LE(textRight, Form().width()) << label->text().toStdString();
            }
        }
    }
}

TEST_F(WindowTest, ALongStatusIsShortenedAndShownWholeInItsTooltip) {
    Start();
    const QString message(200, u'x');
    Controls().Label9->setText(message);
    EXPECT_EQ(Controls().Label9->text(), message);
    EXPECT_TRUE(Controls().Label9->IsElided());
    EXPECT_EQ(Controls().Label9->toolTip(), message);
    Controls().Label9->setText("Converting");
    EXPECT_TRUE(Controls().Label9->toolTip().isEmpty());
}

}  // namespace
