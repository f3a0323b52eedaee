#include "window/failure_box.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/color_value.h"
#include "window/form1_layout.h"
#include "window/layout_font.h"

namespace window {
namespace {

constexpr double kTextPoints = 8.25;
// Wide enough for a typical FFmpeg error line, tall enough for a dozen lines.
constexpr QSize kBoxSize(640, 320);

}  // namespace

void DesktopFailureBoxes::ShowFailure(QWidget* parent, const QString& text, const QString& title,
                                      const QStringList& lastLines) {
    FailureBox box(parent, text, title, lastLines);
    box.exec();
}

FailureBox::FailureBox(QWidget* parent, const QString& text, const QString& title,
                       const QStringList& lastLines)
    : QDialog(parent),
      message_(new QLabel(text, this)),
      lines_(new QPlainTextEdit(this)),
      close_(nullptr) {
    setWindowTitle(title);
    setModal(true);
    resize(kBoxSize);

    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);

    message_->setFont(LayoutFont(QStringLiteral("Arial"), kTextPoints, true));
    QPalette heading = message_->palette();
    heading.setColor(QPalette::WindowText, platform::ToQColor(layout::kHeadingColor));
    message_->setPalette(heading);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The converter's lines as it wrote them: no wrapping, so columns and
    // long paths stay as they are, and keyboard selection for Ctrl+A, Ctrl+C.
    lines_->setReadOnly(true);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lines_->setPlaceholderText(QStringLiteral("The converter wrote nothing."));
    lines_->setPlainText(lastLines.join(u'\n'));
    // The reason is usually the last line.
    lines_->moveCursor(QTextCursor::End);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_ = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(message_);
    column->addWidget(lines_, 1);
    column->addWidget(buttons);
    lines_->setFocus();
}

}  // namespace window
