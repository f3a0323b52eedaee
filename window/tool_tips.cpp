/*
 * Looks up tooltips by object name in a fixed table and applies them to the widgets below a
 * parent. Controls are matched at run time, so a renamed control silently loses its tip. The pass
 * can be repeated after more controls are added.
 */
#include "window/tool_tips.h"

#include <QLineEdit>
#include <array>
#include <utility>

namespace window {
namespace {

// Names are compared exactly, including letter case. The size must follow the number of rows: too
// many don't compile, too few leave null pairs at the end.
constexpr std::array<std::pair<const char*, const char*>, 26> kToolTips{{
    {"Command2", "Choose the files to convert"},
    {"Text1", "The file to convert"},
    {"Button1", "Choose the folder the converted files go to"},
    {"Text2", "The folder the converted files go to"},
    {"Combo1", "The format to convert to"},
    {"Command1", "Convert the files to the chosen format"},
    {"Command3", "Stop the conversion"},
    {"Command4", "Pause the conversion, or let it go on"},
    {"pb1", "How far the conversion has come"},
    {"Combo2", "Video codec"},
    {"Combo3", "Video bitrate in kbit/s"},
    {"Combo7", "Frames per second"},
    {"Combo8", "Picture size, width x height"},
    {"Combo9", "Extension of the converted file"},
    {"Check1", "Keep the quality of the input"},
    {"Check2", "Remove the interlacing lines"},
    {"Combo4", "Audio codec"},
    {"Combo5", "Audio bitrate in kbit/s"},
    {"Combo6", "Audio samples per second"},
    {"Option1", "One audio channel"},
    {"Option2", "Two audio channels"},
    {"ParallelRuns", "How many files convert at once"},
    {"QueueRows", "Drag a file to change the order; Delete removes it"},
    {"Remove", "Remove the selected file from the list"},
    {"Clear", "Remove the finished files; while nothing converts, every file"},
    {"QueuePanel", "The files to convert, in their order"},
}};

}  // namespace

QString ToolTipFor(const QString& controlName) {
    for (const auto& [name, tip] : kToolTips) {
        if (controlName == QLatin1String(name)) {
            return QString::fromLatin1(tip);
        }
    }
    return QString();
}

void SetToolTips(const QWidget& parent) {
    // The search goes through all levels of descendants but leaves out parent itself.
    for (QWidget* control : parent.findChildren<QWidget*>()) {
        const QString tip = ToolTipFor(control->objectName());
        const auto* text = qobject_cast<QLineEdit*>(control);
        // An unlisted control is skipped rather than given an empty tip, which would wipe one set
        // elsewhere. Text1 gets its tip only while it is empty.
        if (!tip.isEmpty() && (text == nullptr || text->text().isEmpty())) {
            control->setToolTip(tip);
        }
    }
}

}  // namespace window
