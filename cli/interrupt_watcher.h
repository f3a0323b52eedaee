#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "platform/posix/signal_pipe.h"

namespace cli {

// Delivers SIGINT, SIGTERM and SIGHUP as a Qt signal on the event loop, so a
// stop request can cancel the running conversion cleanly, and the terminal's
// stop key (SIGTSTP) and the continue after it (SIGCONT) likewise.
class InterruptWatcher : public QObject {
    Q_OBJECT
  public:
    explicit InterruptWatcher(QObject* parent = nullptr);

  signals:
    void Interrupted(int signalNumber);
    void Suspended();
    void Continued();

  private:
    posix::SignalPipe signalPipe_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace cli
