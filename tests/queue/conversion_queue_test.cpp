// The queue with a stand-in converter: limits, order, failures, cancel, refusals.
#include "queue/conversion_queue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

#include "engine/avc.h"
#include "queue/kept_queue.h"
#include "queue/parallel_runs.h"
#include "queue_fixture.h"
#include "tests/presets/fake_window.h"

namespace {

using queue::ConversionQueue;
using queue::ItemState;
using test_support::ReadFile;

// The parameter is the limit handed to SetParallelRuns, so the test below runs once per limit from
// 1 to 3.
class ParallelRunsTest : public QueueTest, public ::testing::WithParamInterface<int> {};

// Six held inputs outnumber the largest limit, so the limit and not the supply decides how many
// run. With a limit of 2, Progress must read 2 running and 4 waiting straight after Start, because
// a batch this small is decided inside that call.
TEST_P(ParallelRunsTest, NeverMoreThanTheLimitRunAndTheLimitIsUsed) {
    const int limit = GetParam();
    queue_.SetParallelRuns(limit);
    QStringList inputs;
    for (int i = 0; i < 6; ++i) {
        // The run stays at this step until Release creates the file of that name, the input path
        // plus ".go", so the counts after Start cannot change under the test.
        inputs << Input(QStringLiteral("%1.wav").arg(i), {"waitfor {input}.go"});
        Add(inputs.last());
    }
    queue_.Start();
    EXPECT_EQ(queue_.Progress().running, limit);
    EXPECT_EQ(queue_.Progress().waiting, 6 - limit);
    for (const QString& input : inputs) {
        Release(input);
    }
    ASSERT_TRUE(WaitForFinished());
    // The fixture counts starts and ends by the queue's signals and must reach the limit exactly.
    // The log is written by the processes themselves, and one may not have logged its start while
    // the queue already counts it, so the next check is only an upper bound.
    EXPECT_EQ(mostRunning_, limit);
    EXPECT_LE(MostConcurrentRuns(), limit);
    EXPECT_EQ(States(), QStringList(6, "Done"));
}

INSTANTIATE_TEST_SUITE_P(Limits, ParallelRunsTest, ::testing::Values(1, 2, 3));

// With two slots, a.wav holds one while the others pass through the second. The order of the start
// events shows that the order of ending has no say in who comes next.
TEST_F(QueueTest, ItemsStartInTheirOrderAndTheNextStartsAsOneEnds) {
    queue_.SetParallelRuns(2);
    // The first runs longest, so later items overtake it in ending, not in starting.
    Add(Input("a.wav", {"sleep 900"}));
    for (const char* name : {"b.wav", "c.wav", "d.wav", "e.wav"}) {
        Add(Input(name));
    }
    // Checked once the ending event is over, before any later engine tick.
    QList<int> runningAfterEnds;
    QObject::connect(&queue_, &ConversionQueue::ItemEnded, [this, &runningAfterEnds](int) {
        QTimer::singleShot(0, [this, &runningAfterEnds] {
            // A full pair can be expected only while something still waits. When b.wav ends, c.wav
            // takes its slot and d.wav and e.wav wait, so 2 must run; once nothing waits the
            // number may fall and is not sampled.
            if (queue_.Progress().waiting > 0) {
                runningAfterEnds << queue_.Progress().running;
            }
        });
    });
    ASSERT_TRUE(StartAndWait());
    const QStringList starts = events_.filter(QRegularExpression("^start "));
    EXPECT_EQ(starts, (QStringList{"start a.wav", "start b.wav", "start c.wav", "start d.wav",
                                   "start e.wav"}));
    // Without a single sample the loop below would pass having checked nothing.
    EXPECT_FALSE(runningAfterEnds.isEmpty());
    for (int running : runningAfterEnds) {
        EXPECT_EQ(running, 2);
    }
    EXPECT_EQ(finished_, 1);
}

struct FailureCase {
    const char* title;
    QStringList steps;
    const char* preset;
    const char* reason;
};

// GoogleTest finds this overload by argument lookup and prints the title for a failing case,
// instead of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.title;
}

class FailureInTheMiddleTest : public QueueTest,
                               public ::testing::WithParamInterface<FailureCase> {};

// The bad item sits third of five with two running at a time, so good items come both before and
// after it. The failure must neither stop the queue nor hold its slot, or d.wav and e.wav would
// not be done.
TEST_P(FailureInTheMiddleTest, TheOthersGoOn) {
    const FailureCase& c = GetParam();
    queue_.SetParallelRuns(2);
    Add(Input("a.wav"));
    Add(Input("b.wav"));
    Add(Input("c.wav", c.steps), c.preset);
    Add(Input("d.wav"));
    Add(Input("e.wav"));
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), (QStringList{"Done", "Done", "Failed", "Done", "Done"}));
    EXPECT_EQ(queue_.Item(2).Reason(), c.reason);
    for (const char* done : {"a.mp3", "b.mp3", "d.mp3", "e.mp3"}) {
        EXPECT_TRUE(QFileInfo::exists(OutputDirectory() + "/" + done)) << done;
    }
    const queue::QueueProgress progress = queue_.Progress();
    EXPECT_EQ(progress.done, 4);
    EXPECT_EQ(progress.failed, 1);
    EXPECT_EQ(progress.total, 5);
    EXPECT_EQ(progress.running + progress.waiting, 0);
    // A failed item counts as dealt with: 4 done and 1 failed of 5 make the fraction 1.0, so
    // progress reaches its end in spite of the failure.
    EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
}

// The reason is the converter's own error text if it wrote some, else a fixed sentence. The third
// case has no failing step, so only the unknown preset can make it fail.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureInTheMiddleTest,
    ::testing::Values(FailureCase{"the converter says why",
                                  {"err Invalid data found when processing input\\n", "exit 1"},
                                  "MP3 Sound (MP3)",
                                  "Invalid data found when processing input"},
                      FailureCase{"the converter says nothing",
                                  {"exit 1"},
                                  "MP3 Sound (MP3)",
                                  "the converter gave no reason"},
                      FailureCase{"the preset is unknown",
                                  {},
                                  "MP3 Sound (MP4)",
                                  "Error: MP3 Sound (MP4) is not defined."}));

// The text the converter wrote stays readable on the item after the run. Ran is true here because
// a process was started, unlike a failure found before any start.
TEST_F(QueueTest, TheConverterLinesOfAFailureAreKept) {
    Add(Input("bad.wav", {"err Invalid data found when processing input\\n", "exit 1"}));
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(queue_.Item(0).LastLines().join(u'\n'), "Invalid data found when processing input");
    EXPECT_TRUE(queue_.Item(0).Ran());
}

// Cancel treats the two kinds of item differently. Waiting ones become Cancelled inside the call,
// while running ones still read Converting until their process has ended, which takes the event
// loop.
TEST_F(QueueTest, CancelStopsTheRunningAndTheWaiting) {
    queue_.SetParallelRuns(2);
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) {
        Add(Input(name, {"waitfor {input}.go"}));
    }
    queue_.Start();
    // Both processes must have logged their start before the cancel, otherwise one could be
    // stopped too early to leave the lines compared below.
    ASSERT_TRUE(WaitUntil([this] { return StandInLog().size() == 2; }));
    queue_.Cancel();
    EXPECT_EQ(States(),
              (QStringList{"Converting", "Converting", "Cancelled", "Cancelled", "Cancelled"}));
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), QStringList(5, "Cancelled"));
    EXPECT_EQ(finished_, 1);
    QStringList runs = StandInLog();
    runs.sort();  // parallel runs write in either order
    EXPECT_EQ(runs, (QStringList{"end a.wav", "end b.wav", "start a.wav", "start b.wav"}));
    // The ids come from the start lines of the log. An item that reads Cancelled is not enough:
    // the process behind it has to be gone and collected as well.
    for (qint64 pid : StandInPids()) {
        EXPECT_TRUE(test_support::ProcessCollected(pid_t(pid))) << pid;
    }
    EXPECT_EQ(queue_.Progress().cancelled, 5);
}

// Both results go to the input folder under the name song.mp3. For song.wav that would overwrite
// another input, and for song.mp3 its own source, so neither may run, whatever the order they were
// added in.
TEST_F(QueueTest, AnInputAndTheResultOfAnotherInOneFolderAreBothRefused) {
    const QString wav = Input("song.wav");
    const QString mp3 = Input("song.mp3");
    const QByteArray original = ReadFile(mp3);
    queue_.Add({wav, "MP3 Sound (MP3)", Path("in"), {}});
    queue_.Add({mp3, "MP3 Sound (MP3)", Path("in"), {}});
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), (QStringList{"Refused", "Refused"}));
    EXPECT_EQ(queue_.Item(0).Reason(),
              wav + " would be converted to " + mp3 + ", which is an input of this batch");
    // The bytes were read before the run, so a converter that had touched the file would show
    // here.
    EXPECT_EQ(ReadFile(mp3), original);
    EXPECT_TRUE(StandInLog().isEmpty());
    // A refused item gets an end event with no start event before it, so listeners must not expect
    // the two in pairs.
    EXPECT_EQ(events_, (QStringList{"end song.wav Refused", "end song.mp3 Refused"}));
}

// Both inputs lead to clip.mp3 in the output folder. The item added first keeps the name and the
// later one is refused, with a reason that names the input already using it.
TEST_F(QueueTest, TwoInputsOfOneNameIntoOneFolderConvertOnce) {
    const QString first = Input("a/clip.avi");
    const QString second = Input("b/clip.avi");
    Add(first);
    Add(second);
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), (QStringList{"Done", "Refused"}));
    const QString destination = OutputDirectory() + "/clip.mp3";
    EXPECT_EQ(queue_.Item(1).Reason(), second + " would be converted to " + destination +
                                           ", which " + first + " is converted to already");
    // The text carries the input's name only, which is clip.avi for both, so the single pair of
    // log lines below is what proves that one conversion ran.
    EXPECT_EQ(ReadFile(destination), "converted clip.avi\n");
    EXPECT_EQ(StandInLog(), (QStringList{"start clip.avi", "end clip.avi"}));
}

// Enough files for the check to leave the event loop.
constexpr int kLargeBatch = 300;

// A held first item, a pair that collides, and plain files after them.
class LargeBatchTest : public QueueTest {
  protected:
    // Item 0 is held, and with one slot it keeps the plain files waiting. Items 1 and 2 collide
    // over song.mp3 in the input folder. The rest are named after their own index, from 3.wav at
    // index 3 to 299.wav at index 299, and the tests rely on that.
    void AddLargeBatch() {
        queue_.SetParallelRuns(1);
        Add(Input("first.wav", {"waitfor {input}.go"}));
        queue_.Add({Input("song.wav"), "MP3 Sound (MP3)", Path("in"), {}});
        queue_.Add({Input("song.mp3"), "MP3 Sound (MP3)", Path("in"), {}});
        while (queue_.Count() < kLargeBatch) {
            Add(Input(QStringLiteral("%1.wav").arg(queue_.Count())));
        }
    }
};

// Right after Start all 300 items still wait, while the queue already counts as active. Once the
// answer is in, item 0 runs and items 1 and 2 are refused, which leaves 300 - 3 = 297 waiting.
TEST_F(LargeBatchTest, IsCheckedOffTheEventLoopAndStartsWithItsAnswer) {
    AddLargeBatch();
    queue_.Start();
    // Nothing is decided inside the call: the answer comes through the event loop.
    EXPECT_TRUE(queue_.IsActive());
    EXPECT_EQ(queue_.Progress().waiting, kLargeBatch);
    // Item 0 can run only after the answer was taken, so its state is the sign that the refusals
    // are decided too.
    ASSERT_TRUE(WaitUntil([this] { return queue_.Item(0).State() == ItemState::Running; }));
    EXPECT_EQ(StateName(queue_.Item(1).State()), QStringLiteral("Refused"));
    EXPECT_EQ(StateName(queue_.Item(2).State()), QStringLiteral("Refused"));
    EXPECT_EQ(queue_.Progress().waiting, kLargeBatch - 3);
    // The first item was never released, so the queue could not finish by itself; cancelling ends
    // the held run and spares the other 297.
    queue_.Cancel();
    ASSERT_TRUE(WaitForFinished());
}

// No process exists yet, so there is nothing to wait for: Cancel itself makes the queue idle and
// emits Finished, before control returns to the event loop.
TEST_F(LargeBatchTest, CancelDuringTheCheckStartsNothing) {
    AddLargeBatch();
    queue_.Start();
    queue_.Cancel();
    EXPECT_FALSE(queue_.IsActive());
    EXPECT_EQ(finished_, 1);
    // An answer already on its way is not taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(States(), QStringList(kLargeBatch, "Cancelled"));
    // Still 1 after the events were processed: a late answer that was taken would start items or
    // announce a second end.
    EXPECT_EQ(finished_, 1);
    EXPECT_TRUE(StandInLog().isEmpty());
}

// The late file gets index 300, one past the batch. It loses against 299.wav at index 299, since
// the earlier item keeps the destination, so the check must cover files that arrive after Start.
TEST_F(LargeBatchTest, AFileAddedDuringTheCheckIsCheckedWithTheOthers) {
    AddLargeBatch();
    queue_.Start();
    // Its result would replace the one 299.wav makes.
    queue_.Add({Input("299.mp3"), "MP3 Sound (MP3)", OutputDirectory(), {}});
    ASSERT_TRUE(WaitUntil([this] { return queue_.Item(0).State() == ItemState::Running; }));
    EXPECT_EQ(StateName(queue_.Item(kLargeBatch).State()), QStringLiteral("Refused"));
    EXPECT_EQ(StateName(queue_.Item(kLargeBatch - 1).State()), QStringLiteral("Waiting"));
    queue_.Cancel();
    ASSERT_TRUE(WaitForFinished());
}

TEST_F(LargeBatchTest, AQueueGoneDuringTheCheckLeavesNothingBehind) {
    // A queue of its own is needed because the fixture's queue_ lives until the test is over. The
    // fixture's counters are not connected to this one, so the log alone tells whether something
    // ran.
    auto queue = std::make_unique<ConversionQueue>(Path("app"));
    for (int i = 0; i < kLargeBatch; ++i) {
        queue->Add(
            {Input(QStringLiteral("%1.wav").arg(i)), "MP3 Sound (MP3)", OutputDirectory(), {}});
    }
    queue->Start();
    // The queue is destroyed between the start of the check and its answer. Processing events
    // afterwards gives a pending answer the chance to arrive, and it must not reach the destroyed
    // object.
    queue.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(StandInLog().isEmpty());
}

TEST_F(QueueTest, AFileAddedLaterMayNotOverwriteAResultOfTheQueue) {
    Add(Input("a/clip.avi"));
    ASSERT_TRUE(StartAndWait());
    Add(Input("b/clip.avi"));
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), (QStringList{"Done", "Refused"}));
    // The second run had only a refused item, yet it also ends with Finished.
    EXPECT_EQ(finished_, 2);
}

// An item added to an active queue needs no second Start. With one slot it waits for a.wav to end,
// and both belong to one run, so Finished comes once.
TEST_F(QueueTest, AFileAddedWhileTheQueueRunsStartsInItsTurn) {
    queue_.SetParallelRuns(1);
    const QString held = Input("a.wav", {"waitfor {input}.go"});
    Add(held);
    queue_.Start();
    Add(Input("b.wav"));
    EXPECT_EQ(States(), (QStringList{"Converting", "Waiting"}));
    Release(held);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), (QStringList{"Done", "Done"}));
    EXPECT_EQ(finished_, 1);
}

// Files added while the queue runs are checked together, before any starts.
TEST_F(QueueTest, FilesAddedWhileTheQueueRunsAreCheckedBeforeTheyStart) {
    // Three slots leave two free beside the held item, so nothing but the check stands between the
    // added files and their start.
    queue_.SetParallelRuns(3);
    const QString held = Input("a/clip.avi", {"waitfor {input}.go"});
    Add(held);
    queue_.Start();
    Add(Input("b/clip.avi"));
    Add(Input("c/other.avi"));
    // The held item still owns clip.mp3 at this point. The colliding file must be refused and the
    // harmless one done while it runs, so one refusal does not hold up the other.
    ASSERT_TRUE(WaitUntil([&] {
        return States() == QStringList{"Converting", "Refused", "Done"};
    })) << States().join(u' ').toStdString();
    Release(held);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), (QStringList{"Done", "Refused", "Done"}));
    // The refused one never started: both inputs are called clip.avi.
    EXPECT_EQ(StandInLog().count("start clip.avi"), 1);
    EXPECT_EQ(ReadFile(OutputDirectory() + "/clip.mp3"), "converted clip.avi\n");
}

// The queue keeps its counts and sums item by item: removing and adding
// after a run must leave them as a fresh count would.
TEST_F(QueueTest, ProgressFollowsRemovalsAndLaterItems) {
    Add(Input("a.wav"));
    Add(Input("b.wav"));
    Add(Input("c.wav"));
    ASSERT_TRUE(StartAndWait());
    // Removing a finished item takes it out of the sums too. Of three done, two are left, and
    // d.wav brings the total back to 3 with one waiting, so the fraction is 2/3.
    ASSERT_TRUE(queue_.Remove(1));
    Add(Input("d.wav"));
    const queue::QueueProgress progress = queue_.Progress();
    EXPECT_EQ(progress.total, 3);
    EXPECT_EQ(progress.done, 2);
    EXPECT_EQ(progress.waiting, 1);
    EXPECT_EQ(progress.running, 0);
    EXPECT_DOUBLE_EQ(progress.fraction, 2.0 / 3.0);
    ASSERT_TRUE(StartAndWait());
    // The second run counts its own file only.
    EXPECT_EQ(queue_.Progress().total, 1);
    EXPECT_EQ(queue_.Progress().done, 1);
    EXPECT_DOUBLE_EQ(queue_.Progress().fraction, 1.0);
}

// The item shows the file its run really wrote, not the one it asked for.
TEST_F(QueueTest, AKeptBothResultIsTheItemsDestination) {
    QDir().mkpath(OutputDirectory());
    QFile existing(OutputDirectory() + QStringLiteral("/clip.mp3"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's");
    existing.close();
    // The name clip.mp3 is already taken by a file the queue did not make. KeepBoth settles that
    // by giving the result a free name, here "clip (1).mp3", which is known for certain only once
    // the run has written it.
    engine::ConversionRequest request{.input = Input("clip.wav"),
                                      .preset = QStringLiteral("MP3 Sound (MP3)"),
                                      .outputDirectory = OutputDirectory(),
                                      .customControls = {},
                                      .existing = engine::ExistingDestination::KeepBoth};
    queue_.Add(request);
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), QStringList{"Done"});
    EXPECT_EQ(queue_.Item(0).Destination(), OutputDirectory() + QStringLiteral("/clip (1).mp3"));
    EXPECT_TRUE(QFile::exists(queue_.Item(0).Destination()));
}

// A running item cannot be removed, while a waiting or a finished one can. Indices close up after
// a removal: with b.wav gone, c.wav moves from 2 to 1, so a caller holding old indices has to
// adjust them.
TEST_F(QueueTest, OnlyItemsThatDoNotRunCanBeRemoved) {
    queue_.SetParallelRuns(1);
    const QString held = Input("a.wav", {"waitfor {input}.go"});
    Add(held);
    Add(Input("b.wav"));
    Add(Input("c.wav"));
    QList<int> removed;
    QObject::connect(&queue_, &ConversionQueue::ItemRemoved, [&](int index) { removed << index; });
    queue_.Start();
    EXPECT_FALSE(queue_.Remove(0));
    EXPECT_TRUE(queue_.Remove(1));
    EXPECT_FALSE(queue_.Remove(2));  // out of range now
    Release(held);
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), (QStringList{"Done", "Done"}));
    EXPECT_TRUE(queue_.Remove(0));
    // ItemRemoved carries the index the item had when it was removed, and the two refused calls
    // emit nothing.
    EXPECT_EQ(removed, (QList<int>{1, 0}));
    EXPECT_EQ(queue_.Count(), 1);
    EXPECT_EQ(QFileInfo(queue_.Item(0).Request().input).fileName(), "c.wav");
    EXPECT_FALSE(QFileInfo::exists(OutputDirectory() + "/b.mp3"));
}

// The destination is worked out when the item is added, before any start. For Custom Format the
// extension comes from Combo9, so b.avi leads to b.ogg, while the named preset beside it is not
// affected by those controls.
TEST_F(QueueTest, EachItemKeepsItsPresetAndCustomControls) {
    engine::CustomControlValues controls;
    controls.Combo9 = ".ogg";
    queue_.Add({Input("a.avi"), "MP3 Sound (MP3)", OutputDirectory(), {}});
    queue_.Add({Input("b.avi"), "Custom Format", OutputDirectory(), controls});
    EXPECT_EQ(queue_.Item(0).Destination(), OutputDirectory() + "/a.mp3");
    EXPECT_EQ(queue_.Item(1).Destination(), OutputDirectory() + "/b.ogg");
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(ReadFile(OutputDirectory() + "/b.ogg"), "converted b.avi\n");
}

// Finished must come even for an empty queue, and inside Start, or a caller that waits for it
// would wait forever.
TEST_F(QueueTest, AStartWithNothingToDoFinishesAtOnce) {
    queue_.Start();
    EXPECT_FALSE(queue_.IsActive());
    EXPECT_EQ(finished_, 1);
}

// With the file gone no process can be started, so the items fail within Start and the test needs
// no waiting. Ran stays false, which tells this failure from one the converter reported.
TEST_F(QueueTest, AMissingConverterFailsEveryItemWithTheEnginesMessage) {
    QFile::remove(Path("app/avformat.dll"));
    Add(Input("a.wav"));
    Add(Input("b.wav"));
    queue_.Start();
    EXPECT_EQ(States(), (QStringList{"Failed", "Failed"}));
    EXPECT_EQ(queue_.Item(0).Reason(), "Unable to locate avformat.dll");
    EXPECT_FALSE(queue_.Item(0).Ran());
    EXPECT_EQ(finished_, 1);
}

// A second run counts its own items only: the first run's results are neither
// done again nor counted again.
TEST_F(QueueTest, ASecondRunCountsOnlyItsOwnItems) {
    Add(Input("a.wav"));
    Add(Input("b.wav"));
    ASSERT_TRUE(StartAndWait());
    Add(Input("c.wav", {"exit 1"}));
    EXPECT_EQ(queue_.Progress().total, 3);  // what waits counts before its run, too
    ASSERT_TRUE(StartAndWait());
    const queue::QueueProgress progress = queue_.Progress();
    EXPECT_EQ(progress.total, 1);
    EXPECT_EQ(progress.failed, 1);
    EXPECT_EQ(progress.done, 0);
    // Two starts from the first run and one from the second. A fourth would mean that a finished
    // item was converted again.
    EXPECT_EQ(StandInLog().filter("start ").size(), 3);
}

// Redo keeps the item at its index, takes the new request and sets it back to Waiting; nothing
// runs until the next Start. It works for a done item as well as for a failed one.
TEST_F(QueueTest, AFinishedItemIsRedoneWithItsNewRequest) {
    const QString a = Input("a.wav");
    const QString b = Input("b.wav", {"exit 1"});
    Add(a);
    Add(b);
    ASSERT_TRUE(StartAndWait());
    ASSERT_EQ(States(), (QStringList{"Done", "Failed"}));
    ASSERT_TRUE(QDir().mkpath(Path("other")));
    EXPECT_TRUE(queue_.Redo(0, {a, "MP3 Sound (MP3)", Path("other"), {}}));
    EXPECT_EQ(queue_.Item(0).Destination(), Path("other") + "/a.mp3");
    EXPECT_EQ(queue_.Item(0).State(), ItemState::Waiting);
    // The traces of the earlier failure have to go at once, or the waiting item would still show
    // an old reason. The script of b.wav is unchanged, so the item fails again in the second run.
    EXPECT_TRUE(queue_.Redo(1, {b, "MP3 Sound (MP3)", OutputDirectory(), {}}));
    EXPECT_TRUE(queue_.Item(1).Reason().isEmpty());
    EXPECT_FALSE(queue_.Item(1).Ran());
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), (QStringList{"Done", "Failed"}));
    EXPECT_EQ(ReadFile(Path("other") + "/a.mp3"), "converted a.wav\n");
    // Both redone items belong to the second run, so both count.
    EXPECT_EQ(queue_.Progress().total, 2);
}

TEST_F(QueueTest, OnlyAFinishedItemCanBeRedone) {
    queue_.SetParallelRuns(1);
    const QString held = Input("a.wav", {"waitfor {input}.go"});
    Add(held);
    Add(Input("b.wav"));
    queue_.Start();
    // The request itself is a usable one, so each refusal below comes from the item's state or
    // from the index.
    const engine::ConversionRequest request{held, "MP3 Sound (MP3)", OutputDirectory(), {}};
    EXPECT_FALSE(queue_.Redo(0, request));  // converting
    EXPECT_FALSE(queue_.Redo(1, request));  // waiting
    EXPECT_FALSE(queue_.Redo(2, request));  // out of range
    Release(held);
    ASSERT_TRUE(WaitForFinished());
}

// Clear keeps what runs and, while the queue runs, what waits for its turn.
TEST_F(QueueTest, ClearRemovesTheFinishedItemsAndWhenIdleTheWaitingOnes) {
    queue_.SetParallelRuns(1);
    Add(Input("done.wav"));
    ASSERT_TRUE(StartAndWait());
    const QString held = Input("held.wav", {"waitfor {input}.go"});
    Add(held);
    Add(Input("next.wav"));
    queue_.Start();
    // Connected after the first run and before Clear, so the list holds the removals of this one
    // call: done.wav at index 0.
    QList<int> removed;
    QObject::connect(&queue_, &ConversionQueue::ItemRemoved, [&](int index) { removed << index; });
    queue_.Clear();
    EXPECT_EQ(removed, QList<int>{0});
    EXPECT_EQ(States(), (QStringList{"Converting", "Waiting"}));
    Release(held);
    ASSERT_TRUE(WaitForFinished());
    // The queue is idle again, so this new item waits for no running queue, and Clear takes it
    // along with the finished ones.
    Add(Input("later.wav"));
    queue_.Clear();
    EXPECT_EQ(queue_.Count(), 0);
}

// A move and the order of starts it must lead to, given as the first letters of the file names.
struct MoveCase {
    int from;
    int to;
    QStringList order;
};

class MoveTest : public QueueTest, public ::testing::WithParamInterface<MoveCase> {};

// One slot makes the converter's log a faithful record of the order, since no two processes write
// at the same time.
TEST_P(MoveTest, TheWaitingItemsStartInTheNewOrder) {
    const MoveCase& c = GetParam();
    queue_.SetParallelRuns(1);
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        Add(Input(name));
    }
    QList<std::pair<int, int>> moves;
    QObject::connect(&queue_, &ConversionQueue::ItemMoved, [&](int from, int to) {
        moves.append({from, to});
    });
    EXPECT_TRUE(queue_.Move(c.from, c.to));
    // Moving an item to its own place succeeds and leaves the order alone; whether a signal comes
    // with it is left open here.
    if (c.from != c.to) {
        EXPECT_EQ(moves, (QList<std::pair<int, int>>{{c.from, c.to}}));
    }
    ASSERT_TRUE(StartAndWait());
    QStringList starts;
    for (const QString& line : StandInLog().filter("start ")) {
        // "start " is six characters long, so the character at position 6 is the first letter of
        // the name: "start b.wav" gives "b".
        starts << line.mid(6, 1);
    }
    EXPECT_EQ(starts, c.order);
}

// The target is the index the item has afterwards. Moving 0 to 2 in a, b, c takes a out and puts
// it last, which gives b, c, a.
INSTANTIATE_TEST_SUITE_P(Moves, MoveTest,
                         ::testing::Values(MoveCase{0, 2, {"b", "c", "a"}},
                                           MoveCase{2, 0, {"c", "a", "b"}},
                                           MoveCase{1, 2, {"a", "c", "b"}},
                                           MoveCase{1, 1, {"a", "b", "c"}}));

// With two items the valid indices are 0 and 1. The count itself is no valid target, so 2 does not
// mean "append".
TEST_F(QueueTest, AMoveOutOfRangeChangesNothing) {
    Add(Input("a.wav"));
    Add(Input("b.wav"));
    EXPECT_FALSE(queue_.Move(0, 2));
    EXPECT_FALSE(queue_.Move(-1, 0));
    EXPECT_EQ(QFileInfo(queue_.Item(0).Request().input).fileName(), "a.wav");
}

// A queue of one on the window's own engine: each run binds to it for its
// time only, so a second item on the same engine is told its end once.
TEST_F(QueueTest, AnItemRunsOnTheEngineLentForIt) {
    // The engine takes the timer by reference, so the timer is declared first and outlives it.
    QTimer timer;
    engine::AVC engine(timer, Path("app"));
    int progressed = 0;
    QObject::connect(&queue_, &ConversionQueue::ItemProgressed, [&](int) { ++progressed; });
    const QString first = Input("a.wav");
    queue_.Add({first, "MP3 Sound (MP3)", OutputDirectory(), {}}, {.engine = &engine});
    ASSERT_TRUE(StartAndWait());
    // Arguments found on this very engine show that the item ran on it and not on one the queue
    // made for itself.
    EXPECT_TRUE(engine.Arguments().contains(first));
    EXPECT_GT(progressed, 0);
    // With the first item gone, the second becomes item 0 and States holds its result alone.
    ASSERT_TRUE(queue_.Remove(0));

    const QString second =
        Input("b.wav", {"err Invalid data found when processing input\\n", "exit 1"});
    queue_.Add({second, "MP3 Sound (MP3)", OutputDirectory(), {}}, {.engine = &engine});
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), QStringList{"Failed"});
    EXPECT_TRUE(engine.Arguments().contains(second));
    // One end for each item. If the first run were still bound to the engine, the end of the
    // second would be told twice and make this 3.
    EXPECT_EQ(events_.filter("end ").size(), 2);
    EXPECT_EQ(finished_, 2);
    EXPECT_FALSE(timer.isActive());

    // A run a front end lends its engine to is its own, not the kept list's.
    Add(Input("c.wav"));
    // The queue now holds b.wav, which used the lent engine, and c.wav, which did not; only c.wav
    // goes into the kept list.
    const queue::StoredQueue kept = queue::KeptQueue(queue_);
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(QFile::decodeName(kept.items[0].input), Path("in/c.wav"));
}

// A file the window converts alone is read from the window, and a preset the
// catalogue lacks is told there, as the preset routine tells it.
TEST_F(QueueTest, AnItemOnALentWindowIsReadAndAnsweredThere) {
    QTimer timer;
    engine::AVC engine(timer, Path("app"));
    FakeWindow window;
    window.input = Input("a.wav");
    // The window's folder ends in a slash and the request's does not. The path checked below has a
    // single slash before the file name.
    window.outputDirectory = OutputDirectory() + "/";
    window.fileTitle = "a.wav";
    queue_.Add({window.input, "MP3 Sound (MP3)", OutputDirectory(), {}},
               {.engine = &engine, .window = &window});
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), QStringList{"Done"});
    EXPECT_TRUE(engine.Arguments().contains(OutputDirectory() + "/a.mp3"));

    // The same lent pair with a preset that is not defined. The message goes to the window with
    // its own title, and the item fails before a process is started, so Ran stays false.
    queue_.Add({window.input, "MP3 Sound (MP4)", OutputDirectory(), {}},
               {.engine = &engine, .window = &window});
    ASSERT_TRUE(StartAndWait());
    ASSERT_EQ(window.messages.size(), 1);
    EXPECT_EQ(window.messages[0].text, "Error: MP3 Sound (MP4) is not defined.");
    EXPECT_EQ(window.messages[0].title, "Not Supported");
    EXPECT_EQ(queue_.Item(1).State(), ItemState::Failed);
    EXPECT_FALSE(queue_.Item(1).Ran());
}

// Processors online, processors one run takes, and the number of parallel runs expected from the
// two.
struct ProcessorCase {
    int online;
    int processorsPerRun;
    int runs;
};

class ParallelRunsForTest : public ::testing::TestWithParam<ProcessorCase> {};

// The number is never below 1, so no processors or fewer than one run needs still give one run. A
// remainder is not cut off: 15 processors at 4 a run give 4, not 3. A share of 0 counts as 1, so
// 15 give 15.
TEST_P(ParallelRunsForTest, FillsTheProcessorsAtLeastOne) {
    EXPECT_EQ(queue::ParallelRunsFor(GetParam().online, GetParam().processorsPerRun),
              GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Processors, ParallelRunsForTest,
                         ::testing::Values(ProcessorCase{0, 1, 1}, ProcessorCase{1, 1, 1},
                                           ProcessorCase{15, 1, 15}, ProcessorCase{64, 1, 64},
                                           ProcessorCase{1, 4, 1}, ProcessorCase{4, 4, 1},
                                           ProcessorCase{8, 4, 2}, ProcessorCase{15, 4, 4},
                                           ProcessorCase{16, 4, 4}, ProcessorCase{15, 0, 15}));

// The codec matters for Custom Format only, where the preset's name does not tell which encoder
// will run; the named presets leave it empty.
struct PresetShareCase {
    const char* preset;
    const char* customVideoCodec;
    int processors;
};

class ProcessorsPerRunTest : public ::testing::TestWithParam<PresetShareCase> {};

// Combo2 holds the video codec of a custom conversion. The same preset name gives the large share
// with h264 and a share of 1 with mpeg4, so the controls have to be looked at as well as the name.
// An unknown preset falls back to 1.
TEST_P(ProcessorsPerRunTest, OneForOneThreadEncodersMoreForTheOthers) {
    engine::ConversionRequest request;
    request.preset = QString::fromLatin1(GetParam().preset);
    request.customControls.Combo2 = QString::fromLatin1(GetParam().customVideoCodec);
    EXPECT_EQ(queue::ProcessorsPerRun(request), GetParam().processors);
}

INSTANTIATE_TEST_SUITE_P(
    Presets, ProcessorsPerRunTest,
    ::testing::Values(PresetShareCase{"MP3 Sound (MP3)", "", 1},
                      PresetShareCase{"WMV(WindowsMedia-Best Quality)", "", 1},
                      PresetShareCase{"AVI (MPEG4-XviD-Best Quality)", "", 1},
                      PresetShareCase{"Sony PSP (PSP AVC)", "", queue::kManyThreadProcessors},
                      PresetShareCase{"MP4 (H.264-AAC-720p)", "", queue::kManyThreadProcessors},
                      PresetShareCase{"WebM (VP9-Opus)", "", queue::kManyThreadProcessors},
                      PresetShareCase{"MKV (H.265-AAC)", "", queue::kManyThreadProcessors},
                      PresetShareCase{"MP4 (AV1-Opus)", "", queue::kManyThreadProcessors},
                      PresetShareCase{"Custom Format", "h264", queue::kManyThreadProcessors},
                      PresetShareCase{"Custom Format", "mpeg4", 1},
                      PresetShareCase{"no such preset", "", 1}));

// The constructor accepts a folder that does not exist, so the default can be read without a
// converter installed.
TEST(DefaultParallelRunsTest, TheQueueFollowsTheWorkByDefault) {
    EXPECT_EQ(ConversionQueue(QStringLiteral("/nonexistent")).ParallelRuns(),
              queue::kFollowTheWork);
}

// As many one-thread runs as processors, a quarter as many of the others.
struct FollowCase {
    // Becomes part of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    const char* preset;
    int processorsPerRun;
};

class FollowTheWorkTest : public QueueTest, public ::testing::WithParamInterface<FollowCase> {};

// One item more than there are processors, so that even one run per processor leaves something
// waiting. With 8 processors 9 items are added: at a share of 1 eight run, at a share of 4 two do.
TEST_P(FollowTheWorkTest, StartsAsManyAsKeepTheProcessorsBusy) {
    const int online = queue::OnlineProcessors();
    QStringList inputs;
    for (int i = 0; i < online + 1; ++i) {
        inputs << Input(QStringLiteral("%1.wav").arg(i), {"waitfor {input}.go"});
        Add(inputs.last(), QString::fromLatin1(GetParam().preset));
    }
    queue_.Start();
    // Taken while the inputs are still held. After the releases items end and others take their
    // place, so the number would depend on timing.
    const int running = queue_.Progress().running;
    for (const QString& input : inputs) {
        Release(input);
    }
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(running, queue::ParallelRunsFor(online, GetParam().processorsPerRun));
    EXPECT_EQ(mostRunning_, running);
    EXPECT_EQ(States(), QStringList(online + 1, "Done"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FollowTheWorkTest,
                         ::testing::Values(FollowCase{"OneThreadEncoders", "MP3 Sound (MP3)", 1},
                                           FollowCase{"ManyThreadEncoders", "MP4 (H.264-AAC-720p)",
                                                      queue::kManyThreadProcessors}),
                         [](const auto& info) { return std::string(info.param.name); });

// The converter cuts a long video into as many segments as it is given
// processors: the runs that go on together share them.
struct ShareCase {
    const char* name;
    // A zero here or in items stands for the number of processors online, which is known only when
    // the test runs.
    int parallelRuns;
    int items;
};

void PrintTo(const ShareCase& c, std::ostream* out) {
    *out << c.name;
}

class ProcessorShare : public QueueTest, public ::testing::WithParamInterface<ShareCase> {};

// The share depends on how many runs can really go on together, the smaller of the limit and the
// number of items. With 16 processors, a limit of 8 and two items, each run gets 16 / 2 = 8, not
// 16 / 8 = 2.
TEST_P(ProcessorShare, SplitsTheProcessorsAmongTheRunsThatGoOnTogether) {
    const int online = queue::OnlineProcessors();
    const int parallel = GetParam().parallelRuns > 0 ? GetParam().parallelRuns : online;
    const int items = GetParam().items > 0 ? GetParam().items : online;
    queue_.SetParallelRuns(parallel);
    QStringList inputs;
    for (int i = 0; i < items; ++i) {
        // The info step leaves a file beside the input that records what the run was given, and
        // the check below reads it.
        inputs << Input(QStringLiteral("%1.wav").arg(i), {"info {input}.info", "result converted"});
        Add(inputs.back());
    }
    ASSERT_TRUE(StartAndWait());
    const int together = std::min(parallel, items);
    // More runs than processors would make the division 0, as in 1 / 2, but a run is given at
    // least one.
    const QByteArray given = "processors " + QByteArray::number(std::max(1, online / together));
    for (const QString& input : inputs) {
        // The line end belongs to the comparison: without it "processors 1" would also be found in
        // "processors 16".
        EXPECT_TRUE(ReadFile(input + QStringLiteral(".info")).contains(given + "\n"))
            << ReadFile(input + QStringLiteral(".info")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessorShare,
                         ::testing::Values(ShareCase{"OneAtATime", 1, 2},
                                           ShareCase{"TwoTogether", 8, 2},
                                           ShareCase{"OneRunAProcessor", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
