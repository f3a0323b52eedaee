// Pausing items of the queue: their converters stop, nothing else starts in
// their place, and Cancel ends them at once.
#include <gtest/gtest.h>

#include "queue_fixture.h"
#include "tests/support/process_support.h"

namespace {

using queue::ItemState;

class QueuePauseTest : public QueueTest {
  protected:
    // Two held items, the first running, the second waiting for its slot.
    void StartOneOfTwo() {
        queue_.SetParallelRuns(1);
        first_ = Input("a.wav", {"waitfor {input}.go"});
        Add(first_);
        Add(Input("b.wav"));
        queue_.Start();
        ASSERT_TRUE(WaitUntil([this] { return StandInPids().size() == 1; }));
        pid_ = StandInPids().front();
    }

    QString first_;
    qint64 pid_ = 0;
};

TEST_F(QueuePauseTest, APausedItemStopsAndKeepsItsSlot) {
    StartOneOfTwo();
    int changes = 0;
    QObject::connect(&queue_, &queue::ConversionQueue::ItemChanged,
                     [&](int index) { changes += index == 0; });
    EXPECT_FALSE(queue_.Pause(1));  // waiting
    EXPECT_TRUE(queue_.Pause(0));
    EXPECT_FALSE(queue_.Pause(0));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(States(), (QStringList{"Paused", "Waiting"}));
    EXPECT_EQ(queue_.Progress().paused, 1);
    EXPECT_EQ(queue_.Progress().running, 0);
    EXPECT_TRUE(queue_.IsActive());
    EXPECT_TRUE(WaitUntil([this] { return test_support::ProcessesAre({pid_t(pid_)}, true); }));

    // Released while stopped, it ends once it goes on.
    Release(first_);
    queue_.ResumeAll();
    EXPECT_EQ(States().front(), "Converting");
    EXPECT_TRUE(WaitUntil([this] { return test_support::ProcessesAre({pid_t(pid_)}, false); }));
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), (QStringList{"Done", "Done"}));
}

TEST_F(QueuePauseTest, CancelEndsAPausedItemAtOnce) {
    StartOneOfTwo();
    queue_.PauseAll();
    ASSERT_TRUE(WaitUntil([this] { return test_support::ProcessesAre({pid_t(pid_)}, true); }));
    queue_.Cancel();
    EXPECT_EQ(States(), (QStringList{"Converting", "Cancelled"}));
    ASSERT_TRUE(WaitForFinished());
    EXPECT_EQ(States(), (QStringList{"Cancelled", "Cancelled"}));
    // It took the polite stop, which a stopped process never would.
    EXPECT_TRUE(StandInLog().contains("end a.wav"));
}

}  // namespace
