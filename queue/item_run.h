#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "engine/avc.h"
#include "engine/conversion_progress.h"

namespace queue {

// One item's engine with a polling timer of its own, so runs never share a
// timer, or an engine lent for the run. A QObject so that an ended run can be
// released after the event that ended it has been delivered.
class ItemRun : public QObject {
    Q_OBJECT
  public:
    // stopWithOwner: the converter ends when this process dies.
    ItemRun(const QString& applicationDirectory, bool stopWithOwner, QObject* parent);
    // Runs on engine, which outlives the run and keeps its own settings.
    ItemRun(engine::AVC& engine, QObject* parent);
    ~ItemRun() override;

    engine::AVC& Engine() { return *engine_; }
    const engine::AVC& Engine() const { return *engine_; }
    // The text of the engine's last ErrorEvent.
    QString Error() const { return error_; }

  private:
    struct OwnEngine;

    void KeepErrors();

    std::unique_ptr<OwnEngine> own_;
    engine::AVC* engine_;
    QString error_;
};

// How far the engine's run has come.
engine::ConversionProgress ItemProgress(const engine::AVC& engine);

// What the engine kept of the converter's last words.
QString ItemOutput(const engine::AVC& engine);

}  // namespace queue
