#include "platform/font_families.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <array>

namespace platform {
namespace {

struct Substitution {
    const char* family;
    std::array<const char*, 2> installed;
};

// Liberation Sans first: it keeps Arial's metrics and comes close to MS Sans
// Serif's width, so that texts fill their boxes as designed. Without the table
// a name fontconfig has no alias for ("MS Sans Serif") falls to its default
// sans face, which is DejaVu Sans, wider than the design allows for.
constexpr std::array kSubstitutions = {
    Substitution{"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    Substitution{"Arial", {"Liberation Sans", "DejaVu Sans"}},
};

// Faces of one width the usual desktops carry, for a system whose fixed font
// resolves to a proportional one.
constexpr std::array kMonospaceFamilies = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                           "Nimbus Mono PS"};

}  // namespace

QStringList SubstituteFamilies(const QString& family) {
    for (const Substitution& substitution : kSubstitutions) {
        if (family.compare(QLatin1String(substitution.family), Qt::CaseInsensitive) == 0) {
            QStringList installed;
            for (const char* name : substitution.installed) {
                installed.append(QString::fromLatin1(name));
            }
            return installed;
        }
    }
    return {};
}

QStringList FamilyList(const QString& family) {
    return QStringList{family} + SubstituteFamilies(family);
}

QFont WithFamily(QFont font, const QString& family) {
    font.setFamilies(FamilyList(family));
    return font;
}

bool HasFixedAdvances(const QFont& font) {
    const QFontMetricsF metrics(font);
    // A narrow and a wide letter, several times, so that rounding cannot hide a difference.
    return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
           metrics.horizontalAdvance(QStringLiteral("MMMM"));
}

QFont MonospaceFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (HasFixedAdvances(system)) {
        return system;
    }
    for (const char* name : kMonospaceFamilies) {
        QFont font = system;
        font.setFamilies({QString::fromLatin1(name)});
        // A missing family would resolve to some other face.
        if (QFontInfo(font).family() == QLatin1String(name) && HasFixedAdvances(font)) {
            return font;
        }
    }
    return system;
}

}  // namespace platform
