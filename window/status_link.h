#pragma once

#include <QString>
#include <QStringList>

#include "window/form_widgets.h"

namespace window {

// What a click on the status line does once a conversion has ended.
struct StatusLink {
    enum class Kind { None, ShowResult, ShowFailure };
    Kind kind = Kind::None;
    // ShowResult: the file or folder shown in the file manager.
    QString resultPath;
    // ShowFailure: the converter's last lines.
    QStringList lastLines;
};

// Sets the status text; a link is underlined, with a hand cursor and a
// tooltip that says where it leads, and can be reached by Tab.
void ShowStatus(LinkLabel& label, const QString& text, const StatusLink& link);

}  // namespace window
