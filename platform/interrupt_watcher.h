#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace platform {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal delivered on the event
// loop, so a stop request can cancel the running conversion cleanly. The
// previous handlers come back when the watcher goes.
class InterruptWatcher : public QObject {
    Q_OBJECT
  public:
    explicit InterruptWatcher(QObject* parent = nullptr);
    ~InterruptWatcher() override;

  signals:
    void Interrupted(int signalNumber);

  private:
    void ReadSignals();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
