#include "cli/interrupt_watcher.h"

namespace cli {

InterruptWatcher::InterruptWatcher(QObject* parent) : QObject(parent) {
    if (signalPipe_.ReadDescriptor() < 0) {
        return;
    }
    notifier_ =
        std::make_unique<QSocketNotifier>(signalPipe_.ReadDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        signalPipe_.TakeSignals([this](int signalNumber) { emit Interrupted(signalNumber); });
    });
}

}  // namespace cli
