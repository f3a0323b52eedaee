#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "window/web_links.h"

// The way from a finished conversion to its result in the user's file manager.
namespace window {

// Shows a result to the user; tests replace it.
class FileManager {
  public:
    virtual ~FileManager() = default;
    // A file is shown selected in its folder; a directory is opened itself.
    virtual void ShowItem(const QString& path) = 0;
};

// Asks the desktop's file manager (org.freedesktop.FileManager1) without
// waiting for it; when no file manager answers, the folder is opened through
// the link opener instead.
class DesktopFileManager : public QObject, public FileManager {
    Q_OBJECT
  public:
    DesktopFileManager(QDBusConnection bus, LinkOpener& folderOpener, QObject* parent = nullptr);

    // The bus once it has answered; until then folders open through the link opener.
    void SetBus(const QDBusConnection& bus) { bus_ = bus; }

    void ShowItem(const QString& path) override;

  signals:
    // Neither the file manager nor the link opener could show path.
    void ShowFailed(const QString& path);

  private:
    QDBusConnection bus_;
    LinkOpener& folderOpener_;
};

// The address of the folder that shows path: the directory itself, or the
// folder the file lies in. Fully encoded, so that "#", "?" and "%" in a name
// stay part of the path when the address is read back.
QString FolderAddress(const QString& path);

// What the window says when nothing could show path.
QString UnshownItemText(const QString& path);

}  // namespace window
