/*
 * Turns what the signal pipe holds into Qt signals: the notifier fires on the event loop when the
 * descriptor is readable, and any number but SIGTSTP and SIGCONT goes out as Interrupted.
 */
#include "cli/interrupt_watcher.h"

#include <csignal>

namespace cli {

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent) {
    // Without a descriptor there is no notifier, so nothing is ever emitted.
    if (signalPipe_.ReadDescriptor() < 0) {
        return;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(signalPipe_.ReadDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        signalPipe_.TakeSignals([this](int signalNumber) {
            if (signalNumber == SIGTSTP) {
                emit Suspended();
            } else if (signalNumber == SIGCONT) {
                emit Continued();
            } else {
                emit Interrupted(signalNumber);
            }
        });
    });
}

}  // namespace cli
