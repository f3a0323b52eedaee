#include "queue/item_run.h"

namespace queue {

ItemRun::ItemRun(const QString& applicationDirectory, QObject* parent)
    : QObject(parent), engine_(timer_, applicationDirectory) {
    connect(&engine_, &engine::AVC::ErrorEvent, this,
            [this](const QString& message) { error_ = message; });
}

// The engine does not measure its progress yet.
engine::ConversionProgress ItemProgress(const engine::AVC&) {
    return {};
}

QString ItemOutput(const engine::AVC& engine) {
    return engine.LastMessage();
}

}  // namespace queue
