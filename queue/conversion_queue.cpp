#include "queue/conversion_queue.h"

#include <QHash>
#include <algorithm>
#include <utility>

#include "presets/apply_preset.h"
#include "queue/batch_collisions.h"
#include "queue/item_run.h"
#include "queue/item_window.h"
#include "queue/parallel_runs.h"

namespace queue {

struct ConversionQueue::Entry {
    quint64 id = 0;
    QueueItem item;
    std::unique_ptr<ItemRun> run;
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

constexpr const char kNoReason[] = "the converter gave no reason";

// Below this many files the check takes well under a millisecond a hundred
// on a local disk and is done at once; from here it goes to another thread.
constexpr std::size_t kBackgroundCheckFrom = 256;

ShareKind ShareOf(const QueueItem& item) {
    switch (item.state) {
        case ItemState::Waiting:
        case ItemState::Missing:
            return ShareKind::Waiting;
        case ItemState::Running:
        case ItemState::Paused:
            return ShareKind::Running;
        case ItemState::Done:
            return ShareKind::Done;
        case ItemState::Failed:
        case ItemState::Cancelled:
        case ItemState::Skipped:
            return item.ran ? ShareKind::Stopped : ShareKind::Excluded;
        case ItemState::Refused:
            break;
    }
    return ShareKind::Excluded;
}

ItemShare ShareFor(const QueueItem& item, bool timed) {
    return {ShareOf(item), item.progress, timed};
}

// Only a result that was or is being written can be overwritten by a later
// item; a failed run keeps the old destination.
bool ClaimsDestination(ItemState state) {
    return state == ItemState::Running || state == ItemState::Paused || state == ItemState::Done;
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

namespace {

void SetRequest(QueueItem& item, const engine::ConversionRequest& request) {
    static_cast<engine::ConversionRequest&>(item) = request;
    item.presetRow = presets::FindPreset(request.preset);
    item.destination = item.presetRow != nullptr
                           ? presets::PresetDestination(*item.presetRow, ItemWindow(item))
                           : QString();
}

}  // namespace

int ConversionQueue::Add(const engine::ConversionRequest& request, LentRun lent) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    SetRequest(entry->item, request);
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

int ConversionQueue::AddKept(const QueueItem& kept) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->item = kept;
    entry->item.presetRow = presets::FindPreset(kept.preset);
    entry->item.temporary.clear();
    // The run it belonged to is the last one, until the next starts.
    entry->inRun = true;
    if (kept.state == ItemState::Running) {
        entry->item.state = ItemState::Waiting;
    }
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
    if (index < 0 || index >= Count() ||
        (entries_[index]->item.state != ItemState::Waiting &&
         entries_[index]->item.state != ItemState::Missing)) {
        return false;
    }
    Tally(*entries_[index], -1);
    SetRequest(entries_[index]->item, request);
    Tally(*entries_[index], 1);
    emit ItemChanged(index);
    emit ListChanged();
    emit ProgressChanged();
    return true;
}

bool ConversionQueue::Redo(int index, const engine::ConversionRequest& request) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    QueueItem& item = entries_[index]->item;
    if (item.state == ItemState::Waiting || item.state == ItemState::Running ||
        item.state == ItemState::Paused) {
        return false;
    }
    Tally(*entries_[index], -1);
    item = QueueItem{};
    SetRequest(item, request);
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
    if (index < 0 || index >= Count() || entries_[index]->run) {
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
        const ItemState state = entries_[index]->item.state;
        const bool finished = state != ItemState::Waiting && state != ItemState::Running &&
                              state != ItemState::Paused;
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
        if (entries_[std::size_t(index)]->item.state == ItemState::Missing) {
            Tally(*entries_[std::size_t(index)], -1);
            entries_[std::size_t(index)]->item.state = ItemState::Waiting;
            Tally(*entries_[std::size_t(index)], 1);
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
            entry->inRun = entry->item.state == ItemState::Waiting;
            Tally(*entry, 1);
        }
    } else {
        for (const auto& entry : entries_) {
            Tally(*entry, -1);
            entry->inRun = entry->inRun || entry->item.state == ItemState::Waiting;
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
        entry->run->Engine().CancelConvert();
        // Cancelled, a paused run goes on to its end.
        if (entry->item.state == ItemState::Paused) {
            SetState(*entry, ItemState::Running);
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
    if (index < 0 || index >= Count() || entries_[index]->item.state != ItemState::Running) {
        return false;
    }
    SetPaused(*entries_[index], true);
    return true;
}

bool ConversionQueue::Resume(int index) {
    if (index < 0 || index >= Count() || entries_[index]->item.state != ItemState::Paused) {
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
    engine::AVC& engine = entry.run->Engine();
    if (paused) {
        engine.PauseConvert();
    } else {
        engine.ResumeConvert();
    }
    // A run that has just ended cannot be paused; its end is on its way.
    if (engine.IsPaused() != paused) {
        return;
    }
    SetState(entry, paused ? ItemState::Paused : ItemState::Running);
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

const QueueItem& ConversionQueue::Item(int index) const {
    return entries_[std::size_t(index)]->item;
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
        running.push_back(ShareFor(entry->item, entry->timed));
    }
    const double elapsed = clock_.isValid() ? double(clock_.elapsed()) / 1000.0 : 0.0;
    const WeightedProgress weighted = WeighProgress(settled_, running, elapsed);
    progress.fraction = weighted.fraction;
    progress.secondsLeft = weighted.secondsLeft;
    return progress;
}

bool ConversionQueue::CountsInProgress(int index) const {
    const Entry& entry = *entries_[std::size_t(index)];
    return entry.inRun || entry.item.state == ItemState::Waiting;
}

bool ConversionQueue::IsLent(int index) const {
    return entries_[std::size_t(index)]->lent.engine != nullptr;
}

ConversionQueue::Entry* ConversionQueue::FirstWaiting() {
    while (firstWaiting_ < entries_.size() &&
           entries_[firstWaiting_]->item.state != ItemState::Waiting) {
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
    if (!entry.inRun && entry.item.state != ItemState::Waiting) {
        return;
    }
    stateCounts_[std::size_t(entry.item.state)] += sign;
    // A run under way, paused or not, counts by its own progress.
    if (entry.item.state != ItemState::Running && entry.item.state != ItemState::Paused) {
        settled_.Add(ShareFor(entry.item, entry.timed), sign);
    }
}

// The processors split among the runs that go on together once `starting`
// runs: the converter may cut a long video into that many segments, and a
// batch that already keeps every processor busy gets no more processes.
int ConversionQueue::ProcessorShare(const Entry& starting) const {
    int together = int(running_.size()) + 1;
    // Left to the work, the runs of this kind that keep the processors busy.
    const int limit = parallelRuns_ == kFollowTheWork
                          ? ParallelRunsFor(onlineProcessors_, ProcessorsPerRun(starting.item))
                          : parallelRuns_;
    for (auto after = entries_.begin() + starting.index + 1;
         after != entries_.end() && together < limit; ++after) {
        together += (*after)->item.state == ItemState::Waiting ? 1 : 0;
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
        jobs.push_back({entry.item.input, claims ? entry.item.destination : QString()});
    };
    for (const auto& entry : entries_) {
        if (entry->item.state != ItemState::Waiting) {
            append(*entry, ClaimsDestination(entry->item.state));
        }
    }
    for (const auto& entry : entries_) {
        if (entry->item.state == ItemState::Waiting) {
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
        if (entry != nullptr && entry->item.state == ItemState::Waiting) {
            refused.emplace_back(id, refusal.reason);
        }
    }
    for (const auto& [id, reason] : refused) {
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [id](const auto& entry) { return entry->id == id; });
        if (found != entries_.end() && (*found)->item.state == ItemState::Waiting) {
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
    auto run = entry.lent.engine != nullptr
                   ? std::make_unique<ItemRun>(*entry.lent.engine, this)
                   : std::make_unique<ItemRun>(applicationDirectory_, stopWithOwner_, this);
    engine::AVC& engine = run->Engine();
    Entry* const started = &entry;
    // Bound to the run: a lent engine outlives it and may serve another item.
    connect(&engine, &engine::AVC::Converting, run.get(),
            [this, started] { OnConverting(*started); });
    connect(&engine, &engine::AVC::Complete, run.get(), [this, started] { OnComplete(*started); });

    engine.setProcessors(ProcessorShare(entry));
    ItemWindow window(entry.item);
    presets::PresetWindow& read = entry.lent.window != nullptr ? *entry.lent.window : window;
    if (entry.item.presetRow == nullptr) {
        presets::ShowPresetNotDefined(entry.item.preset, read);
    } else {
        presets::ApplyPresetAndConvert(*entry.item.presetRow, read, engine, entry.item.existing);
    }
    if (window.MessageShown()) {
        End(entry, ItemState::Failed, window.Message());
        return;
    }
    if (!engine.IsRunning()) {
        End(entry, ItemState::Failed, run->Error());
        return;
    }
    entry.run = std::move(run);
    entry.processors = ProcessorsPerRun(entry.item);
    running_.push_back(&entry);
    runningProcessors_ += entry.processors;
    Tally(entry, -1);
    entry.item.state = ItemState::Running;
    entry.item.ran = true;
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
    entry.item.progress = ItemProgress(entry.run->Engine());
    const QByteArray temporary = entry.run->Engine().AnnouncedTemporary();
    const bool announced = temporary != entry.item.temporary;
    entry.item.temporary = temporary;
    emit ItemChanged(entry.index);
    emit ItemProgressed(entry.index);
    if (announced) {
        emit ListChanged();
    }
    emit ProgressChanged();
}

void ConversionQueue::OnComplete(Entry& entry) {
    // The engine is inside its Complete event: it is released once that is over.
    ItemRun* run = entry.run.release();
    run->deleteLater();
    running_.erase(std::find(running_.begin(), running_.end(), &entry));
    runningProcessors_ -= entry.processors;
    const engine::AVC& engine = run->Engine();
    disconnect(&engine, nullptr, run, nullptr);
    entry.item.progress = ItemProgress(engine);
    entry.item.converterOutput = ItemOutput(engine);
    entry.item.leftoverNotice = engine.LastLeftoverNotice();
    switch (engine.LastOutcome()) {
        case engine::ConversionState::Done:
            // A kept-both result went beside the file asked for.
            entry.item.destination = engine.LastDestination();
            End(entry, ItemState::Done, QString());
            break;
        case engine::ConversionState::Cancelled:
            End(entry, ItemState::Cancelled, QString());
            break;
        case engine::ConversionState::Skipped:
            End(entry, ItemState::Skipped, engine.LastMessage());
            break;
        case engine::ConversionState::Waiting:
        case engine::ConversionState::Running:
        case engine::ConversionState::Paused:
        case engine::ConversionState::Missing:
        case engine::ConversionState::Failed:
        case engine::ConversionState::Refused: {
            const QString message = engine.LastMessage();
            End(entry, ItemState::Failed,
                message.isEmpty() ? QString::fromLatin1(kNoReason) : message);
            break;
        }
    }
    UpdateClock();
    FillSlots();
    emit ProgressChanged();
    FinishIfIdle();
}

// The entry may be gone once the signals are out.
void ConversionQueue::End(Entry& entry, ItemState state, const QString& reason) {
    Tally(entry, -1);
    entry.item.state = state;
    entry.item.reason = reason;
    entry.item.temporary.clear();
    Tally(entry, 1);
    const int index = entry.index;
    emit ItemChanged(index);
    emit ItemEnded(index);
    emit ListChanged();
}

void ConversionQueue::SetState(Entry& entry, ItemState state) {
    Tally(entry, -1);
    entry.item.state = state;
    Tally(entry, 1);
}

void ConversionQueue::FinishIfIdle() {
    if (active_ && !checking_ && running_.empty() && FirstWaiting() == nullptr) {
        active_ = false;
        emit Finished();
    }
}

}  // namespace queue
