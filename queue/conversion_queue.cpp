#include "queue/conversion_queue.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "engine/avc.h"
#include "presets/apply_preset.h"
#include "queue/batch_collisions.h"
#include "queue/item_window.h"
#include "queue/parallel_runs.h"

namespace queue {

struct ConversionQueue::Entry {
    quint64 id = 0;
    // Shared with a lent engine, which keeps it as its last conversion.
    std::shared_ptr<engine::Conversion> conversion;
    // The catalogue's row for the request's preset, looked up once when the
    // request is set; null for a name outside the catalogue.
    const presets::Preset* preset = nullptr;
    // The state its counts are held under (see Tally): the conversion moves
    // on by itself when it ends, and a lent engine's owner may pause it.
    ItemState tallied = ItemState::Waiting;
    // While it runs: the engine it runs on, its own or the lent one, and
    // that engine's events bound to it.
    engine::AVC* engine = nullptr;
    std::unique_ptr<engine::AVC> ownEngine;
    QMetaObject::Connection converting;
    QMetaObject::Connection complete;
    // Its converter's temporary file, announced once, was told as a change.
    bool temporaryTold = false;
    // Started since the queue's clock was last started.
    bool timed = false;
    // Its place in the queue, kept up to date when an earlier item goes.
    int index = 0;
    // What it keeps busy while it runs.
    int processors = 0;
    // Waiting when the current or last run started, or added while it ran.
    bool inRun = false;
    LentRun lent;
};

namespace {

// Below this many files the check takes well under a millisecond a hundred
// on a local disk and is done at once; from here it goes to another thread.
constexpr std::size_t kBackgroundCheckFrom = 256;

ShareKind ShareOf(ItemState state, bool ran) {
    if (engine::IsUnderWay(state)) {
        return ShareKind::Running;
    }
    if (state == ItemState::Waiting || state == ItemState::Missing) {
        return ShareKind::Waiting;
    }
    if (state == ItemState::Done) {
        return ShareKind::Done;
    }
    // Failed, cancelled or skipped; a refused item never ran.
    return ran ? ShareKind::Stopped : ShareKind::Excluded;
}

ItemShare ShareFor(ItemState state, const engine::Conversion& conversion, bool timed) {
    return {ShareOf(state, conversion.Ran()), conversion.Progress(), timed};
}

// Only a result that was or is being written can be overwritten by a later
// item; a failed run keeps the old destination.
bool ClaimsDestination(ItemState state) {
    return engine::IsUnderWay(state) || state == ItemState::Done;
}

}  // namespace

ConversionQueue::ConversionQueue(const QString& applicationDirectory, QObject* parent)
    : QObject(parent),
      applicationDirectory_(applicationDirectory),
      parallelRuns_(kFollowTheWork),
      check_([this](std::vector<BatchRefusal> refusals) { OnChecked(refusals); }),
      onlineProcessors_(OnlineProcessors()) {}

ConversionQueue::~ConversionQueue() = default;

void ConversionQueue::SetParallelRuns(int runs) {
    parallelRuns_ = std::max(kFollowTheWork, runs);
    emit ListChanged();
    FillSlots();
}

// The file the preset writes is known before the start; empty when the
// preset is unknown.
void ConversionQueue::SetRequest(Entry& entry, const engine::ConversionRequest& request) {
    entry.preset = presets::FindPreset(request.preset);
    entry.conversion = std::make_shared<engine::Conversion>(
        request, entry.preset != nullptr
                     ? presets::PresetDestination(*entry.preset, ItemWindow(request))
                     : QString());
    entry.tallied = entry.conversion->State();
    entry.temporaryTold = false;
}

int ConversionQueue::Add(const engine::ConversionRequest& request, LentRun lent) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    SetRequest(*entry, request);
    entry->index = Count();
    entry->inRun = active_;
    entry->lent = lent;
    Tally(*entry, 1);
    entries_.push_back(std::move(entry));
    const int index = Count() - 1;
    emit ItemAdded(index);
    emit ListChanged();
    if (active_) {
        CheckAddedLater();
    }
    emit ProgressChanged();
    return index;
}

int ConversionQueue::AddKept(std::unique_ptr<engine::Conversion> kept) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->preset = presets::FindPreset(kept->Request().preset);
    if (kept->State() == ItemState::Running) {
        kept->Settle(ItemState::Waiting, kept->Reason());
    }
    entry->conversion = std::move(kept);
    entry->tallied = entry->conversion->State();
    // The run it belonged to is the last one, until the next starts.
    entry->inRun = true;
    entry->index = Count();
    Tally(*entry, 1);
    entries_.push_back(std::move(entry));
    const int index = Count() - 1;
    emit ItemAdded(index);
    emit ListChanged();
    emit ProgressChanged();
    return index;
}

bool ConversionQueue::Replace(int index, const engine::ConversionRequest& request) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    Entry& entry = *entries_[index];
    const ItemState state = entry.conversion->State();
    if (state != ItemState::Waiting && state != ItemState::Missing) {
        return false;
    }
    const QString reason = entry.conversion->Reason();
    Tally(entry, -1);
    SetRequest(entry, request);
    entry.conversion->Settle(state, reason);
    entry.tallied = state;
    Tally(entry, 1);
    emit ItemChanged(index);
    emit ListChanged();
    emit ProgressChanged();
    return true;
}

bool ConversionQueue::Redo(int index, const engine::ConversionRequest& request) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    const ItemState state = entries_[index]->conversion->State();
    if (state == ItemState::Waiting || engine::IsUnderWay(state)) {
        return false;
    }
    Tally(*entries_[index], -1);
    SetRequest(*entries_[index], request);
    entries_[index]->inRun = active_;
    Tally(*entries_[index], 1);
    firstWaiting_ = std::min(firstWaiting_, std::size_t(index));
    emit ItemChanged(index);
    emit ListChanged();
    if (active_) {
        RefuseCollisions();
        FillSlots();
    }
    emit ProgressChanged();
    return true;
}

bool ConversionQueue::Remove(int index) {
    if (index < 0 || index >= Count() || entries_[index]->engine != nullptr) {
        return false;
    }
    Tally(*entries_[std::size_t(index)], -1);
    entries_.erase(entries_.begin() + index);
    for (auto later = entries_.begin() + index; later != entries_.end(); ++later) {
        --(*later)->index;
    }
    if (std::size_t(index) < firstWaiting_) {
        --firstWaiting_;
    }
    emit ItemRemoved(index);
    emit ListChanged();
    emit ProgressChanged();
    FinishIfIdle();
    return true;
}

void ConversionQueue::Clear() {
    // From the end, so that the indexes told stay those of the list as it is.
    for (int index = Count() - 1; index >= 0; --index) {
        if (index >= Count()) {
            continue;  // a handler removed more
        }
        const ItemState state = entries_[index]->conversion->State();
        const bool finished = state != ItemState::Waiting && !engine::IsUnderWay(state);
        if (finished || (!active_ && state == ItemState::Waiting)) {
            Remove(index);
        }
    }
}

bool ConversionQueue::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count()) {
        return false;
    }
    if (from == to) {
        return true;
    }
    std::unique_ptr<Entry> moved = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(moved));
    const int first = std::min(from, to);
    for (int index = first; index <= std::max(from, to); ++index) {
        entries_[std::size_t(index)]->index = index;
    }
    firstWaiting_ = std::min(firstWaiting_, std::size_t(first));
    emit ItemMoved(from, to);
    emit ListChanged();
    return true;
}

void ConversionQueue::Start() {
    for (int index = 0; index < Count(); ++index) {
        Entry& entry = *entries_[std::size_t(index)];
        if (entry.conversion->State() == ItemState::Missing) {
            entry.conversion->Settle(ItemState::Waiting, entry.conversion->Reason());
            Retally(entry);
            firstWaiting_ = std::min(firstWaiting_, std::size_t(index));
            emit ItemChanged(index);
            emit ListChanged();
        }
    }
    if (!active_) {
        active_ = true;
        clock_.start();
        pausedMs_ = 0;
        pausedSince_.invalidate();
        for (const auto& entry : entries_) {
            Tally(*entry, -1);
            entry->timed = false;
            entry->inRun = entry->tallied == ItemState::Waiting;
            Tally(*entry, 1);
        }
    } else {
        for (const auto& entry : entries_) {
            Tally(*entry, -1);
            entry->inRun = entry->inRun || entry->tallied == ItemState::Waiting;
            Tally(*entry, 1);
        }
    }
    RefuseCollisions();
    FillSlots();
    FinishIfIdle();
}

void ConversionQueue::Cancel() {
    check_.Stop();
    checking_ = false;
    for (Entry* entry : std::vector<Entry*>(running_)) {
        entry->engine->CancelConvert();
        // Cancelled, a paused run goes on to its end.
        if (entry->tallied == ItemState::Paused) {
            Retally(*entry);
            emit ItemChanged(entry->index);
        }
    }
    UpdateClock();
    // A handler may remove items, so the next waiting one is looked up afresh.
    while (Entry* waiting = FirstWaiting()) {
        End(*waiting, ItemState::Cancelled, QString());
    }
    FinishIfIdle();
}

bool ConversionQueue::Pause(int index) {
    if (index < 0 || index >= Count() || entries_[index]->tallied != ItemState::Running) {
        return false;
    }
    SetPaused(*entries_[index], true);
    return true;
}

bool ConversionQueue::Resume(int index) {
    if (index < 0 || index >= Count() || entries_[index]->tallied != ItemState::Paused) {
        return false;
    }
    SetPaused(*entries_[index], false);
    return true;
}

void ConversionQueue::PauseAll() {
    for (Entry* entry : std::vector<Entry*>(running_)) {
        Pause(entry->index);
    }
}

void ConversionQueue::ResumeAll() {
    for (Entry* entry : std::vector<Entry*>(running_)) {
        Resume(entry->index);
    }
}

void ConversionQueue::SetPaused(Entry& entry, bool paused) {
    engine::AVC& engine = *entry.engine;
    if (paused) {
        engine.PauseConvert();
    } else {
        engine.ResumeConvert();
    }
    // A run that has just ended cannot be paused; its end is on its way.
    if (engine.IsPaused() != paused) {
        return;
    }
    Retally(entry);
    UpdateClock();
    emit ItemChanged(entry.index);
    emit ProgressChanged();
}

void ConversionQueue::UpdateClock() {
    const bool allPaused =
        !running_.empty() && stateCounts_[std::size_t(ItemState::Paused)] == int(running_.size());
    if (allPaused && !pausedSince_.isValid()) {
        pausedSince_.start();
    } else if (!allPaused && pausedSince_.isValid()) {
        pausedMs_ += pausedSince_.elapsed();
        pausedSince_.invalidate();
    }
}

double ConversionQueue::ElapsedSeconds() const {
    if (!clock_.isValid()) {
        return 0.0;
    }
    const qint64 paused = pausedMs_ + (pausedSince_.isValid() ? pausedSince_.elapsed() : 0);
    return double(clock_.elapsed() - paused) / 1000.0;
}

const engine::Conversion& ConversionQueue::Item(int index) const {
    return *entries_[std::size_t(index)]->conversion;
}

QueueProgress ConversionQueue::Progress() const {
    QueueProgress progress;
    const auto count = [this](ItemState state) { return stateCounts_[std::size_t(state)]; };
    for (const int count : stateCounts_) {
        progress.total += count;
    }
    // A missing file waits to be tried again.
    progress.waiting = count(ItemState::Waiting) + count(ItemState::Missing);
    progress.running = count(ItemState::Running);
    progress.paused = count(ItemState::Paused);
    progress.done = count(ItemState::Done);
    progress.failed = count(ItemState::Failed);
    progress.cancelled = count(ItemState::Cancelled);
    progress.refused = count(ItemState::Refused);
    progress.skipped = count(ItemState::Skipped);
    std::vector<ItemShare> running;
    for (const Entry* entry : running_) {
        running.push_back(ShareFor(entry->tallied, *entry->conversion, entry->timed));
    }
    const double elapsed = clock_.isValid() ? double(clock_.elapsed()) / 1000.0 : 0.0;
    const WeightedProgress weighted = WeighProgress(settled_, running, elapsed);
    progress.fraction = weighted.fraction;
    progress.secondsLeft = weighted.secondsLeft;
    return progress;
}

bool ConversionQueue::CountsInProgress(int index) const {
    const Entry& entry = *entries_[std::size_t(index)];
    return entry.inRun || entry.tallied == ItemState::Waiting;
}

bool ConversionQueue::IsLent(int index) const {
    return entries_[std::size_t(index)]->lent.engine != nullptr;
}

ConversionQueue::Entry* ConversionQueue::FirstWaiting() {
    while (firstWaiting_ < entries_.size() &&
           entries_[firstWaiting_]->conversion->State() != ItemState::Waiting) {
        ++firstWaiting_;
    }
    return firstWaiting_ < entries_.size() ? entries_[firstWaiting_].get() : nullptr;
}

bool ConversionQueue::HasRoom() const {
    if (running_.empty()) {
        return true;
    }
    return parallelRuns_ == kFollowTheWork ? runningProcessors_ < onlineProcessors_
                                           : int(running_.size()) < parallelRuns_;
}

// Only what counts in the progress of the run (see CountsInProgress) is
// counted; every change of what the predicate reads is bracketed by a pair.
void ConversionQueue::Tally(const Entry& entry, int sign) {
    if (!entry.inRun && entry.tallied != ItemState::Waiting) {
        return;
    }
    stateCounts_[std::size_t(entry.tallied)] += sign;
    // A run under way, paused or not, counts by its own progress; a settled
    // conversion's progress no longer changes.
    if (!engine::IsUnderWay(entry.tallied)) {
        settled_.Add(ShareFor(entry.tallied, *entry.conversion, entry.timed), sign);
    }
}

void ConversionQueue::Retally(Entry& entry) {
    Tally(entry, -1);
    entry.tallied = entry.conversion->State();
    Tally(entry, 1);
}

// The processors split among the runs that go on together once `starting`
// runs: the converter may cut a long video into that many segments, and a
// batch that already keeps every processor busy gets no more processes.
int ConversionQueue::ProcessorShare(const Entry& starting) const {
    int together = int(running_.size()) + 1;
    // Left to the work, the runs of this kind that keep the processors busy.
    const int limit =
        parallelRuns_ == kFollowTheWork
            ? ParallelRunsFor(onlineProcessors_, ProcessorsPerRun(starting.conversion->Request()))
            : parallelRuns_;
    for (auto after = entries_.begin() + starting.index + 1;
         after != entries_.end() && together < limit; ++after) {
        together += (*after)->conversion->State() == ItemState::Waiting ? 1 : 0;
    }
    return std::max(1, onlineProcessors_ / together);
}

// What runs or has been written comes first, so a waiting item is the later
// one of any pair it collides with; every item's input belongs to the batch.
void ConversionQueue::RefuseCollisions() {
    uncheckedAdded_ = false;
    std::vector<quint64> ids;
    std::vector<BatchJob> jobs;
    const auto append = [&](const Entry& entry, bool claims) {
        ids.push_back(entry.id);
        jobs.push_back({entry.conversion->Request().input,
                        claims ? entry.conversion->Destination() : QString()});
    };
    for (const auto& entry : entries_) {
        if (entry->conversion->State() != ItemState::Waiting) {
            append(*entry, ClaimsDestination(entry->conversion->State()));
        }
    }
    for (const auto& entry : entries_) {
        if (entry->conversion->State() == ItemState::Waiting) {
            append(*entry, true);
        }
    }
    if (jobs.size() < kBackgroundCheckFrom) {
        Refuse(ids, FindCollisions(jobs));
        return;
    }
    checking_ = true;
    checkedIds_ = std::move(ids);
    check_.Start(std::move(jobs));
}

void ConversionQueue::OnChecked(const std::vector<BatchRefusal>& refusals) {
    checking_ = false;
    Refuse(std::exchange(checkedIds_, {}), refusals);
    FillSlots();
    emit ProgressChanged();
    FinishIfIdle();
}

// Items removed since the check began are passed over.
void ConversionQueue::Refuse(const std::vector<quint64>& ids,
                             const std::vector<BatchRefusal>& refusals) {
    if (refusals.empty()) {
        return;
    }
    QHash<quint64, Entry*> byId;
    for (const auto& entry : entries_) {
        byId.insert(entry->id, entry.get());
    }
    // Every refusal is decided before a handler of the first can change the queue.
    std::vector<std::pair<quint64, QString>> refused;
    for (const BatchRefusal& refusal : refusals) {
        const quint64 id = ids[std::size_t(refusal.job)];
        const Entry* entry = byId.value(id);
        if (entry != nullptr && entry->conversion->State() == ItemState::Waiting) {
            refused.emplace_back(id, refusal.reason);
        }
    }
    for (const auto& [id, reason] : refused) {
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [id](const auto& entry) { return entry->id == id; });
        if (found != entries_.end() && (*found)->conversion->State() == ItemState::Waiting) {
            End(**found, ItemState::Refused, reason);
        }
    }
}

// A check walks the whole queue: one for all the files of a drop.
void ConversionQueue::CheckAddedLater() {
    if (uncheckedAdded_) {
        return;
    }
    uncheckedAdded_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FillSlots();
            FinishIfIdle();
        },
        Qt::QueuedConnection);
}

void ConversionQueue::FillSlots() {
    if (filling_) {
        return;  // the outer call goes on filling
    }
    if (uncheckedAdded_ && active_) {
        RefuseCollisions();
    }
    filling_ = true;
    while (active_ && !checking_ && HasRoom()) {
        Entry* next = FirstWaiting();
        if (next == nullptr) {
            break;
        }
        StartEntry(*next);
    }
    filling_ = false;
}

void ConversionQueue::StartEntry(Entry& entry) {
    std::unique_ptr<engine::AVC> own;
    if (entry.lent.engine == nullptr) {
        own = std::make_unique<engine::AVC>(applicationDirectory_);
        own->setStopWithOwner(stopWithOwner_);
    }
    engine::AVC& engine = own ? *own : *entry.lent.engine;
    Entry* const started = &entry;
    // Undone at the run's end: a lent engine outlives it and may serve another item.
    entry.converting = connect(&engine, &engine::AVC::Converting, this,
                               [this, started] { OnConverting(*started); });
    entry.complete =
        connect(&engine, &engine::AVC::Complete, this, [this, started] { OnComplete(*started); });

    engine.setProcessors(ProcessorShare(entry));
    engine.setConversion(entry.conversion);
    ItemWindow window(entry.conversion->Request());
    presets::PresetWindow& read = entry.lent.window != nullptr ? *entry.lent.window : window;
    if (entry.preset == nullptr) {
        presets::ShowPresetNotDefined(entry.conversion->Request().preset, read);
    } else {
        presets::ApplyPresetAndConvert(*entry.preset, read, engine,
                                       entry.conversion->Request().existing);
    }
    engine.setConversion(nullptr);
    if (!entry.conversion->Ran()) {
        disconnect(entry.converting);
        disconnect(entry.complete);
        // A failed check of the engine settled the conversion with its text.
        End(entry, ItemState::Failed,
            window.MessageShown() ? window.Message() : entry.conversion->Reason());
        return;
    }
    entry.engine = &engine;
    entry.ownEngine = std::move(own);
    entry.processors = ProcessorsPerRun(entry.conversion->Request());
    running_.push_back(&entry);
    runningProcessors_ += entry.processors;
    Tally(entry, -1);
    entry.tallied = entry.conversion->State();
    entry.timed = true;
    Tally(entry, 1);
    const int index = entry.index;
    // A file started beside paused ones (more runs allowed) sets the clock going.
    UpdateClock();
    emit ItemStarted(index);
    emit ItemChanged(index);
    emit ListChanged();
    emit ProgressChanged();
}

void ConversionQueue::OnConverting(Entry& entry) {
    const bool announced = !entry.temporaryTold && !entry.conversion->Temporary().isEmpty();
    entry.temporaryTold = entry.temporaryTold || announced;
    emit ItemChanged(entry.index);
    emit ItemProgressed(entry.index);
    if (announced) {
        emit ListChanged();
    }
    emit ProgressChanged();
}

void ConversionQueue::OnComplete(Entry& entry) {
    disconnect(entry.converting);
    disconnect(entry.complete);
    entry.engine = nullptr;
    // The engine is inside its Complete event: its own is released once that is over.
    if (entry.ownEngine) {
        entry.ownEngine->setParent(this);
        entry.ownEngine.release()->deleteLater();
    }
    running_.erase(std::find(running_.begin(), running_.end(), &entry));
    runningProcessors_ -= entry.processors;
    Ended(entry);
    UpdateClock();
    FillSlots();
    emit ProgressChanged();
    FinishIfIdle();
}

void ConversionQueue::End(Entry& entry, ItemState state, const QString& reason) {
    entry.conversion->Settle(state, reason);
    Ended(entry);
}

// The entry may be gone once the signals are out.
void ConversionQueue::Ended(Entry& entry) {
    Retally(entry);
    const int index = entry.index;
    emit ItemChanged(index);
    emit ItemEnded(index);
    emit ListChanged();
}

void ConversionQueue::FinishIfIdle() {
    if (active_ && !checking_ && running_.empty() && FirstWaiting() == nullptr) {
        active_ = false;
        emit Finished();
    }
}

}  // namespace queue
