#pragma once

#include <QStringList>
#include <optional>
#include <ostream>

namespace cli {

// A block of lines on a terminal, redrawn in place: one per running file and
// a summary. Each line is cut to the terminal's width, since a wrapped line
// would throw off the cursor movements that find the block again.
class LiveDisplay {
  public:
    // A few redraws a second are enough to read and cheap to draw.
    static constexpr qint64 kRedrawIntervalMs = 250;

    LiveDisplay(std::ostream& out, int columns);

    // Replaces the lines drawn before, unless they were drawn less than
    // kRedrawIntervalMs ago and nothing forces it.
    void Draw(const QStringList& lines, qint64 nowMs, bool force = false);
    // Wipes the block, so other output starts on a clean line.
    void Clear();

  private:
    // Carriage return, then up to the block's first line.
    void ReturnToTop();

    std::ostream& out_;
    int columns_;
    int drawnLines_ = 0;
    std::optional<qint64> drawnAtMs_;
};

}  // namespace cli
