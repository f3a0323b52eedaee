#include "window/plain_tooltip.h"

#include <QTextDocument>

namespace window {

QString PlainToolTip(const QString& text) {
    // Text that cannot pass for markup is shown as it is already.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

}  // namespace window
