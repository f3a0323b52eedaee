/*
 * Pins the contract of the button's properties: what the host is told when one is set, how
 * properties influence each other, and which values a new instance starts with. Setters are called
 * directly, through Qt's property system and through the QWidget base, and the results are read
 * back from getters, the cursor and the PropertyChanged signal. Several rules depend on whether
 * the button is in design time, a mode that stays in force once switched on, so the order of calls
 * inside a case matters.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <functional>

#include "button_fixture.h"

namespace {

using ButtonProperties = ButtonFixture;

// One row of the notification table. The property name serves to label a failure; the set
// operation runs on a button made for that row.
struct NotifyCase {
    const char* property;
    std::function<void(Button&)> set;
    // The name the host is told, or empty when the property is not persisted.
    QString notified;
};

TEST_F(ButtonProperties, EverySetOperationNotifiesByItsKey) {
    const QImage picture(4, 4, QImage::Format_RGB32);
    const NotifyCase cases[] = {
        {"BackColor", [](Button& b) { b.setBackColor(1); }, "BCOL"},
        {"BackOver", [](Button& b) { b.setBackOver(1); }, "BCOLO"},
        {"ForeColor", [](Button& b) { b.setForeColor(1); }, "FCOL"},
        {"ForeOver", [](Button& b) { b.setForeOver(1); }, "FCOLO"},
        {"MaskColor", [](Button& b) { b.setMaskColor(1); }, "MCOL"},
        {"ButtonType", [](Button& b) { b.setButtonType(3); }, "BTYPE"},
        {"Caption", [](Button& b) { b.setCaption("x"); }, "TX"},
        {"Enabled", [](Button& b) { b.setEnabled(false); }, "ENAB"},
        {"Font", [](Button& b) { b.setFont(platform::ControlFont("Arial", 10)); }, "FONT"},
        {"ColorScheme", [](Button& b) { b.setColorScheme(3); }, "COLTYPE"},
        {"ShowFocusRect", [](Button& b) { b.setShowFocusRect(false); }, "FOCUSR"},
        {"MousePointer", [](Button& b) { b.setMousePointer(2); }, "MPTR"},
        {"MouseIcon", [](Button& b) { b.setMouseIcon(QPixmap(8, 8)); }, "MICON"},
        {"HandPointer", [](Button& b) { b.setHandPointer(true); }, "HAND"},
        {"SoftBevel", [](Button& b) { b.setSoftBevel(true); }, "SOFT"},
        {"PictureNormal",
         [&](Button& b) { b.setPictureNormal(ButtonPicture::FromBitmap(picture)); }, "PICN"},
        {"PictureOver", [&](Button& b) { b.setPictureOver(ButtonPicture::FromBitmap(picture)); },
         "PICO"},
        {"PicturePosition", [](Button& b) { b.setPicturePosition(2); }, "PICPOS"},
        {"UseMaskColor", [](Button& b) { b.setUseMaskColor(false); }, "UMCOL"},
        {"UseGreyscale", [](Button& b) { b.setUseGreyscale(true); }, "NGREY"},
        {"SpecialEffect", [](Button& b) { b.setSpecialEffect(1); }, "FX"},
        {"CheckBoxBehaviour", [](Button& b) { b.setCheckBoxBehaviour(true); }, "CHECK"},
        {"Value", [](Button& b) { b.setValue(true); }, "VALUE"},
        {"FontBold", [](Button& b) { b.setFontBold(false); }, ""},
        {"FontItalic", [](Button& b) { b.setFontItalic(true); }, ""},
        {"FontUnderline", [](Button& b) { b.setFontUnderline(true); }, ""},
        {"FontSize", [](Button& b) { b.setFontSize(12); }, ""},
        {"FontName", [](Button& b) { b.setFontName("Arial"); }, ""},
        {"Refresh", [](Button& b) { b.Refresh(); }, ""},
        {"DisableRefresh", [](Button& b) { b.DisableRefresh(); }, ""},
    };
    // A new button per row keeps one setter's effects out of the next row. The connection is made
    // after construction, so signals sent while the button is built are not counted.
    for (const NotifyCase& c : cases) {
        Button button(window_.get());
        QStringList names;
        QObject::connect(&button, &Button::PropertyChanged,
                         [&names](const QString& name) { names.append(name); });
        c.set(button);
        // Comparing whole lists catches a second or stray signal as well as a missing one.
        // HandPointer, for instance, also changes MousePointer, yet the host must hear just HAND.
        // Rows with an empty key expect complete silence.
        const QStringList expected = c.notified.isEmpty() ? QStringList() : QStringList{c.notified};
        EXPECT_EQ(names, expected) << c.property;
    }
}

// The host reaches the properties by name too, and a set that way acts as the
// set operation does.
TEST_F(ButtonProperties, ReachableByName) {
    // QObject::setProperty returns true only for a property declared on the class; an unknown name
    // would become a dynamic property and return false. The assertion therefore catches a misspelt
    // or undeclared name, and the getter then shows that the real setter ran.
    ASSERT_TRUE(button_->setProperty("ButtonType", Button::TypeHighlight));
    EXPECT_EQ(button_->ButtonType(), Button::TypeHighlight);
    // The focus rectangle belongs to the highlight type, so reading it shows that setting the type
    // by name also redid the layout.
    EXPECT_EQ(button_->FocusRect(), (platform::Rect{3, 3, 87, 22}));
    ASSERT_TRUE(button_->setProperty("Caption", QStringLiteral("Go")));
    EXPECT_EQ(button_->property("Caption").toString(), QStringLiteral("Go"));
    ASSERT_TRUE(button_->setProperty("BackColor", 0x123456u));
    EXPECT_EQ(button_->property("BackColor").toUInt(), 0x123456u);
    ASSERT_TRUE(button_->setProperty("Enabled", false));
    EXPECT_FALSE(button_->isEnabled());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const ButtonPicture picture = ButtonPicture::FromBitmap(image);
    // ButtonPicture is not a built-in QVariant type, so it has to be wrapped explicitly; reading
    // it back relies on its equality operator.
    ASSERT_TRUE(button_->setProperty("PictureNormal", QVariant::fromValue(picture)));
    EXPECT_EQ(button_->PictureNormal(), picture);
}

TEST_F(ButtonProperties, DesignTimeRules) {
    // While the form runs, BackColor and ForeColor leave their hover twins alone.
    button_->setBackOver(0x111111);
    button_->setForeOver(0x222222);
    button_->setBackColor(0x333333);
    button_->setForeColor(0x444444);
    EXPECT_EQ(button_->BackOver(), 0x111111u);
    EXPECT_EQ(button_->ForeOver(), 0x222222u);
    // Bold is switched off so that the next line can show that choosing the etched type at run
    // time leaves the font alone. The same non-bold font is carried into the design-time half.
    button_->setFontBold(false);
    button_->setButtonType(Button::TypeEtched);
    EXPECT_FALSE(button_->FontBold());

    // From here on BackColor and ForeColor overwrite their hover twins, so the values set above
    // are lost.
    button_->setDesignTime(true);
    button_->setBackColor(0x555555);
    button_->setForeColor(0x666666);
    EXPECT_EQ(button_->BackOver(), 0x555555u);
    EXPECT_EQ(button_->ForeOver(), 0x666666u);
    // Moves the type away from etched first, so that the last set is a real change. Choosing
    // etched at design time turns bold on, while choosing standard does not.
    button_->setButtonType(Button::TypeStandard);
    EXPECT_FALSE(button_->FontBold());
    button_->setButtonType(Button::TypeEtched);
    EXPECT_TRUE(button_->FontBold());
}

TEST_F(ButtonProperties, FontSizeReadsWholePointsHalvesToEven) {
    // The two ties show the rule: 8.5 goes down to 8 and 9.5 goes up to 10, both to the even
    // neighbour. 8.25 and 10.75 are no ties and round to the nearest.
    const std::pair<double, int> cases[] = {{8.25, 8}, {8.5, 8}, {9.5, 10}, {10.75, 11}};
    for (const auto& [points, expected] : cases) {
        button_->setFont(platform::ControlFont("MS Sans Serif", points));
        EXPECT_EQ(button_->FontSize(), expected) << points;
    }
    button_->setFontSize(12);
    EXPECT_EQ(button_->Font().pointSize(), 12);
    // Changing the family must keep the point size set just before.
    button_->setFontName("DejaVu Sans");
    EXPECT_EQ(button_->FontName(), "DejaVu Sans");
    EXPECT_EQ(button_->Font().pointSize(), 12);
}

// The version text does not depend on the button's state, whether it is disabled or its type is
// set to 99.
TEST_F(ButtonProperties, VersionIsFixed) {
    EXPECT_EQ(button_->Version(), "2.0.6 B");
    button_->setEnabled(false);
    button_->setButtonType(99);
    EXPECT_EQ(button_->Version(), "2.0.6 B");
}

TEST_F(ButtonProperties, EnabledFollowsTheWindowAndTheWindowFollowsEnabled) {
    button_->setEnabled(false);
    EXPECT_FALSE(button_->Enabled());
    EXPECT_FALSE(button_->isEnabled());

    // The host enabling the window directly runs the property's set operation.
    QSignalSpy changed(button_, &Button::PropertyChanged);
    // QWidget::setEnabled is not virtual, so the call through the base pointer bypasses the
    // button's own setter. The property has to follow all the same and notify exactly once,
    // without the two setters triggering each other again.
    static_cast<QWidget*>(button_)->setEnabled(true);
    EXPECT_TRUE(button_->Enabled());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "ENAB");

    // A disabled parent disables the window but not the control's own setting.
    window_->setEnabled(false);
    EXPECT_FALSE(button_->isEnabled());
    EXPECT_TRUE(button_->Enabled());
}

TEST_F(ButtonProperties, PointerShapes) {
    // A refused value returns false and leaves the earlier pointer, here 0, in place.
    EXPECT_FALSE(button_->setMousePointer(40000));
    EXPECT_FALSE(button_->setMousePointer(-40000));
    EXPECT_EQ(button_->MousePointer(), 0);
    ASSERT_TRUE(button_->setMousePointer(3));
    EXPECT_EQ(button_->cursor().shape(), Qt::IBeamCursor);

    button_->setHandPointer(true);
    EXPECT_EQ(button_->MousePointer(), Button::kPointerCustom);
    EXPECT_EQ(button_->cursor().shape(), Qt::PointingHandCursor);
    // Switching the hand off goes to the arrow and does not bring back the I-beam chosen before
    // it. It also leaves no mouse icon behind.
    button_->setHandPointer(false);
    EXPECT_EQ(button_->MousePointer(), Button::kPointerArrow);
    EXPECT_EQ(button_->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(button_->MouseIcon().isNull());
}

// Works on a button without a parent or fixture, so the values come from construction and
// InitProperties alone. The hover colours start equal to their normal twins, so hovering changes
// no colour until the host sets one.
TEST(ButtonInitialProperties, NewInstanceTakesTheHostsNameFontAndSystemColours) {
    Button button;
    const QFont formFont = platform::ControlFont("DejaVu Sans", 10);
    button.InitProperties("Button1", formFont);
    EXPECT_EQ(button.Caption(), "Button1");
    EXPECT_EQ(button.Font(), formFont);
    EXPECT_TRUE(button.Enabled());
    EXPECT_TRUE(button.ShowFocusRect());
    EXPECT_TRUE(button.UseMaskColor());
    EXPECT_EQ(button.ButtonType(), Button::TypeStandard);
    EXPECT_EQ(button.ColorScheme(), 1);
    EXPECT_EQ(button.BackColor(), 0xC8D0D4u);
    EXPECT_EQ(button.BackOver(), 0xC8D0D4u);
    EXPECT_EQ(button.ForeColor(), 0u);
    EXPECT_EQ(button.ForeOver(), 0u);
    EXPECT_EQ(button.MaskColor(), 0xC0C0C0u);
    EXPECT_FALSE(button.SoftBevel());
    EXPECT_FALSE(button.CheckBoxBehaviour());
    EXPECT_EQ(button.PicturePosition(), 0);
    EXPECT_EQ(button.SpecialEffect(), 0);
}

}  // namespace
