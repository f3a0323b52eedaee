// A save of the kept list killed at each step of its replace: the next start
// reads the old list or the new one, whole, never a damaged one.
#include <signal.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "platform/posix/child_process.h"
#include "queue/queue_store.h"

namespace {

// Long enough that the new list takes several writes, so a torn one would show.
constexpr int kNewItems = 20000;
// Must differ from kNewItems, since the item count alone tells which list was loaded.
constexpr int kOldItems = 3;

// `step` goes to the helper as its last argument and has to equal a name from
// posix::ReplaceStepName. With another word the helper would finish its save without announcing
// anything, and the test would stop at the check of `announced`.
struct KilledSave {
    const char* name;
    const char* step;
    int expectedItems;
};

class KilledSaveTest : public ::testing::TestWithParam<KilledSave> {
  protected:
    // Nothing here creates the "state" folder, so the first Save has to.
    std::string StorePath() const {
        return QFile::encodeName(root_.filePath(QStringLiteral("state/queue.json"))).toStdString();
    }

    QTemporaryDir root_;
};

TEST_P(KilledSaveTest, LeavesTheOldOrTheNewList) {
    const queue::QueueStore store(StorePath());
    queue::StoredQueue old;
    for (int i = 0; i < kOldItems; ++i) {
        old.items.push_back({"/media/old.wav",
                             QStringLiteral("MP3 Sound (MP3)"),
                             {},
                             {},
                             queue::StoredState::Done,
                             {},
                             "/media/old.mp3",
                             {}});
    }
    // This save runs to its end, so the killed one has a complete file to replace.
    ASSERT_TRUE(store.Save(old));

    posix::ChildProcess helper;
    posix::ChildOptions options;
    options.output = posix::ChildOutput::OutputPipe;
    ASSERT_TRUE(helper.Start(
        {STORE_SAVE_HELPER, StorePath(), std::to_string(kNewItems), GetParam().step}, options));
    std::string announced;
    // Ends at the first byte from the helper or when the pipe is no longer open, so a helper that
    // exits early cannot hang the test.
    while (announced.empty() &&
           helper.ReadWaiting([&announced](const char* data, std::size_t size) {
               announced.append(data, size);
           }) == posix::ChildProcess::Pipe::Open) {
    }
    ASSERT_EQ(announced, "!") << "the helper ended before " << GetParam().step;
    // The helper sits in pause() inside the step callback, so the kill lands exactly at that step.
    helper.Signal(SIGKILL);
    // The helper's own exit codes are 0 to 3, so a 9 here can only be the signal.
    ASSERT_EQ(helper.Reap().code, SIGKILL);

    const queue::LoadedQueue loaded = store.Load();
    EXPECT_EQ(loaded.outcome, queue::LoadedQueue::Outcome::Restored) << loaded.note.toStdString();
    EXPECT_EQ(int(loaded.queue.items.size()), GetParam().expectedItems);
}

// The file at the path changes with the rename: a kill after "written" or "synced" still leaves 3
// items, one after "renamed" gives 20000.
INSTANTIATE_TEST_SUITE_P(EachStep, KilledSaveTest,
                         ::testing::Values(KilledSave{"AfterTheWrite", "written", kOldItems},
                                           KilledSave{"AfterTheSync", "synced", kOldItems},
                                           KilledSave{"AfterTheRename", "renamed", kNewItems}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
