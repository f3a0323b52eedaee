#include "window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace window {
namespace {

const QString kEveryFile = QStringLiteral("*");

QString QtPatterns(const QString& pattern) {
    QStringList patterns = pattern.split(u';', Qt::SkipEmptyParts);
    for (QString& each : patterns) {
        each = each.trimmed();
        if (each == u"*.*") {
            each = kEveryFile;
        }
    }
    return patterns.join(u' ');
}

// Qt reads the patterns from the last parentheses of an entry, so a
// description that names its pattern carries the translated one there.
QString QtFilterEntry(const QString& description, const QString& pattern) {
    const QString patterns = QtPatterns(pattern);
    const QString named = u'(' + pattern + u')';
    if (description.endsWith(named)) {
        return description.chopped(named.size()) + u'(' + patterns + u')';
    }
    return description + QStringLiteral(" (") + patterns + u')';
}

}  // namespace

QStringList DesktopDialogs::OpenFiles(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& lastFile) {
    return QFileDialog::getOpenFileNames(parent, title, lastFile, filter);
}

QString DesktopDialogs::ChooseDirectory(QWidget* parent, const QString& title,
                                        const QString& startDirectory) {
    return QFileDialog::getExistingDirectory(parent, title, startDirectory);
}

void DesktopDialogs::ShowExclamation(QWidget* parent, const QString& text, const QString& title) {
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

QString QtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        entries << QtFilterEntry(parts[i].trimmed(), parts[i + 1].trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace window
