/*
 * Covers the progress bar's properties: their starting values, the conversion between Value and
 * the stored percentage, what a failed set leaves behind, which setters notify or repaint, and
 * loading and saving. The bar keeps a percentage and not the value, so a value read back depends
 * on rounding and on the Max and Min in force at that time. Failures are reported through
 * BarStatus, or are silent when the set comes through Qt's property system or a property store.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <climits>
#include <optional>

#include "bar_test_support.h"
#include "platform/property_store.h"
#include "platform/system_colors.h"

namespace {

using namespace bar_test;

const std::uint32_t kHighlight = platform::SystemColor(platform::ColorHighlight);

TEST(BarProperties, NewControlHasItsCreationValues) {
    XP_ProgressBar bar;
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Scrolling(), 0);
    EXPECT_EQ(bar.Orientation(), 0);
    EXPECT_FALSE(bar.ShowText());
    EXPECT_TRUE(bar.Image().isNull());
    EXPECT_EQ(bar.Color(), kHighlight);
    EXPECT_EQ(bar.hWnd(), &bar);
}

// A system colour reference is resolved when set, so the getter returns plain RGB and a later
// comparison with the reference itself would fail.
TEST(BarProperties, ColorStoresTheResolvedValue) {
    auto bar = MakeBar();
    bar->setColor(platform::kSystemColorFlag | platform::ColorHighlight);
    EXPECT_EQ(bar->Color(), kHighlight);
    bar->setColor(0xA85E33);
    EXPECT_EQ(bar->Color(), 0xA85E33u);
}

TEST(BarProperties, ValueMapsToPercentWithMinAddedAndHalvesToEven) {
    struct Case {
        int min, max, value;
        int percent, readBack;
    };
    // The percentage is value * 100 / max, rounded, plus min; reading back gives percent * max /
    // 100. With Max 200, 3 becomes 1.5, then 2, and reads as 4. A positive Min also divides on
    // reading, as 60 / 10 = 6 shows, while the row with Min -5 reads 5 without division. The upper
    // end is capped at 100, but -20 passes through.
    const Case cases[] = {
        {0, 100, 37, 37, 37},    {0, 100, 150, 100, 100},  // capped by the repaint
        {0, 200, 1, 0, 0},                                 // 0.5 rounds to 0
        {0, 200, 3, 2, 4},                                 // 1.5 rounds to 2
        {0, 200, 5, 2, 4},                                 // 2.5 rounds to 2
        {10, 100, 50, 60, 6},                              // 60 / 100 x 100 / 10
        {0, 100, -20, -20, -20}, {-5, 100, 10, 5, 5},
    };
    for (const Case& c : cases) {
        auto bar = MakeBar();
        bar->setMax(c.max);
        bar->setMin(c.min);
        EXPECT_EQ(bar->setValue(c.value), BarStatus::Ok);
        EXPECT_EQ(bar->Percent(), c.percent) << c.min << "/" << c.max << "/" << c.value;
        EXPECT_EQ(bar->Value(), c.readBack) << c.min << "/" << c.max << "/" << c.value;
    }
}

TEST(BarProperties, FailedValueKeepsPercentAndPicture) {
    struct Case {
        const char* name;
        int min, max, value;
        BarStatus status;
    };
    // 21474837 * 100 = 2147483700 is just past the largest int, 2147483647, while one less would
    // still fit. In the last row 2000000 * 100 / 1 = 200000000 fits, and adding Min 2000000000 is
    // what overflows.
    const Case cases[] = {
        {"value x 100 overflows", 0, 100, 21474837, BarStatus::Overflow},
        {"negative value x 100 overflows", 0, 100, -21474837, BarStatus::Overflow},
        {"Max 0", 0, 0, 10, BarStatus::DivisionByZero},
        {"rounded percent overflows", 2000000000, 1, 2000000, BarStatus::Overflow},
    };
    for (const Case& c : cases) {
        auto bar = MakeBar();
        bar->setShowText(true);
        bar->setValue(40);
        // The picture is taken before Max and Min change. Those setters do not repaint, so a
        // difference afterwards could come just from the failed setValue.
        const QImage before = bar->WindowSurface().Image();
        bar->setMax(c.max);
        bar->setMin(c.min);
        EXPECT_EQ(bar->setValue(c.value), c.status) << c.name;
        EXPECT_EQ(bar->Percent(), 40) << c.name;
        EXPECT_EQ(bar->WindowSurface().Image(), before) << c.name;
    }
}

TEST(BarProperties, ReadingValueReportsOverflow) {
    auto bar = MakeBar();
    bar->setMax(1);
    bar->setMin(-2000000000);
    // Stores 0 * 100 / 1 - 2000000000 as the percentage, which still fits an int. Raising Max to
    // INT_MAX afterwards makes the reading side overflow, so a value that was accepted can become
    // unreadable. The getter then returns 0 and reports the reason through its optional argument.
    ASSERT_EQ(bar->setValue(0), BarStatus::Ok);
    bar->setMax(INT_MAX);
    BarStatus status = BarStatus::Ok;
    EXPECT_EQ(bar->Value(&status), 0);
    EXPECT_EQ(status, BarStatus::Overflow);
}

TEST(BarProperties, QtPropertiesSurviveFailingValues) {
    auto bar = MakeBar();
    EXPECT_TRUE(bar->setProperty("Value", 30));
    EXPECT_EQ(bar->property("Value").toInt(), 30);
    // The property system has no way to pass on the status, so a failing set shows up only as an
    // unchanged percentage. INT_MAX * 100 overflows here; below, Max 0 causes a division by zero.
    bar->setProperty("Value", INT_MAX);
    EXPECT_EQ(bar->Percent(), 30);
    bar->setProperty("Max", 0);
    bar->setProperty("Value", 5);
    EXPECT_EQ(bar->Percent(), 30);
    EXPECT_TRUE(bar->setProperty("Scrolling", 7));
    EXPECT_EQ(bar->Scrolling(), 7);
}

// Notifying and repainting are independent. Color and Value repaint without a signal, BrushStyle,
// Min and Max signal without a repaint, and Font and hWnd do neither.
TEST(BarProperties, SettersNotifyAndRepaintAsDocumented) {
    struct Case {
        const char* property;
        std::function<void(XP_ProgressBar&)> set;
        bool notifies;
        bool repaints;
    };
    const Case cases[] = {
        {"BrushStyle", [](XP_ProgressBar& b) { b.setBrushStyle(2); }, true, false},
        {"Color", [](XP_ProgressBar& b) { b.setColor(0x00FF00); }, false, true},
        {"Font", [](XP_ProgressBar& b) { b.setFont(platform::ControlFont("Serif", 20)); }, false,
         false},
        {"hWnd", [](XP_ProgressBar& b) { b.sethWnd(&b); }, false, false},
        {"Image", [](XP_ProgressBar& b) { b.setImage(QImage(4, 4, QImage::Format_RGB32)); }, true,
         true},
        {"Min", [](XP_ProgressBar& b) { b.setMin(5); }, true, false},
        {"Max", [](XP_ProgressBar& b) { b.setMax(50); }, true, false},
        {"Orientation", [](XP_ProgressBar& b) { b.setOrientation(1); }, true, true},
        {"Scrolling", [](XP_ProgressBar& b) { b.setScrolling(3); }, true, true},
        {"ShowText", [](XP_ProgressBar& b) { b.setShowText(true); }, true, true},
        {"Value", [](XP_ProgressBar& b) { b.setValue(60); }, false, true},
    };
    constexpr std::uint32_t kMarker = 0x00FF00FF;
    for (const Case& c : cases) {
        auto bar = MakeBar();
        bar->setValue(20);
        // A repaint composes the whole bar afresh, so the marker survives only without one.
        bar->hdc()->SetPixel(140, 12, kMarker);
        // Created after the bar is prepared, so the earlier setValue cannot add to the count.
        QSignalSpy changes(bar.get(), &XP_ProgressBar::PropertyChanged);
        c.set(*bar);
        EXPECT_EQ(bar->hdc()->Pixel(140, 12) != kMarker, c.repaints) << c.property;
        ASSERT_EQ(changes.count(), c.notifies ? 1 : 0) << c.property;
        if (c.notifies) {
            EXPECT_EQ(changes.at(0).at(0).toString(), QString::fromLatin1(c.property));
        }
    }
}

TEST(BarProperties, PersistenceRoundTrip) {
    auto bar = MakeBar();
    QFont font = platform::ControlFont("DejaVu Serif", 11);
    QImage tile(3, 2, QImage::Format_RGB32);
    tile.fill(qRgb(1, 2, 3));
    bar->setFont(font);
    bar->setBrushStyle(5);
    bar->setColor(0x123456);
    bar->setImage(tile);
    bar->setOrientation(1);
    bar->setScrolling(8);
    bar->setShowText(true);
    bar->setValue(70);
    platform::MemoryPropertyStore store;
    bar->WriteProperties(store);

    auto loaded = MakeBar();
    loaded->ReadProperties(store);
    EXPECT_EQ(loaded->Font(), font);
    EXPECT_EQ(loaded->Color(), 0x123456u);
    EXPECT_EQ(loaded->Image(), tile);
    EXPECT_EQ(loaded->Max(), 100);
    EXPECT_EQ(loaded->Min(), 0);
    EXPECT_EQ(loaded->Orientation(), 1);
    EXPECT_EQ(loaded->Scrolling(), 8);
    EXPECT_TRUE(loaded->ShowText());
    EXPECT_EQ(loaded->Value(), 70);
    // The loaded bar's brush style is checked by saving it again and looking into the second
    // store.
    platform::MemoryPropertyStore again;
    loaded->WriteProperties(again);
    // The fallback 0 differs from the expected 5, so a missing key would fail the check.
    EXPECT_EQ(again.ReadProperty("BrushStyle", 0).toInt(), 5);
    EXPECT_EQ(loaded->WindowSurface().Image(), bar->WindowSurface().Image());
}

TEST(BarProperties, DefaultsAreLeftOutOfTheStore) {
    // The main window's bar: a font and its colour, everything else as loaded.
    platform::MemoryPropertyStore empty;
    auto bar = MakeBar();
    bar->ReadProperties(empty);
    EXPECT_EQ(bar->Color(), kHighlight) << "the default names the highlight colour";
    bar->setColor(0xA85E33);
    platform::MemoryPropertyStore store;
    bar->WriteProperties(store);
    // Exact equality shows that the other properties were skipped because they hold their
    // defaults. The keys are listed in lower case, yet the next line finds the entry as Color, so
    // lookup ignores case.
    EXPECT_EQ(store.Keys(), (QStringList{"font", "color"}));
    EXPECT_EQ(store.ReadProperty("Color", 0).toUInt(), 0xA85E33u);

    // Stored colours are RGB, never a system colour reference.
    bar->setColor(platform::kSystemColorFlag | platform::ColorHighlight);
    platform::MemoryPropertyStore resolved;
    bar->WriteProperties(resolved);
    EXPECT_EQ(resolved.ReadProperty("Color", 0).toUInt(), kHighlight);

    // A control that was never loaded still has BrushStyle 0, which is not the stored default.
    platform::MemoryPropertyStore fresh;
    MakeBar()->WriteProperties(fresh);
    EXPECT_TRUE(fresh.Contains("BrushStyle"));
    // The fallback 4 would be returned if the key were missing, so reading 0 shows that the value
    // was really written.
    EXPECT_EQ(fresh.ReadProperty("BrushStyle", 4).toInt(), 0);
    EXPECT_FALSE(fresh.Contains("Value"));
    EXPECT_FALSE(fresh.Contains("Image"));
}

TEST(BarProperties, LoadingKeepsTheCreationFontWhenNoneIsStored) {
    auto bar = MakeBar();
    const QFont creation = bar->Font();
    platform::MemoryPropertyStore store;
    // Max 0 has to take effect before Value 50 is applied. Read in the other order, 50 would be
    // converted with the original Max of 100 and leave 50 percent behind instead of 0.
    store.WriteProperty("Max", 0);
    store.WriteProperty("Value", 50);
    bar->ReadProperties(store);
    EXPECT_EQ(bar->Font(), creation);
    EXPECT_EQ(bar->Max(), 0);
    EXPECT_EQ(bar->Percent(), 0) << "the failing Value is skipped";
}

}  // namespace
