// The queue kept on the disk: names that come back byte for byte, lists that
// cannot be read kept aside, and the rules a restart applies.
#include "queue/queue_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "platform/posix/descriptor.h"

namespace {

using queue::LoadedQueue;
using queue::QueueStore;
using queue::StoredItem;
using queue::StoredQueue;
using queue::StoredState;

// Replaces the whole file, byte for byte. It creates no folders, so the caller makes them first. A
// failed assertion here leaves only this helper; the calling test is marked failed but goes on.
void WriteBytes(const QByteArray& path, const QByteArray& content) {
    std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
    file.write(content.constData(), content.size());
    ASSERT_TRUE(file.good()) << path.constData();
}

// A file that cannot be opened reads as empty, so an expected content that is not empty also
// proves that the file is there.
QByteArray ReadBytes(const QByteArray& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return QByteArray::fromStdString(content.str());
}

// Uses lstat so that a symbolic link counts by itself, whatever it points to. The leftover tests
// need this to see whether the link was removed and not its target.
bool Exists(const QByteArray& path) {
    struct stat status {};
    return lstat(path.constData(), &status) == 0;
}

// Paths are kept as bytes throughout, because the names under test include some that are not valid
// UTF-8 and would not survive a trip through QString.
class QueueStoreTest : public ::testing::Test {
  protected:
    QByteArray Path(const QByteArray& relative) const {
        return QFile::encodeName(root_.path()) + "/" + relative;
    }
    // Neither folder exists at the start. Save makes them; a test that puts its own content here
    // has to make them itself.
    QByteArray StorePath() const { return Path("state/quorvane/queue.json"); }
    // A new store for each call, so a save and a later load share nothing but the file.
    QueueStore Store() const { return QueueStore(StorePath().toStdString()); }
    // A file that exists, in the input folder.
    QByteArray Input(const QByteArray& name) {
        QDir().mkpath(root_.filePath(QStringLiteral("in")));
        WriteBytes(Path("in/" + name), "media");
        return Path("in/" + name);
    }
    // Does not create the input. A waiting, missing or running item is looked up on load, so a
    // test that wants it found passes a path from Input.
    StoredItem Item(const QByteArray& input, StoredState state) const {
        StoredItem item;
        item.input = input;
        item.preset = QStringLiteral("MP3 Sound (MP3)");
        item.outputDirectory = Path("out");
        item.state = state;
        item.destination = Path("out/clip.mp3");
        return item;
    }
    // A failed save is only noted and the load still runs, because a fatal assertion cannot be
    // used in a function that returns a value.
    LoadedQueue SaveAndLoad(const StoredQueue& queue) const {
        const posix::Status saved = Store().Save(queue);
        EXPECT_TRUE(saved) << saved.Error();
        return Store().Load();
    }

    QTemporaryDir root_;
};

TEST_F(QueueStoreTest, EveryFieldAndHostileNamesComeBackByteForByte) {
    const QByteArray longName = QByteArray(250, 'x') + ".wav";
    // Far above the 255 bytes Linux file systems usually allow for one name, so this path could
    // not exist. It can be used because the item is done.
    const QByteArray longFolder = QByteArray(3000, 'd');
    StoredQueue queue;
    queue.parallelRuns = 3;
    // Finished items: their inputs are not looked at again.
    for (const QByteArray& input : {
             QByteArray("/media/line one\nline two.wav"),
             QByteArray("/media/\xff\xfe latin-1 caf\xe9.wav"),
             QByteArray("/media/\xef\xbb\xbf starts with a byte order mark.wav"),
             QByteArray("/media/\xed\xa0\x80 a lone surrogate.wav"),
             QByteArray("/media/\xef\xbf\xbe not a character \xc0\xaf overlong.wav"),
             QByteArray("/media/\xef\xbf\xbf\x7f.wav"),
             QByteArray("/media/\"quoted\" \\ back\tslash \x01.wav"),
             QByteArray("/media/na\xc3\xafve \xe2\x80\x8f\xf0\x9f\x8e\xb5.wav"),
             "/" + longFolder + "/" + longName,
         }) {
        StoredItem item = Item(input, StoredState::Done);
        // The two output paths carry the same odd bytes, so each of the three path fields is
        // tested and not just the input.
        item.outputDirectory = input + ".out";
        item.destination = input + ".out/\xfe.mp3";
        queue.items.push_back(item);
    }
    // The preset's own values and the reason hold quotes, line breaks and a non-ASCII letter,
    // which must come back through the JSON text unchanged.
    StoredItem custom = Item("/media/custom.avi", StoredState::Failed);
    custom.preset = QStringLiteral("Custom Format");
    custom.customValues = {{QStringLiteral("Combo2"), QStringLiteral("mpeg4")},
                           {QStringLiteral("Check1"), QStringLiteral("1")},
                           {QStringLiteral("Combo9"), QStringLiteral(".avi \u00e9\n")}};
    custom.reason = QStringLiteral("Conversion Failed: cannot write \"x\"\nat all");
    queue.items.push_back(custom);
    // These states are final: the input does not exist, yet they must not turn into missing, and
    // each keeps its reason.
    for (const StoredState state :
         {StoredState::Cancelled, StoredState::Skipped, StoredState::Refused}) {
        StoredItem ended = Item("/media/ended.wav", state);
        ended.reason = QStringLiteral("why");
        queue.items.push_back(ended);
    }
    // Waiting items whose inputs exist stay waiting.
    queue.items.push_back(Item(Input("wait\n\xff.wav"), StoredState::Waiting));

    const LoadedQueue loaded = SaveAndLoad(queue);
    EXPECT_EQ(loaded.outcome, LoadedQueue::Outcome::Restored);
    EXPECT_EQ(loaded.note, QStringLiteral("restored"));
    // Stops on a wrong count, because the loop below indexes both lists together.
    ASSERT_EQ(loaded.queue.items.size(), queue.items.size());
    for (std::size_t i = 0; i < queue.items.size(); ++i) {
        // Prints the input in hex, as many of these names cannot be shown as text.
        EXPECT_TRUE(loaded.queue.items[i] == queue.items[i])
            << "item " << i << ": " << loaded.queue.items[i].input.toHex().constData();
    }
    EXPECT_EQ(loaded.queue.parallelRuns, 3);
}

// Having no file and having a saved empty list are the same to the caller: no outcome to report
// and no note to show.
TEST_F(QueueStoreTest, NoListOrAnEmptyOneSaysNothing) {
    EXPECT_EQ(Store().Load().outcome, LoadedQueue::Outcome::Nothing);
    const LoadedQueue empty = SaveAndLoad({});
    EXPECT_EQ(empty.outcome, LoadedQueue::Outcome::Nothing);
    EXPECT_TRUE(empty.note.isEmpty());
    EXPECT_TRUE(empty.queue.items.empty());
    EXPECT_EQ(empty.queue.parallelRuns, 0);
}

TEST_F(QueueStoreTest, TheFileAndItsFoldersArePrivate) {
    ASSERT_TRUE(Store().Save({{Item("/media/a.wav", StoredState::Done)}, 0}));
    struct stat status {};
    ASSERT_EQ(stat(StorePath().constData(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else. The folder below also needs the owner's search bit, hence 0700.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(Path("state/quorvane").constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(QueueStoreTest, ASaveThatCannotBeWrittenFailsAndSaysWhere) {
    // A plain file in place of the first folder means that the path below it cannot be created.
    // The error has to name that path, not just give a reason.
    WriteBytes(Path("state"), "a file, not a folder");
    const posix::Status saved = Store().Save({{Item("/media/a.wav", StoredState::Done)}, 0});
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.Error().find(Path("state").toStdString()), std::string::npos) << saved.Error();
}

// name becomes part of the test's name, so it holds only letters and digits. because is matched as
// the start of the reason, which is why some cases leave a bracket open.
struct UnreadableCase {
    const char* name;
    QByteArray content;
    const char* keptAs;
    const char* because;
};

// QueueStoreTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class UnreadableListTest : public QueueStoreTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableListTest, IsKeptAsideWholeAndTheQueueStartsEmpty) {
    const UnreadableCase& unreadable = GetParam();
    // Only Load runs before the content is needed, so nothing else would have made the folder.
    QDir().mkpath(root_.filePath(QStringLiteral("state/quorvane")));
    WriteBytes(StorePath(), unreadable.content);

    const LoadedQueue loaded = Store().Load();
    EXPECT_EQ(loaded.outcome, LoadedQueue::Outcome::KeptAside);
    EXPECT_TRUE(loaded.queue.items.empty());
    EXPECT_TRUE(loaded.note.startsWith(
        QStringLiteral("kept aside as %1 because %2")
            .arg(QLatin1String(unreadable.keptAs), QLatin1String(unreadable.because))))
        << loaded.note.toStdString();
    // The list is moved and not copied: its old name is free again, and the bytes are found whole
    // under the new one.
    EXPECT_FALSE(Exists(StorePath()));
    EXPECT_EQ(ReadBytes(Path("state/quorvane/") + unreadable.keptAs), unreadable.content);
    // The next save starts a new list beside it.
    EXPECT_EQ(SaveAndLoad({{Item("/media/a.wav", StoredState::Done)}, 0}).queue.items.size(), 1u);
    // Checked again after the save, which must write to the list's own name and leave the kept
    // file alone.
    EXPECT_EQ(ReadBytes(Path("state/quorvane/") + unreadable.keptAs), unreadable.content);
}

// The suffix tells a list from a newer program from a damaged one. The number is 1 because each
// test starts in an empty directory.
const char* const kNewer = "queue.json.newer-1";
const char* const kDamaged = "queue.json.damaged-1";

// One unreadable item sets the whole list aside, even when the item before it is good; items are
// counted from 1 in the note. The version must be a whole number, so 1.5 counts as none. A higher
// version is reported as newer even when the rest is unknown or the items are absent, and
// 10000000000 checks that a number beyond 32 bits is told in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableListTest,
    ::testing::Values(
        UnreadableCase{"NotJson", "\xff garbage", kDamaged, "it is damaged"},
        UnreadableCase{"CutShort", R"({"version":1,"items":[{"input":"/a.wav","sta)", kDamaged,
                       "it is damaged"},
        UnreadableCase{"NoVersion", R"({"items":[]})", kDamaged, "it is damaged (no version)"},
        UnreadableCase{"AList", R"([1,2])", kDamaged, "it is damaged (no version)"},
        UnreadableCase{"NoItems", R"({"version":1})", kDamaged, "it is damaged (no list"},
        UnreadableCase{"UnknownState",
                       R"({"version":1,"items":[{"input":"/a.wav","state":"done"},)"
                       R"({"input":"/b.wav","state":"paused"}]})",
                       kDamaged, "it is damaged (item 2 cannot be read)"},
        UnreadableCase{"NoInput", R"({"version":1,"items":[{"state":"done"}]})", kDamaged,
                       "it is damaged (item 1"},
        UnreadableCase{"BadBase64", R"({"version":1,"items":[{"inputBytes":"@@","state":"done"}]})",
                       kDamaged, "it is damaged (item 1"},
        UnreadableCase{"BothSpellings",
                       R"({"version":1,"items":[{"input":"/a","inputBytes":"L2I=",)"
                       R"("state":"done"}]})",
                       kDamaged, "it is damaged (item 1"},
        UnreadableCase{"FractionalVersion", R"({"version":1.5,"items":[]})", kDamaged,
                       "it is damaged (no version)"},
        UnreadableCase{"BadParallelRuns", R"({"version":1,"parallelRuns":"4","items":[]})",
                       kDamaged, "it is damaged (no number of parallel runs)"},
        UnreadableCase{"FarNewerVersion", R"({"version":10000000000})", kNewer,
                       "it was written by a newer version of the program (10000000000)"},
        UnreadableCase{"NewerVersion", R"({"version":2,"items":[],"whatever":{}})", kNewer,
                       "it was written by a newer version of the program (2)"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(QueueStoreTest, ALaterUnreadableListDoesNotReplaceOneKeptAsideBefore) {
    QDir().mkpath(root_.filePath(QStringLiteral("state/quorvane")));
    WriteBytes(StorePath(), "first");
    EXPECT_EQ(Store().Load().outcome, LoadedQueue::Outcome::KeptAside);
    WriteBytes(StorePath(), "second");
    // damaged-1 is taken, so the second list gets the next number. Both contents are read back to
    // show that neither replaced the other.
    EXPECT_TRUE(
        Store().Load().note.startsWith(QStringLiteral("kept aside as queue.json.damaged-2")));
    EXPECT_EQ(ReadBytes(Path("state/quorvane/queue.json.damaged-1")), "first");
    EXPECT_EQ(ReadBytes(Path("state/quorvane/queue.json.damaged-2")), "second");
}

TEST_F(QueueStoreTest, ANamedPipeInItsPlaceIsNotOpenedToWait) {
    QDir().mkpath(root_.filePath(QStringLiteral("state/quorvane")));
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // plain open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(StorePath().constData(), 0600), 0);
    const LoadedQueue loaded = Store().Load();
    EXPECT_EQ(loaded.outcome, LoadedQueue::Outcome::KeptAside);
    EXPECT_TRUE(loaded.note.endsWith(QStringLiteral("because it is not a regular file")))
        << loaded.note.toStdString();
}

// The four items pair a stored state with what is on the disk. Waiting with no input becomes
// missing, done stays done although its input is gone, and missing with its input present waits
// again. The last one lies below a folder that does not exist and is missing too.
TEST_F(QueueStoreTest, AnInputThatIsGoneIsShownMissingAndOneThatIsBackWaits) {
    StoredQueue queue;
    queue.items.push_back(Item(Path("in/gone.wav"), StoredState::Waiting));
    queue.items.push_back(Item(Path("in/gone.wav"), StoredState::Done));
    queue.items.push_back(Item(Input("back.wav"), StoredState::Missing));
    queue.items.push_back(Item(Path("in/gone.wav/below.wav"), StoredState::Waiting));
    const LoadedQueue loaded = SaveAndLoad(queue);
    ASSERT_EQ(loaded.queue.items.size(), 4u);
    EXPECT_EQ(loaded.queue.items[0].state, StoredState::Missing);
    EXPECT_EQ(loaded.queue.items[1].state, StoredState::Done);
    EXPECT_EQ(loaded.queue.items[2].state, StoredState::Waiting);
    EXPECT_EQ(loaded.queue.items[3].state, StoredState::Missing);
}

// What a converter cut off with the program left in the destination's folder,
// and what only looks like it.
struct LeftoverCase {
    const char* name;
    QByteArray destinationName;
    // Relative to the root; the file is made unless it is the destination.
    QByteArray temporary;
    // File is an ordinary leftover, Link a symbolic link to a file elsewhere, and LockedFile a
    // leftover on which another open descriptor holds a lock.
    enum Kind { File, Link, LockedFile } kind;
    bool removed;
};

class InterruptedRunTest : public QueueStoreTest,
                           public ::testing::WithParamInterface<LeftoverCase> {};

// The item always goes back to waiting with the reason "interrupted"; the cases differ only in
// whether the temporary file is deleted. The destination holds an earlier result that must survive
// in each of them.
TEST_P(InterruptedRunTest, WaitsAgainAndOnlyItsOwnLeftoverGoes) {
    const LeftoverCase& leftover = GetParam();
    QDir().mkpath(root_.filePath(QStringLiteral("out")));
    QDir().mkpath(root_.filePath(QStringLiteral("elsewhere")));
    const QByteArray destination = Path("out/" + leftover.destinationName);
    WriteBytes(destination, "the result of an earlier run");
    const QByteArray temporary = Path(leftover.temporary);
    // Declared out here so that it stays open until the test ends. Closing it would drop the lock
    // before Load has looked at the file.
    posix::Descriptor lock;
    if (leftover.kind == LeftoverCase::Link) {
        WriteBytes(Path("elsewhere/target"), "someone's");
        ASSERT_EQ(symlink(Path("elsewhere/target").constData(), temporary.constData()), 0);
    } else if (temporary != destination) {
        WriteBytes(temporary, "half a result");
    }
    if (leftover.kind == LeftoverCase::LockedFile) {
        // The converter outlived the program and still writes.
        lock.Reset(open(temporary.constData(), O_RDONLY | O_CLOEXEC));
        // The lock belongs to this opening of the file, so it also stands against another opening
        // in the same process. That lets the test play the living converter without starting one.
        ASSERT_EQ(flock(lock.Get(), LOCK_EX), 0);
    }
    // The input really exists, otherwise the item would come back missing instead of waiting.
    StoredItem running = Item(Input("clip.wav"), StoredState::Running);
    running.destination = destination;
    running.temporary = temporary;

    const LoadedQueue loaded = SaveAndLoad({{running}, 0});
    ASSERT_EQ(loaded.queue.items.size(), 1u);
    const StoredItem& restored = loaded.queue.items[0];
    EXPECT_EQ(restored.state, StoredState::Waiting);
    EXPECT_EQ(restored.reason, QStringLiteral("interrupted"));
    // The record forgets the temporary path even when the file itself is left in place.
    EXPECT_TRUE(restored.temporary.isEmpty());
    EXPECT_EQ(restored.destination, destination);
    EXPECT_EQ(Exists(temporary), !leftover.removed);
    EXPECT_EQ(ReadBytes(destination), "the result of an earlier run");
    // Neither the link nor what it points to may be touched.
    if (leftover.kind == LeftoverCase::Link) {
        EXPECT_EQ(ReadBytes(Path("elsewhere/target")), "someone's");
    }
}

// A leftover is removed when it is a plain unlocked file in the destination's folder, named as a
// dot, the destination's stem, ".quorvane-", 16 characters and the same extension. Most of the
// other cases break just one of these. The shortened stem makes the name fit 255 bytes: 1 + 224 +
// 10 + 16 + 4 = 255, where the full 240 would give 271.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedRunTest,
    ::testing::Values(
        LeftoverCase{"Ours", "clip.mp3", "out/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3",
                     LeftoverCase::File, true},
        LeftoverCase{"OursWithAShortenedStem", QByteArray(240, 'n') + ".mp3",
                     "out/." + QByteArray(224, 'n') + ".quorvane-Ab12Cd34Ef56Gh78.mp3",
                     LeftoverCase::File, true},
        LeftoverCase{"OursWithoutExtension", "clip", "out/.clip.quorvane-Ab12Cd34Ef56Gh78",
                     LeftoverCase::File, true},
        LeftoverCase{"StillWrittenByALivingConverter", "clip.mp3",
                     "out/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3", LeftoverCase::LockedFile, false},
        LeftoverCase{"ALink", "clip.mp3", "out/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3",
                     LeftoverCase::Link, false},
        LeftoverCase{"InAnotherFolder", "clip.mp3", "elsewhere/.clip.quorvane-Ab12Cd34Ef56Gh78.mp3",
                     LeftoverCase::File, false},
        LeftoverCase{"AnotherDestinationsLeftover", "clip.mp3",
                     "out/.song.quorvane-Ab12Cd34Ef56Gh78.mp3", LeftoverCase::File, false},
        LeftoverCase{"AnotherExtension", "clip.mp3", "out/.clip.quorvane-Ab12Cd34Ef56Gh78.wav",
                     LeftoverCase::File, false},
        LeftoverCase{"NoMarker", "clip.mp3", "out/.clip.Ab12Cd.mp3", LeftoverCase::File, false},
        LeftoverCase{"NotHidden", "clip.mp3", "out/clip.quorvane-Ab12Cd34Ef56Gh78.mp3",
                     LeftoverCase::File, false},
        LeftoverCase{"TheDestinationItself", "clip.mp3", "out/clip.mp3", LeftoverCase::File,
                     false}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return info.param.name; });

// The variable belongs to the whole process, so it is put back after the test for whatever runs
// next.
class DefaultPathTest : public ::testing::Test {
  protected:
    DefaultPathTest()
        : saved_(qgetenv("XDG_STATE_HOME")), wasSet_(qEnvironmentVariableIsSet("XDG_STATE_HOME")) {}
    ~DefaultPathTest() override {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // wasSet_ is needed to restore the right one of the two.
        if (wasSet_) {
            qputenv("XDG_STATE_HOME", saved_);
        } else {
            qunsetenv("XDG_STATE_HOME");
        }
    }

    QByteArray saved_;
    bool wasSet_;
};

// An absolute value is used as it stands, even with a line break in it. A relative, empty or unset
// one falls back to .local/state in the home folder.
TEST_F(DefaultPathTest, FollowsXdgStateHomeWhenItIsAbsolute) {
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const struct {
        const char* value;  // nullptr: unset
        std::string expected;
    } cases[] = {
        {"/var/state", "/var/state/quorvane/queue.json"},
        {"/with\nnewline", "/with\nnewline/quorvane/queue.json"},
        {"relative/state", home + "/.local/state/quorvane/queue.json"},
        {"", home + "/.local/state/quorvane/queue.json"},
        {nullptr, home + "/.local/state/quorvane/queue.json"},
    };
    for (const auto& [value, expected] : cases) {
        // The null case is handled apart because an unset variable and an empty one are two
        // different inputs, though both lead to the same path.
        if (value == nullptr) {
            qunsetenv("XDG_STATE_HOME");
        } else {
            qputenv("XDG_STATE_HOME", value);
        }
        EXPECT_EQ(queue::DefaultQueueStorePath(), expected) << (value ? value : "unset");
    }
}

}  // namespace
