#include "queue/conversion_queue.h"

#include <QHash>
#include <algorithm>
#include <thread>
#include <utility>

#include "presets/apply_preset.h"
#include "queue/batch_collisions.h"
#include "queue/item_run.h"
#include "queue/item_window.h"

namespace queue {

struct ConversionQueue::Entry {
    quint64 id = 0;
    QueueItem item;
    std::unique_ptr<ItemRun> run;
    // Started since the queue's clock was last started.
    bool timed = false;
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

// Only a result that was or is being written can be overwritten by a later
// item; a failed run keeps the old destination.
bool ClaimsDestination(ItemState state) {
    return state == ItemState::Running || state == ItemState::Paused || state == ItemState::Done;
}

}  // namespace

int ParallelRunsFor(int onlineProcessors) {
    return std::max(1, onlineProcessors / 2);
}

int DefaultParallelRuns() {
    return ParallelRunsFor(int(std::thread::hardware_concurrency()));
}

ConversionQueue::ConversionQueue(const QString& applicationDirectory, QObject* parent)
    : QObject(parent),
      applicationDirectory_(applicationDirectory),
      parallelRuns_(DefaultParallelRuns()),
      check_([this](std::vector<BatchRefusal> refusals) { OnChecked(refusals); }) {}

ConversionQueue::~ConversionQueue() = default;

void ConversionQueue::SetParallelRuns(int runs) {
    parallelRuns_ = std::max(1, runs);
    emit ListChanged();
    FillSlots();
}

namespace {

void SetRequest(QueueItem& item, const ItemRequest& request) {
    static_cast<ItemRequest&>(item) = request;
    item.presetRow = presets::FindPreset(request.preset);
    item.destination = item.presetRow != nullptr
                           ? presets::PresetDestination(*item.presetRow, ItemWindow(item))
                           : QString();
}

}  // namespace

int ConversionQueue::Add(const ItemRequest& request, LentRun lent) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    SetRequest(entry->item, request);
    entry->inRun = active_;
    entry->lent = lent;
    entries_.push_back(std::move(entry));
    const int index = Count() - 1;
    emit ItemAdded(index);
    emit ListChanged();
    if (active_) {
        RefuseCollisions();
        FillSlots();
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
    entries_.push_back(std::move(entry));
    const int index = Count() - 1;
    emit ItemAdded(index);
    emit ListChanged();
    emit ProgressChanged();
    return index;
}

bool ConversionQueue::Replace(int index, const ItemRequest& request) {
    if (index < 0 || index >= Count() ||
        (entries_[index]->item.state != ItemState::Waiting &&
         entries_[index]->item.state != ItemState::Missing)) {
        return false;
    }
    SetRequest(entries_[index]->item, request);
    emit ItemChanged(index);
    emit ListChanged();
    emit ProgressChanged();
    return true;
}

bool ConversionQueue::Redo(int index, const ItemRequest& request) {
    if (index < 0 || index >= Count()) {
        return false;
    }
    QueueItem& item = entries_[index]->item;
    if (item.state == ItemState::Waiting || item.state == ItemState::Running ||
        item.state == ItemState::Paused) {
        return false;
    }
    item = QueueItem{};
    SetRequest(item, request);
    entries_[index]->inRun = active_;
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
    entries_.erase(entries_.begin() + index);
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
    emit ItemMoved(from, to);
    emit ListChanged();
    return true;
}

void ConversionQueue::Start() {
    for (int index = 0; index < Count(); ++index) {
        if (entries_[std::size_t(index)]->item.state == ItemState::Missing) {
            entries_[std::size_t(index)]->item.state = ItemState::Waiting;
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
            entry->timed = false;
            entry->inRun = entry->item.state == ItemState::Waiting;
        }
    } else {
        for (const auto& entry : entries_) {
            entry->inRun = entry->inRun || entry->item.state == ItemState::Waiting;
        }
    }
    RefuseCollisions();
    FillSlots();
    FinishIfIdle();
}

void ConversionQueue::Cancel() {
    check_.Stop();
    checking_ = false;
    for (const auto& entry : entries_) {
        if (entry->run) {
            entry->run->Engine().CancelConvert();
            if (entry->item.state == ItemState::Paused) {
                entry->item.state = ItemState::Running;
                emit ItemChanged(IndexOf(entry.get()));
            }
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
    for (int index = 0; index < Count(); ++index) {
        Pause(index);
    }
}

void ConversionQueue::ResumeAll() {
    for (int index = 0; index < Count(); ++index) {
        Resume(index);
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
    entry.item.state = paused ? ItemState::Paused : ItemState::Running;
    UpdateClock();
    emit ItemChanged(IndexOf(&entry));
    emit ProgressChanged();
}

void ConversionQueue::UpdateClock() {
    const bool anyRun = RunningCount() > 0;
    const bool allPaused =
        anyRun && std::all_of(entries_.begin(), entries_.end(), [](const auto& entry) {
            return !entry->run || entry->item.state == ItemState::Paused;
        });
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
    std::vector<ItemShare> shares;
    for (int index = 0; index < Count(); ++index) {
        if (!CountsInProgress(index)) {
            continue;
        }
        const auto& entry = entries_[std::size_t(index)];
        const QueueItem& item = entry->item;
        ++progress.total;
        switch (item.state) {
            case ItemState::Waiting:
            case ItemState::Missing:
                ++progress.waiting;
                break;
            case ItemState::Running:
                ++progress.running;
                break;
            case ItemState::Paused:
                ++progress.paused;
                break;
            case ItemState::Done:
                ++progress.done;
                break;
            case ItemState::Failed:
                ++progress.failed;
                break;
            case ItemState::Cancelled:
                ++progress.cancelled;
                break;
            case ItemState::Refused:
                ++progress.refused;
                break;
            case ItemState::Skipped:
                ++progress.skipped;
                break;
        }
        shares.push_back({ShareOf(item), item.progress, entry->timed});
    }
    const WeightedProgress weighted = WeighProgress(shares, ElapsedSeconds());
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

ConversionQueue::Entry* ConversionQueue::FirstWaiting() const {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [](const auto& entry) {
        return entry->item.state == ItemState::Waiting;
    });
    return found == entries_.end() ? nullptr : found->get();
}

int ConversionQueue::IndexOf(const Entry* entry) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [entry](const auto& each) { return each.get() == entry; });
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

int ConversionQueue::RunningCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [](const auto& entry) { return entry->run != nullptr; }));
}

// The processors split among the runs that go on together once `starting`
// runs: the converter may cut a long video into that many segments, and a
// batch that already keeps every processor busy gets no more processes.
int ConversionQueue::ProcessorShare(const Entry& starting) const {
    int together = RunningCount() + 1;
    auto after = std::find_if(entries_.begin(), entries_.end(),
                              [&starting](const auto& each) { return each.get() == &starting; });
    for (after = after == entries_.end() ? after : after + 1;
         after != entries_.end() && together < parallelRuns_; ++after) {
        together += (*after)->item.state == ItemState::Waiting ? 1 : 0;
    }
    return std::max(1, int(std::thread::hardware_concurrency()) / together);
}

// What runs or has been written comes first, so a waiting item is the later
// one of any pair it collides with; every item's input belongs to the batch.
void ConversionQueue::RefuseCollisions() {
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

void ConversionQueue::FillSlots() {
    if (filling_) {
        return;  // the outer call goes on filling
    }
    filling_ = true;
    while (active_ && !checking_ && RunningCount() < parallelRuns_) {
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
    entry.item.state = ItemState::Running;
    entry.item.ran = true;
    entry.timed = true;
    // A file started beside paused ones (more runs allowed) sets the clock going.
    UpdateClock();
    const int index = IndexOf(&entry);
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
    const int index = IndexOf(&entry);
    emit ItemChanged(index);
    emit ItemProgressed(index);
    if (announced) {
        emit ListChanged();
    }
    emit ProgressChanged();
}

void ConversionQueue::OnComplete(Entry& entry) {
    // The engine is inside its Complete event: it is released once that is over.
    ItemRun* run = entry.run.release();
    run->deleteLater();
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
    entry.item.state = state;
    entry.item.reason = reason;
    entry.item.temporary.clear();
    const int index = IndexOf(&entry);
    emit ItemChanged(index);
    emit ItemEnded(index);
    emit ListChanged();
}

void ConversionQueue::FinishIfIdle() {
    if (active_ && !checking_ && RunningCount() == 0 && FirstWaiting() == nullptr) {
        active_ = false;
        emit Finished();
    }
}

}  // namespace queue
