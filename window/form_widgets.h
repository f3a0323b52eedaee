#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

// The window's simple controls: panels, lines and labels.
namespace window {

// A white panel that draws a one-pixel outline along the sides asked for.
class Panel : public QWidget {
    Q_OBJECT
  public:
    enum Side { Top = 1, Left = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Panel(QWidget* parent, std::uint32_t outlineColor, int sides);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor outline_;
    int sides_;
};

// A straight line: a box one pixel thin in one colour.
class LineControl : public QWidget {
    Q_OBJECT
  public:
    LineControl(QWidget* parent, std::uint32_t color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
};

// A transparent label. Text that does not fit its box is shortened with "…",
// the folders of a path first, and shown whole in the tooltip, so it is never cut off unseen. The
// text is measured for the tooltip only while the label is shown: measuring every caption at
// construction, and again as the window's fonts were set, cost the start more than painting them.
class CaptionLabel : public QWidget {
    Q_OBJECT
  public:
    explicit CaptionLabel(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(std::uint32_t color);
    // Whether the text is shown shortened.
    bool IsElided() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void UpdateToolTip();

    QString text_;
    Qt::Alignment alignment_;
    QColor color_{Qt::black};
};

// A label that acts as a link: clicked, or with Enter or Space once Tab has
// brought the focus to it. The status line is a link only while it leads
// somewhere; only then can it take the focus.
class LinkLabel : public CaptionLabel {
    Q_OBJECT
  public:
    explicit LinkLabel(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

    bool IsActive() const { return active_; }
    void SetActive(bool active);
    // What a click does; for the keyboard and assistive technology.
    void Activate();

  signals:
    void Click();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    bool active_ = true;
};

}  // namespace window
