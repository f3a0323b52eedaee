/*
 * Builds the addresses and captions of the link labels and hands addresses to the desktop. The
 * base address is passed in, so the address and caption functions depend only on their arguments.
 */
#include "window/web_links.h"

#include <QDesktopServices>
#include <QUrl>

namespace window {

bool DesktopLinkOpener::OpenLink(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address));
}

QString WebSiteBase() {
    // QStringLiteral needs the macro to expand to a string literal.
    return QStringLiteral(QUORVANE_WEB_BASE);
}

QString WebSiteName(const QString& base) {
    return QUrl(base).host();
}

// Pages are appended as plain text, so without its final "/" the base would run straight into
// "checkupdates.php". Label19 and Label22 open the base itself.
QString LinkAddress(const QString& base, WebLink link) {
    switch (link) {
        case WebLink::Label20:
            return base + QStringLiteral("checkupdates.php?name=QRN&ver=1.2");
        case WebLink::Label21:
            return base + QStringLiteral("?q=node/8");
        case WebLink::Label23:
            return base + QStringLiteral("?q=user/register");
        case WebLink::Label19:
        case WebLink::Label22:
            break;
    }
    return base;
}

QString LinkCaption(const QString& base, WebLink link) {
    switch (link) {
        case WebLink::Label19:
            return WebSiteName(base);
        case WebLink::Label20:
            return QStringLiteral("Check for updates");
        case WebLink::Label21:
            return QStringLiteral("Help");
        case WebLink::Label22:
            return QStringLiteral("Download free software! Click here");
        case WebLink::Label23:
            return QStringLiteral("Register");
    }
    return {};
}

QString UnopenedLinkText(const QString& address) {
    const QUrl url(address);
    // A local file is shown as a path instead of a URL.
    if (url.isLocalFile()) {
        return QStringLiteral("No program could open ") + url.toLocalFile();
    }
    return QStringLiteral("No web browser could open ") + address;
}

}  // namespace window
