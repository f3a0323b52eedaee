#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "engine/conversion.h"
#include "engine/conversion_request.h"
#include "queue/background_check.h"
#include "queue/queue_item.h"
#include "queue/queue_progress.h"

namespace engine {
class AVC;
}

namespace presets {
class PresetWindow;
}

namespace queue {

// What a front end may lend an item: the engine it runs on instead of one of
// its own (the engine must outlive the run, and keeps the item's conversion
// as its last one after), and the window the preset
// routine reads and shows its message in instead of the request.
struct LentRun {
    engine::AVC* engine = nullptr;
    presets::PresetWindow* window = nullptr;
};

// Files converted with their presets, up to ParallelRuns() at a time: each
// item is one conversion, which carries its request, state, reason and
// progress, run on an engine of its own or the one lent for it. Items start in their order;
// when one ends the next waiting one starts at once. Signals are delivered
// synchronously, inside the call or the engine event that caused them; a
// handler may add, remove, start or cancel, but must not destroy the queue.
// What a run's start or end costs does not grow with the length of the queue.
class ConversionQueue : public QObject {
    Q_OBJECT
  public:
    // The converter tool is "avformat.dll" in applicationDirectory.
    explicit ConversionQueue(const QString& applicationDirectory, QObject* parent = nullptr);
    // Running converters are left to finish on their own.
    ~ConversionQueue() override;

    // kFollowTheWork (the default: as many as keep the processors busy, see
    // parallel_runs.h) or a limit of at least 1. While the queue is active a
    // higher limit starts more items at once; a lower one lets the running
    // items finish.
    void SetParallelRuns(int runs);
    int ParallelRuns() const { return parallelRuns_; }

    // Off by default: a converter started from then on ends when this
    // process dies (the terminal front end), instead of finishing on its own.
    void SetStopWithOwner(bool stopWithOwner) { stopWithOwner_ = stopWithOwner; }

    // Appends a waiting item and returns its index. While the queue is
    // active the item is checked against the batch and started in its turn:
    // once control is back in the event loop, or before any other item
    // starts, so that files added together are checked together.
    int Add(const engine::ConversionRequest& request, LentRun lent = {});
    // Appends an item as it was kept across a restart: a conversion that
    // never ran here, waiting, missing or ended, with its reason. A
    // converting one is taken as waiting.
    int AddKept(std::unique_ptr<engine::Conversion> kept);
    // Gives a waiting (or missing) item another request (a preset or folder
    // chosen since it was added); false for an item in any other state.
    bool Replace(int index, const engine::ConversionRequest& request);
    // Puts a finished item back to waiting with request (another preset or
    // folder, or a second try); false for a waiting or converting item.
    bool Redo(int index, const engine::ConversionRequest& request);
    // Removes a waiting or finished item; a converting one stays (false).
    bool Remove(int index);
    // Removes the finished items, and the waiting ones too while the queue
    // is not active.
    void Clear();
    // Moves the item at from to the place to, counted as the list stands
    // afterwards; the waiting items start in the new order.
    bool Move(int from, int to);
    // Tries the missing items again; refuses the waiting items that would
    // overwrite an input or a result of the queue (a done item's destination
    // counts until it is removed), then starts the others with their presets.
    // A large batch is checked on another thread: the refusals and the first
    // starts come through the event loop, and until then nothing starts.
    void Start();
    // Stops every running item and cancels the waiting ones; a paused one
    // goes on again to end at once.
    void Cancel();
    // Stops a running item's processes where they stand, or lets a paused one
    // go on; false for an item in any other state. A paused item keeps its
    // place among the parallel runs, so nothing else starts meanwhile.
    bool Pause(int index);
    bool Resume(int index);
    // Every running item, or every paused one.
    void PauseAll();
    void ResumeAll();

    int Count() const { return int(entries_.size()); }
    const engine::Conversion& Item(int index) const;  // 0 <= index < Count()
    // Started and not yet finished.
    bool IsActive() const { return active_; }
    // The items of the current or last run (those waiting when it started
    // or added while it ran) and the items waiting now; what earlier runs
    // finished is left out.
    QueueProgress Progress() const;
    // Whether Progress() counts the item.
    bool CountsInProgress(int index) const;
    // The item runs on an engine lent for it: a front end's run of its own,
    // not part of the list kept across restarts.
    bool IsLent(int index) const;

  signals:
    void ItemAdded(int index);
    void ItemRemoved(int index);
    void ItemMoved(int from, int to);
    // Any change of the item: state, progress, reason.
    void ItemChanged(int index);
    // Its converter has started.
    void ItemStarted(int index);
    // Its engine told how far it has come (its Converting event).
    void ItemProgressed(int index);
    // It reached Done, Failed, Cancelled or Refused; once per item.
    void ItemEnded(int index);
    void ProgressChanged();
    // What is kept of the queue changed: an item was added, removed, moved,
    // given another request, started, announced its temporary file or ended,
    // or the number of parallel runs changed. Progress alone is not a change.
    void ListChanged();
    // Nothing runs and nothing waits any more after a Start.
    void Finished();

  private:
    struct Entry;

    Entry* FirstWaiting();
    bool HasRoom() const;
    // Takes back (-1) or adds (1) what the entry counts for in Progress;
    // around every change of its state, progress or timing.
    void Tally(const Entry& entry, int sign);
    // Moves the entry's counts to the state its conversion has reached.
    void Retally(Entry& entry);
    // Gives the entry a new waiting conversion for request.
    void SetRequest(Entry& entry, const engine::ConversionRequest& request);
    int ProcessorShare(const Entry& starting) const;
    void RefuseCollisions();
    void Refuse(const std::vector<quint64>& ids, const std::vector<BatchRefusal>& refusals);
    void OnChecked(const std::vector<BatchRefusal>& refusals);
    void CheckAddedLater();
    void FillSlots();
    void StartEntry(Entry& entry);
    void OnConverting(Entry& entry);
    void OnComplete(Entry& entry);
    // Settles the conversion of an entry that does not run, then Ended.
    void End(Entry& entry, ItemState state, const QString& reason);
    void Ended(Entry& entry);
    void FinishIfIdle();
    void SetPaused(Entry& entry, bool paused);
    // The queue's clock stands while every item that holds a run is paused.
    void UpdateClock();
    double ElapsedSeconds() const;

    QString applicationDirectory_;
    int parallelRuns_;
    bool stopWithOwner_ = false;
    std::vector<std::unique_ptr<Entry>> entries_;
    // Tells the entries of a check from the ones added or removed meanwhile.
    quint64 nextId_ = 0;
    BackgroundCheck check_;
    // The entries the running check was given, in its order.
    std::vector<quint64> checkedIds_;
    bool checking_ = false;
    // No entry before this one is waiting: items are added at the end, and
    // only leave that state but for a missing one Start tries again, which
    // moves this back to it.
    std::size_t firstWaiting_ = 0;
    std::vector<Entry*> running_;
    std::array<int, engine::kConversionStateCount> stateCounts_{};
    // The shares of the items that do not run.
    SettledShares settled_;
    // What the running items keep busy, of onlineProcessors_.
    int runningProcessors_ = 0;
    int onlineProcessors_;
    bool active_ = false;
    bool filling_ = false;
    // Items were added while active and are not checked against the batch yet.
    bool uncheckedAdded_ = false;
    QElapsedTimer clock_;
    QElapsedTimer pausedSince_;
    qint64 pausedMs_ = 0;
};

}  // namespace queue
