/*
 * Puts the question about one existing destination on the screen and reports the pressed button
 * through Chosen. The constructor builds the texts, asks NextFreeName which name the new file
 * would get, and ties each button to its ExistingChoice. A button emits Chosen with the state of
 * the checkbox and then accepts the dialog, while Escape or the window's close button rejects it
 * without Chosen. The dialog deletes itself once closed, so it must be created with new, and a
 * pointer kept longer has to notice the deletion.
 */
#include "window/existing_file_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/button/button.h"
#include "platform/color_value.h"
#include "protocol/numbered_name.h"
#include "window/form1_layout.h"
#include "window/layout_font.h"
#include "window/twips.h"

namespace window {
namespace {

constexpr double kTextPoints = 8.25;
// The size of the window's "Convert" and "Cancel".
constexpr TwipRect kChoiceButton{0, 0, 1335, 375};
constexpr int kDialogWidth = 420;

QLabel* MakeText(QWidget* parent, const QString& text, bool heading) {
    auto* label = new QLabel(text, parent);
    label->setFont(LayoutFont(QStringLiteral("Arial"), kTextPoints, heading));
    label->setWordWrap(true);
    // File and folder names go into these labels, so a name such as "<b>a</b>.mp3" has to appear
    // literally and not as rich text.
    label->setTextFormat(Qt::PlainText);
    if (heading) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, platform::ToQColor(layout::kHeadingColor));
        label->setPalette(palette);
    }
    return label;
}

}  // namespace

// Tries numbers from 1 up and returns the bare file name, without its folder. With "clip.mp3" and
// "clip (1).mp3" present the answer is "clip (2).mp3". Nothing reserves that name, so it holds
// only for the moment of the call.
QString NextFreeName(const QString& destination) {
    const QFileInfo info(destination);
    // NumberedName works on a byte string, so the name goes through the file system's encoding and
    // back.
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    for (int number = 1; number <= protocol::kMaxNameNumber; ++number) {
        const QString candidate =
            QFile::decodeName(QByteArray::fromStdString(protocol::NumberedName(name, number)));
        if (!QFileInfo::exists(info.dir().filePath(candidate))) {
            return candidate;
        }
    }
    // With all numbers up to kMaxNameNumber taken, the destination's own name comes back, although
    // a file holds it.
    return info.fileName();
}

// The message fills both places with a single arg() call, so a file name that itself contains "%2"
// is not replaced by the folder.
ExistingFileDialog::ExistingFileDialog(QWidget* parent, const QString& destination,
                                       ExistingChoice suggested)
    : QDialog(parent),
      message_(MakeText(
          this,
          QStringLiteral("\u201C%1\u201D exists already in %2.")
              .arg(QFileInfo(destination).fileName(), QFileInfo(destination).absolutePath()),
          true)),
      forTheRest_(new QCheckBox(QStringLiteral("Do this for the rest"), this)),
      replace_(MakeDesignButton(this, QStringLiteral("Replace"), QStringLiteral("Replace"))),
      keepBoth_(MakeDesignButton(this, QStringLiteral("Keep both"), QStringLiteral("KeepBoth"))),
      skip_(MakeDesignButton(this, QStringLiteral("Skip"), QStringLiteral("Skip"))) {
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    QLabel* explanation =
        MakeText(this,
                 QStringLiteral("Replace it with the new file, keep both (the new file is named "
                                "\u201C%1\u201D), or skip this file?")
                     .arg(NextFreeName(destination)),
                 false);
    forTheRest_->setFont(LayoutFont(QStringLiteral("Arial"), kTextPoints));
    forTheRest_->setToolTip(
        QStringLiteral("Answer the same for every other file of this run that exists already"));
    replace_->setToolTip(QStringLiteral("Write the new file over the existing one"));
    keepBoth_->setToolTip(QStringLiteral("Keep the existing file and give the new one a number"));
    skip_->setToolTip(QStringLiteral("Leave the existing file and do not convert this one"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (Button* button : {replace_, keepBoth_, skip_}) {
        button->setFixedSize(ToPixels(kChoiceButton).size());
        buttons->addWidget(button);
    }
    auto* column = new QVBoxLayout(this);
    column->addWidget(message_);
    column->addWidget(explanation);
    column->addWidget(forTheRest_);
    column->addLayout(buttons);
    setFixedWidth(kDialogWidth);

    for (const ExistingChoice choice :
         {ExistingChoice::Replace, ExistingChoice::KeepBoth, ExistingChoice::Skip}) {
        // Chosen goes out before accept(), so its receivers run while this dialog is still open.
        // accept() does not emit rejected, so a pressed button is never also taken for a closed
        // question.
        connect(ChoiceButton(choice), &Button::Click, this, [this, choice] {
            emit Chosen(choice, forTheRest_->isChecked());
            accept();
        });
    }
    ChoiceButton(suggested)->setFocus(Qt::OtherFocusReason);
}

Button* ExistingFileDialog::ChoiceButton(ExistingChoice choice) const {
    switch (choice) {
        case ExistingChoice::Replace:
            return replace_;
        case ExistingChoice::Skip:
            return skip_;
        case ExistingChoice::KeepBoth:
            break;
    }
    return keepBoth_;
}

}  // namespace window
