#include "platform/font_families.h"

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

}  // namespace platform
