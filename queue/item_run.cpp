#include "queue/item_run.h"

namespace queue {

ItemRun::ItemRun(const QString& applicationDirectory, bool stopWithOwner, QObject* parent)
    : QObject(parent), engine_(timer_, applicationDirectory) {
    engine_.setStopWithOwner(stopWithOwner);
    connect(&engine_, &engine::AVC::ErrorEvent, this,
            [this](const QString& message) { error_ = message; });
}

engine::ConversionProgress ItemProgress(const engine::AVC& engine) {
    return engine.Progress();
}

QString ItemOutput(const engine::AVC& engine) {
    return engine.LastLines().join(u'\n');
}

}  // namespace queue
