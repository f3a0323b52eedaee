// What assistive technology reads of XP_ProgressBar through Qt's
// accessibility interface: its role, its value interface and its name.
#include <gtest/gtest.h>

#include <QAccessible>
#include <ostream>

#include "bar_test_support.h"
#include "controls/accessibility.h"

namespace {

using namespace bar_test;

// Drives a progress bar through its setters and then reads the result through Qt's accessibility
// interface, as a screen reader would. The fixture installs the accessibility support before it
// makes a bar, and that order must stay, because Qt caches an interface per object. Two
// parameterised fixtures build on it: one compares the reported numbers, the other the name and
// the value text.
class BarAccessibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Before the first bar, so that no generic interface gets cached.
        controls::InstallAccessibility();
        bar_ = MakeBar();
    }

    // Qt owns the returned interface and keeps it in its cache, so callers must not delete it. It
    // is queried anew on each call and not stored in the fixture.
    QAccessibleInterface* Accessible() const {
        return QAccessible::queryAccessibleInterface(bar_.get());
    }

    std::unique_ptr<XP_ProgressBar> bar_;
};

TEST_F(BarAccessibleTest, IsAProgressBarWithAValueInterface) {
    ASSERT_NE(Accessible(), nullptr);
    EXPECT_EQ(Accessible()->role(), QAccessible::ProgressBar);
    EXPECT_NE(Accessible()->valueInterface(), nullptr);
}

struct ValueCase {
    const char* name;
    int min, max, value;
    int expectedCurrent;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

class BarValueTest : public BarAccessibleTest, public ::testing::WithParamInterface<ValueCase> {};

// The interface reports the properties as the host reads them back, not the fill.
TEST_P(BarValueTest, ReportsMinMaxAndValue) {
    // The range goes in before the value, because setValue turns the value into a percentage with
    // the Max and Min of that moment.
    const ValueCase& c = GetParam();
    bar_->setMax(c.max);
    bar_->setMin(c.min);
    ASSERT_EQ(bar_->setValue(c.value), BarStatus::Ok);
    QAccessibleValueInterface* value = Accessible()->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), c.min);
    EXPECT_EQ(value->maximumValue().toInt(), c.max);
    EXPECT_EQ(value->currentValue().toInt(), c.expectedCurrent);
}

// For largerMax, 3 * 100 / 200 = 1.5 rounds to 2 percent, which reads back as 2 * 200 / 100 = 4.
// For minAddedToThePercentage, 50 percent plus Min 10 is stored as 60, and reading divides by Min
// again: 60 / 100 * 100 / 10 = 6.
INSTANTIATE_TEST_SUITE_P(BarAccessible, BarValueTest,
                         ::testing::Values(ValueCase{"theWindowsBar", 0, 100, 37, 37},
                                           ValueCase{"capped", 0, 100, 150, 100},
                                           ValueCase{"largerMax", 0, 200, 3, 4},
                                           ValueCase{"minAddedToThePercentage", 10, 100, 50, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The value interface is read-only: the write is ignored without an error.
TEST_F(BarAccessibleTest, AssistiveTechnologyCannotMoveTheBar) {
    bar_->setValue(30);
    Accessible()->valueInterface()->setCurrentValue(80);
    EXPECT_EQ(bar_->Value(), 30);
}

struct NameCase {
    const char* name;
    bool showText;
    int scrolling;
    const char* hostName;
    const char* expectedName;
    const char* expectedValueText;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class BarNameTest : public BarAccessibleTest, public ::testing::WithParamInterface<NameCase> {};

// A name given by the host comes first, then the caption on show, and without either the name is
// empty. The value text does not depend on ShowText: it is the percentage, or the searching text
// in that mode.
TEST_P(BarNameTest, IsTheCaptionItShows) {
    const NameCase& c = GetParam();
    bar_->setScrolling(c.scrolling);
    bar_->setShowText(c.showText);
    bar_->setAccessibleName(QString::fromUtf8(c.hostName));
    bar_->setValue(40);
    EXPECT_EQ(Accessible()->text(QAccessible::Name), QString::fromUtf8(c.expectedName));
    EXPECT_EQ(Accessible()->text(QAccessible::Value), QString::fromUtf8(c.expectedValueText));
}

INSTANTIATE_TEST_SUITE_P(
    BarAccessible, BarNameTest,
    ::testing::Values(NameCase{"noCaption", false, XP_ProgressBar::ScrollingBlocks, "", "", "40 %"},
                      NameCase{"percentage", true, XP_ProgressBar::ScrollingBlocks, "", "40 %",
                               "40 %"},
                      NameCase{"searching", true, XP_ProgressBar::ScrollingSearching, "",
                               "Searching..", "Searching.."},
                      NameCase{"namedByTheHost", true, XP_ProgressBar::ScrollingSmooth, "Progress",
                               "Progress", "40 %"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
