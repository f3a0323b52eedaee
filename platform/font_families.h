#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The one table that maps the font names of the window's design to families
// installed here. Everything that draws text (the window, the owner-drawn
// controls and the gallery) builds its fonts through it, so that they all end
// in the same typeface.
namespace platform {

// The installed families that stand in for family, best first; empty for a
// name the table does not know.
QStringList SubstituteFamilies(const QString& family);

// A QFont family list for family: the name itself, so that a system that has
// it uses it, then its substitutes. A name the table does not know stays alone
// and is left to the system's own aliases ("Serif", "Monospace", ...).
QStringList FamilyList(const QString& family);

// font asking for family through FamilyList.
QFont WithFamily(QFont font, const QString& family);

// Whether every glyph of font has one width, measured: fontconfig does not
// call every such face monospaced ("Noto Sans Mono" is not, to Qt).
bool HasFixedAdvances(const QFont& font);

// A face whose glyphs all have one width, for text laid out in columns: the
// system's fixed font when it measures so, else the first installed family
// of the table's monospaced ones that does, in the system fixed font's size.
QFont MonospaceFont();

}  // namespace platform
