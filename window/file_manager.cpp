#include "window/file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <utility>

namespace window {
namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

// Long enough for the bus to start a file manager that is not yet running,
// short enough that the user still connects the opened folder with the click.
constexpr int kAnswerTimeoutMs = 10000;

QString ItemAddress(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

}  // namespace

DesktopFileManager::DesktopFileManager(QDBusConnection bus, LinkOpener& folderOpener,
                                       QObject* parent)
    : QObject(parent), bus_(std::move(bus)), folderOpener_(folderOpener) {}

void DesktopFileManager::ShowItem(const QString& path) {
    const QString folder = FolderAddress(path);
    if (!bus_.isConnected()) {
        if (!folderOpener_.OpenLink(folder)) {
            emit ShowFailed(path);
        }
        return;
    }
    const bool isFolder = QFileInfo(path).isDir();
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, kService,
        isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
    // No startup id: the desktop gave us no activation token to hand on.
    call << QStringList{ItemAddress(path)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path, folder](QDBusPendingCallWatcher* answered) {
                if (answered->isError() && !folderOpener_.OpenLink(folder)) {
                    emit ShowFailed(path);
                }
                answered->deleteLater();
            });
}

QString FolderAddress(const QString& path) {
    const QFileInfo item(path);
    const QString folder = item.isDir() ? item.absoluteFilePath() : item.absolutePath();
    return QUrl::fromLocalFile(QDir::cleanPath(folder)).toString(QUrl::FullyEncoded);
}

QString UnshownItemText(const QString& path) {
    return QStringLiteral("No file manager could show ") + path;
}

}  // namespace window
