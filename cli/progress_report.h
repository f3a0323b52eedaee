#pragma once

#include <QString>
#include <ostream>

namespace cli {

// "0:07", "12:34", "1:02:03".
QString ElapsedText(qint64 elapsedMs);

// Shows how long the running conversion has taken. On a terminal one line is
// redrawn in place, at most once a second; otherwise (a log, a pipe) a line is
// written once every quietIntervalMs, so a long run leaves a handful of lines.
class ProgressReport {
  public:
    static constexpr qint64 kQuietIntervalMs = 30'000;

    ProgressReport(std::ostream& out, bool terminal, qint64 quietIntervalMs = kQuietIntervalMs);

    void Start();
    void Update(qint64 elapsedMs);
    // Wipes the redrawn line, so the next output starts on a clean line.
    void Finish();

  private:
    std::ostream& out_;
    bool terminal_;
    qint64 quietIntervalMs_;
    qint64 shownSeconds_ = -1;
    qint64 nextQuietLineMs_ = 0;
    bool lineDrawn_ = false;
};

}  // namespace cli
