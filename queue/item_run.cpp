/*
 * Gives a run its engine, built here or lent, and listens to that engine's errors; both
 * constructors end in KeepErrors, so Error() works alike for either.
 */
#include "queue/item_run.h"

namespace queue {

// The engine is built with the timer, so the timer is declared first and destroyed last.
struct ItemRun::OwnEngine {
    explicit OwnEngine(const QString& applicationDirectory) : engine(timer, applicationDirectory) {}

    QTimer timer;
    engine::AVC engine;
};

ItemRun::ItemRun(const QString& applicationDirectory, bool stopWithOwner, QObject* parent)
    : QObject(parent),
      own_(std::make_unique<OwnEngine>(applicationDirectory)),
      engine_(&own_->engine) {
    engine_->setStopWithOwner(stopWithOwner);
    KeepErrors();
}

ItemRun::ItemRun(engine::AVC& engine, QObject* parent) : QObject(parent), engine_(&engine) {
    KeepErrors();
}

ItemRun::~ItemRun() = default;

void ItemRun::KeepErrors() {
    connect(engine_, &engine::AVC::ErrorEvent, this,
            [this](const QString& message) { error_ = message; });
}

engine::ConversionProgress ItemProgress(const engine::AVC& engine) {
    return engine.Progress();
}

QString ItemOutput(const engine::AVC& engine) {
    return engine.LastLines().join(u'\n');
}

}  // namespace queue
