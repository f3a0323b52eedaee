#pragma once

#include <QString>

// The five link labels and the pages of the maker's web site they open.
namespace window {

enum class WebLink { Label19, Label20, Label21, Label22, Label23 };

// Opens an address in the user's web browser; tests replace it.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // False when the desktop has nothing to open it with.
    virtual bool OpenLink(const QString& address) = 0;
};

// Hands the address to the desktop, without waiting for the browser.
class DesktopLinkOpener : public LinkOpener {
  public:
    bool OpenLink(const QString& address) override;
};

// The maker's web site, ending with "/", fixed when the program is built.
QString WebSiteBase();

// The site's host name, the caption of Label19.
QString WebSiteName(const QString& base);

// The base address followed by the link's page.
QString LinkAddress(const QString& base, WebLink link);

// The caption the label shows.
QString LinkCaption(const QString& base, WebLink link);

// What the window says when address could not be opened: a file's address
// names the file, since no browser is involved.
QString UnopenedLinkText(const QString& address);

}  // namespace window
