#pragma once

#include <QString>

// What the preset routine reads from the main window, and the one message it
// may show there. The window implements it; the terminal front end and tests
// have small implementations of their own.
namespace presets {

// A check box's value as the window stores it. Only Checked sets a flag.
enum class CheckValue : int { Unchecked = 0, Checked = 1, Grayed = 2 };

// The twelve custom option controls, read only for "Custom Format".
struct CustomControlValues {
    QString Combo2;                             // video codec
    QString Combo3;                             // video bitrate
    QString Combo4;                             // audio codec
    QString Combo5;                             // audio bitrate
    QString Combo6;                             // audio samples
    QString Combo7;                             // frame rate
    QString Combo8;                             // frame size
    QString Combo9;                             // output extension, taken as typed
    CheckValue Check1 = CheckValue::Unchecked;  // SameQuality
    CheckValue Check2 = CheckValue::Unchecked;  // DeInterlace
    bool Option1 = false;                       // mono
    bool Option2 = true;                        // stereo

    bool operator==(const CustomControlValues&) const = default;
};

enum class MessageIcon { Exclamation };

class PresetWindow {
  public:
    virtual ~PresetWindow() = default;

    // The full path of the input file.
    virtual QString Text1() const = 0;
    // The output directory.
    virtual QString Text2() const = 0;
    // The input file's name without its folder, as the open-file dialog gave it.
    virtual QString FileTitle() const = 0;
    virtual CustomControlValues CustomControls() const = 0;

    // A modal message box with an OK button.
    virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon) = 0;
};

}  // namespace presets
