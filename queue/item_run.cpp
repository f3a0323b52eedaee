#include "queue/item_run.h"

namespace queue {

ItemRun::ItemRun(const QString& applicationDirectory, QObject* parent)
    : QObject(parent), engine_(timer_, applicationDirectory) {
    connect(&engine_, &AVC::ErrorEvent, this, [this](const QString& message) { error_ = message; });
}

// The engine does not measure its progress yet.
engine::ConversionProgress ItemProgress(const AVC&) {
    return {};
}

QString ItemOutput(const AVC& engine) {
    return engine.LastMessage();
}

}  // namespace queue
