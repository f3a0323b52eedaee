/*
 * Shows the window's dialogs with Qt's own boxes and translates "description|pattern" lists into
 * Qt's filter syntax. The dialogs are modal and return only when the user has answered, so the
 * answer is simply the return value. For filters, QtFileFilter cuts the list into pairs,
 * QtFilterEntry shapes each pair and QtPatterns rewrites its patterns.
 */
#include "window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace window {
namespace {

// As a wildcard "*.*" asks for a dot in the name and would miss a file such as "README".
const QString kEveryFile = QStringLiteral("*");

// "*.mpg; *.mpeg;" becomes "*.mpg *.mpeg": blanks are trimmed and the empty part at the end is
// skipped.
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
    // "All (*.*)" with "*.*" becomes "All (*)", while "DVD" with "*.vob" becomes "DVD (*.vob)".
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
    // Given a file as its starting point, Qt opens that file's folder with the file selected.
    return QFileDialog::getOpenFileNames(parent, title, lastFile, filter);
}

QString DesktopDialogs::ChooseDirectory(QWidget* parent, const QString& title,
                                        const QString& startDirectory) {
    return QFileDialog::getExistingDirectory(parent, title, startDirectory);
}

void DesktopDialogs::ShowExclamation(QWidget* parent, const QString& text, const QString& title) {
    // The text may hold a file name, which is no markup.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

CloseChoice DesktopDialogs::AskOnClose(QWidget* parent, const QString& folder) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvane"),
                    QStringLiteral("Files are still converting."), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("CloseQuestion"));
    box.setInformativeText(
        QStringLiteral("Kept converting in the background, the files will appear in %1.")
            .arg(folder));
    QPushButton* stop =
        box.addButton(QStringLiteral("Stop Conversions"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(QStringLiteral("Keep Converting"), QMessageBox::AcceptRole);
    QPushButton* stay = box.addButton(QStringLiteral("Stay"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == stop) {
        return CloseChoice::Stop;
    }
    // Whatever is neither of the other two buttons counts as Stay, so the conversions stop only on
    // an explicit click.
    return box.clickedButton() == keep ? CloseChoice::KeepRunning : CloseChoice::Stay;
}

QString QtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(u'|');
    QStringList entries;
    // A last description without a pattern is dropped: "A|*.a|B" has three parts and yields one
    // entry. An empty text yields none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        entries << QtFilterEntry(parts[i].trimmed(), parts[i + 1].trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace window
