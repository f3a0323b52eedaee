// The queue kept as it changes: each change on the disk, a burst of them
// written once, the last one before the end, and the kept list put back.
#include "queue/queue_keeper.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "platform/posix/descriptor.h"
#include "queue_fixture.h"

namespace {

using queue::QueueKeeper;
using queue::StoredItem;
using queue::StoredQueue;
using queue::StoredState;
using Outcome = QueueKeeper::Restored::Outcome;

// Adds a view of the saved file to the queue fixture. Each test creates its own QueueKeeper as a
// local, so the keeper goes before the fixture's queue_ it was given.
class KeeperTest : public QueueTest {
  protected:
    std::string StorePath() const { return Path(QStringLiteral("state/queue.json")).toStdString(); }
    // The states as the file holds them, without the restore rules.
    QStringList SavedStates() const {
        QFile file(QString::fromStdString(StorePath()));
        if (!file.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<none>")};
        }
        QStringList states;
        for (const QJsonValue& item :
             QJsonDocument::fromJson(file.readAll()).object().value("items").toArray()) {
            states << item.toObject().value("state").toString();
        }
        return states;
    }
    // Reads the file afresh on each check, because a change reaches the disk some time after the
    // call that made it. The whole list must match, in order.
    bool WaitForSaved(const QStringList& states) {
        return WaitUntil([&] { return SavedStates() == states; });
    }
    // Builds an item as an earlier session would have stored it, without creating the input. The
    // destination follows the input's name: in/running.wav gives out/running.mp3.
    StoredItem Kept(const QString& input, StoredState state) const {
        StoredItem item;
        item.input = QFile::encodeName(input);
        item.preset = QStringLiteral("MP3 Sound (MP3)");
        item.outputDirectory = QFile::encodeName(OutputDirectory());
        item.state = state;
        item.destination = QFile::encodeName(OutputDirectory()) + "/" +
                           QFile::encodeName(QFileInfo(input).completeBaseName()) + ".mp3";
        return item;
    }
};

TEST_F(KeeperTest, EveryChangeOfTheListReachesTheDisk) {
    QueueKeeper keeper(queue_, StorePath());
    EXPECT_EQ(keeper.Restore().outcome, Outcome::Nothing);
    // The hold keeps this item running until Release, so the "running" state below lasts long
    // enough to be found on the disk.
    const QString held = Input("held.wav", {"waitfor {input}.go"});
    Add(Input("quick.wav"));
    Add(held);
    ASSERT_TRUE(WaitForSaved({"waiting", "waiting"}));

    // With one slot, quick.wav has to end before held.wav starts, which makes "done", "running"
    // the state to wait for.
    queue_.SetParallelRuns(1);
    queue_.Start();
    ASSERT_TRUE(WaitForSaved({"done", "running"}));
    Release(held);
    ASSERT_TRUE(WaitForFinished());
    ASSERT_TRUE(WaitForSaved({"done", "done"}));

    queue_.Remove(0);
    EXPECT_TRUE(WaitForSaved({"done"}));
}

TEST_F(KeeperTest, AChangeRightBeforeTheEndIsSavedAtTheEnd) {
    {
        QueueKeeper keeper(queue_, StorePath());
        keeper.Restore();
        Add(Input("last.wav"));
    }
    // Read once and not polled: the keeper is gone by now, so the write has to be complete when
    // its destructor returns.
    EXPECT_EQ(SavedStates(), QStringList{"waiting"});
}

// Each save renames a new file onto the list's name: the renames are counted.
TEST_F(KeeperTest, TwentyThousandFilesAddedAtOnceAreWrittenOnce) {
    QueueKeeper keeper(queue_, StorePath());
    keeper.Restore();
    // Non-blocking, so that the read loop in count ends when no events are left instead of hanging
    // the test.
    const posix::Descriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(watch.IsOpen());
    const QByteArray folder = QFile::encodeName(Path(QStringLiteral("state")));
    // The folder must exist before it can be watched, hence the watch comes after Restore. It also
    // comes before the first Add, so no rename of the burst is missed.
    ASSERT_GE(inotify_add_watch(watch.Get(), folder.constData(), IN_MOVED_TO), 0);

    const QString input = Input("clip.wav");
    for (int i = 0; i < 20000; ++i) {
        queue_.Add({input, QStringLiteral("MP3 Sound (MP3)"), OutputDirectory(), {}});
    }
    int renames = 0;
    // Drains the pending events and returns the total since the watch began, not just the new
    // ones, because renames lives outside the lambda.
    const auto count = [&] {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watch.Get(), buffer, sizeof buffer)) > 0;) {
            // One read can return several events of different sizes: each is a header followed by
            // len bytes of name, which the step at the end of the loop skips.
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The name is padded with zero bytes. QByteArray stops at the first one, so the
                // comparison sees the bare name; the comparison adds 1 or 0.
                renames += event->len > 0 && QByteArray(event->name) == "queue.json";
                at += sizeof(inotify_event) + event->len;
            }
        }
        return renames;
    };
    ASSERT_TRUE(WaitUntil([&] { return count() > 0; }));
    keeper.SaveNow();
    // One rename for the burst and at most one more for SaveNow.
    EXPECT_LE(count(), 2);
    EXPECT_EQ(SavedStates().size(), 20000);
    // Taken away from the end: the fixture's Cancel looks for each waiting
    // item afresh, which for 20,000 of them takes long in a sanitizer build.
    for (int index = queue_.Count() - 1; index >= 0; --index) {
        queue_.Remove(index);
    }
}

TEST_F(KeeperTest, TheKeptListComesBackWithTheRestoreRules) {
    const QString gone = Path(QStringLiteral("in/gone.wav"));
    StoredQueue kept;
    kept.parallelRuns = 2;
    kept.items = {
        Kept(Input("done.wav"), StoredState::Done), Kept(Input("failed.wav"), StoredState::Failed),
        Kept(Input("running.wav"), StoredState::Running),
        Kept(Input("waiting.wav"), StoredState::Waiting), Kept(gone, StoredState::Waiting)};
    kept.items[1].reason = QStringLiteral("the encoder gave up");
    // Written before the keeper exists, so that Restore finds a list from an earlier session.
    ASSERT_TRUE(queue::QueueStore(StorePath()).Save(kept));

    QueueKeeper keeper(queue_, StorePath());
    const QueueKeeper::Restored restored = keeper.Restore();
    EXPECT_EQ(restored.outcome, Outcome::Restored);
    EXPECT_EQ(restored.parallelRuns, 2);
    EXPECT_EQ(States(), QStringList({"Done", "Failed", "Waiting", "Waiting", "Missing"}));
    EXPECT_EQ(queue_.Item(1).Reason(), "the encoder gave up");
    EXPECT_EQ(queue_.Item(2).Reason(), "interrupted");
    EXPECT_EQ(queue_.Item(2).Destination(), OutputDirectory() + "/running.mp3");
    // The file held "running" and "waiting" for the third and fifth items. The restored states
    // replace them without any further change to the queue.
    EXPECT_TRUE(WaitForSaved({"done", "failed", "waiting", "waiting", "missing"}));

    // Nothing started by itself; Convert goes on with the unfinished ones
    // and tries the missing file again, which is back.
    EXPECT_TRUE(StandInLog().isEmpty());
    Input("gone.wav");
    // One run at a time gives the log below a fixed order.
    queue_.SetParallelRuns(1);
    ASSERT_TRUE(StartAndWait());
    EXPECT_EQ(States(), QStringList({"Done", "Failed", "Done", "Done", "Done"}));
    EXPECT_EQ(StandInLog(),
              QStringList({"start running.wav", "end running.wav", "start waiting.wav",
                           "end waiting.wav", "start gone.wav", "end gone.wav"}));
}

TEST_F(KeeperTest, ASaveThatFailsIsToldWithItsReason) {
    // A plain file where the list's folder should be makes every save fail.
    QFile blocker(Path(QStringLiteral("state")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QueueKeeper keeper(queue_, StorePath());
    keeper.Restore();
    QSignalSpy failed(&keeper, &QueueKeeper::SaveFailed);
    Add(Input("clip.wav"));
    ASSERT_TRUE(WaitUntil([&] { return failed.count() > 0; }));
    EXPECT_TRUE(failed.front().front().toString().contains("state"))
        << failed.front().front().toString().toStdString();
}

TEST_F(KeeperTest, AQueueKeptByAnotherKeeperIsLeftToIt) {
    QueueKeeper first(queue_, StorePath());
    first.Restore();
    Add(Input("first.wav"));
    first.SaveNow();

    // Declared before its keeper, so it is destroyed after it.
    queue::ConversionQueue other(Path(QStringLiteral("app")));
    QueueKeeper second(other, StorePath());
    EXPECT_EQ(second.Restore().outcome, Outcome::HeldElsewhere);
    EXPECT_EQ(other.Count(), 0);
    other.Add({Input("second.wav"), QStringLiteral("MP3 Sound (MP3)"), OutputDirectory(), {}});
    second.SaveNow();
    // Still the one item of the first keeper: second.wav never reaches the file, even through an
    // explicit SaveNow.
    EXPECT_EQ(SavedStates(), QStringList{"waiting"});
}

}  // namespace
