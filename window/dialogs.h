#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The window's dialogs and message box, behind small interfaces so that tests
// can answer them.
namespace window {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    // The chosen files' full paths, none when the user cancelled. filter is
    // in Qt's syntax ("Name (*.ext);;...").
    virtual QStringList OpenFiles(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& lastFile) = 0;
    // The chosen directory, or an empty text when the user cancelled.
    virtual QString ChooseDirectory(QWidget* parent, const QString& title,
                                    const QString& startDirectory) = 0;
};

// What to do with the conversions when the window is closed while they run.
enum class CloseChoice { Stop, KeepRunning, Stay };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;

    // A modal box with an exclamation icon and an OK button.
    virtual void ShowExclamation(QWidget* parent, const QString& text, const QString& title) = 0;
    // Asked when the window is closed while files convert into folder.
    virtual CloseChoice AskOnClose(QWidget* parent, const QString& folder) = 0;
};

class DesktopDialogs : public FileDialogs, public MessageBoxes {
  public:
    QStringList OpenFiles(QWidget* parent, const QString& title, const QString& filter,
                          const QString& lastFile) override;
    QString ChooseDirectory(QWidget* parent, const QString& title,
                            const QString& startDirectory) override;
    void ShowExclamation(QWidget* parent, const QString& text, const QString& title) override;
    // A box named "CloseQuestion" with "Stop Conversions", "Keep Converting"
    // (the default) and "Stay" (also Escape and the box's own close button).
    CloseChoice AskOnClose(QWidget* parent, const QString& folder) override;
};

// Turns a filter list of "description|pattern" pairs joined by "|" into Qt's
// "description (patterns);;..." with the same order. The pattern "*.*" means
// every file and becomes "*"; several patterns separated by ";" are joined by
// blanks.
QString QtFileFilter(const QString& pairs);

}  // namespace window
