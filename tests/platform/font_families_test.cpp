// The font table: the design's names resolve to one installed family in every
// weight, and names it does not know keep the system's own aliases.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "platform/font_families.h"
#include "platform/raster_surface.h"

namespace {

struct DesignFont {
    const char* family;
    bool bold;
};

class DesignFontTest : public ::testing::TestWithParam<DesignFont> {};

// Without the table an unknown name falls to fontconfig's default sans face,
// which differs from the face "Arial" is aliased to.
TEST_P(DesignFontTest, ResolvesToTheTablesFirstSubstitute) {
    const QString family = QString::fromLatin1(GetParam().family);
    QFont font = platform::ControlFont(family, 8.25);
    font.setBold(GetParam().bold);
    const QStringList substitutes = platform::SubstituteFamilies(family);
    ASSERT_FALSE(substitutes.isEmpty());
    const QFontInfo resolved(font);
    EXPECT_EQ(resolved.family(), substitutes.front());
    EXPECT_EQ(resolved.bold(), GetParam().bold);
}

INSTANTIATE_TEST_SUITE_P(FontFamilies, DesignFontTest,
                         ::testing::Values(DesignFont{"MS Sans Serif", false},
                                           DesignFont{"MS Sans Serif", true},
                                           DesignFont{"Arial", false}, DesignFont{"Arial", true},
                                           DesignFont{"ms sans serif", true}));

TEST(FontFamilies, BothDesignNamesShareTheirSubstitutes) {
    EXPECT_EQ(platform::SubstituteFamilies(QStringLiteral("MS Sans Serif")),
              platform::SubstituteFamilies(QStringLiteral("Arial")));
}

// A family list would skip fontconfig's generic aliases: "Serif" must stay a serif face.
TEST(FontFamilies, AnUnknownNameIsLeftToTheSystemsAliases) {
    EXPECT_EQ(platform::FamilyList(QStringLiteral("Serif")), QStringList{QStringLiteral("Serif")});
    const QFontInfo serif(platform::ControlFont(QStringLiteral("Serif"), 10));
    EXPECT_NE(serif.family(), platform::SubstituteFamilies(QStringLiteral("Arial")).front());
}

// The lines of the failure box line up in columns on any desktop: the face
// measures one width, and the measure tells a proportional face apart.
TEST(FontFamilies, TheMonospaceFontHasOneWidthForEveryGlyph) {
    const QFont mono = platform::MonospaceFont();
    const QFontMetricsF metrics(mono);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("MMMM")))
        << QFontInfo(mono).family().toStdString();
    EXPECT_TRUE(platform::HasFixedAdvances(mono));
    EXPECT_FALSE(platform::HasFixedAdvances(platform::ControlFont(QStringLiteral("Arial"), 10)));
}

}  // namespace
