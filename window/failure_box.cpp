#include "window/failure_box.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/color_value.h"
#include "platform/font_families.h"
#include "window/failure_hints.h"
#include "window/form1_layout.h"
#include "window/layout_font.h"

namespace window {
namespace {

constexpr double kTextPoints = 8.25;
// Wide enough for a typical FFmpeg error line, tall enough for a dozen lines.
constexpr QSize kBoxSize(640, 320);
// The first error line is marked the way a selection would be, faintly.
constexpr QRgb kErrorLineColor = 0xFFF4D6D6;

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
      hint_(new QLabel(this)),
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

    // What FFmpeg's words mean, before them.
    hint_->setText(FailureHint(QStringList(lastLines) << text));
    hint_->setFont(LayoutFont(QStringLiteral("Arial"), kTextPoints, false));
    hint_->setWordWrap(true);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hint_->setVisible(!hint_->text().isEmpty());

    // The converter's lines as it wrote them: no wrapping, so columns and
    // long paths stay as they are, and keyboard selection for Ctrl+A, Ctrl+C.
    lines_->setReadOnly(true);
    lines_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setFont(platform::MonospaceFont());
    lines_->setPlaceholderText(QStringLiteral("The converter wrote nothing."));
    lines_->setPlainText(lastLines.join(u'\n'));
    firstErrorLine_ = FirstErrorLine(lastLines);
    MarkFirstErrorLine();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close_ = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(message_);
    column->addWidget(hint_);
    column->addWidget(lines_, 1);
    column->addWidget(buttons);
    lines_->setFocus();
}

void FailureBox::MarkFirstErrorLine() {
    if (firstErrorLine_ < 0) {
        return;
    }
    QTextCursor cursor(lines_->document()->findBlockByNumber(int(firstErrorLine_)));
    lines_->setTextCursor(cursor);
    QTextEdit::ExtraSelection mark;
    mark.cursor = cursor;
    mark.format.setBackground(QColor::fromRgba(kErrorLineColor));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    lines_->setExtraSelections({mark});
}

// FFmpeg's banner comes first and its long lines scroll sideways: the lines
// open at the first error, from their start. Done once the box has its size,
// which decides how far the lines can scroll.
void FailureBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    lines_->horizontalScrollBar()->setValue(0);
    // Without wrapping, the vertical scroll counts lines.
    lines_->verticalScrollBar()->setValue(int(std::max<qsizetype>(firstErrorLine_, 0)));
}

}  // namespace window
