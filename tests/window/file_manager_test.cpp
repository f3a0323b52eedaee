// Showing a result in the file manager, and the folder when none answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "private_bus.h"
#include "window/file_manager.h"

namespace {

const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// The address is noted before the answer is given, so a refused one is recorded too.
class RecordingOpener : public window::LinkOpener {
  public:
    bool OpenLink(const QString& address) override {
        Opened << address;
        return Opens;
    }
    QStringList Opened;
    bool Opens = true;
};

// Comparing decoded paths keeps the tests independent of which characters an address
// percent-encodes.
QStringList LocalPaths(const QStringList& addresses) {
    QStringList paths;
    for (const QString& address : addresses) {
        paths << QUrl(address).toLocalFile();
    }
    return paths;
}

class FileManagerTest : public ::testing::Test {
  protected:
    // The members are built before this runs; a failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(bus_.IsRunning());
        ASSERT_TRUE(client_.isConnected());
        ASSERT_TRUE(files_.isValid());
    }

    // A file in a folder whose name needs encoding in an address.
    QString MakeResult(const QString& name) {
        // Left unencoded, the # would start a fragment and the literal %20 would come back as a
        // blank; encoded properly it travels as %2520.
        const QString folder = files_.filePath(QStringLiteral("out #1 ü%20"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

    // Tests that need an answer call this before ShowItem; those for a missing file manager leave
    // it out.
    void StartFileManager() {
        ASSERT_TRUE(Register(service_, fileManager_, kFileManager, kFileManagerPath));
    }

    int Calls() const { return fileManager_.ItemCalls.size() + fileManager_.FolderCalls.size(); }

    // Declaration order matters: the connections come from bus_, and shower_ is built from client_
    // and opener_, so it must follow both and is destroyed before them.
    PrivateBus bus_;
    QDBusConnection client_ = bus_.Connect(QStringLiteral("client"));
    QDBusConnection service_ = bus_.Connect(QStringLiteral("file manager"));
    StandInFileManager fileManager_;
    RecordingOpener opener_;
    window::DesktopFileManager shower_{client_, opener_};
    QTemporaryDir files_;
};

TEST_F(FileManagerTest, AFileIsShownSelectedInItsFolderWithoutWaiting) {
    StartFileManager();
    const QString result = MakeResult(QStringLiteral("clip?.mp3"));
    shower_.ShowItem(result);
    // Answered by this thread: a call that waited would have found no answer.
    EXPECT_EQ(Calls(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls() > 0; }));
    ASSERT_EQ(fileManager_.ItemCalls.size(), 1);
    ASSERT_EQ(fileManager_.ItemCalls[0].size(), 1);
    const QString uri = fileManager_.ItemCalls[0][0];
    EXPECT_TRUE(uri.startsWith(QStringLiteral("file:///")));
    EXPECT_EQ(QUrl(uri).toLocalFile(), result);
    EXPECT_EQ(fileManager_.StartupIds, QStringList{QString()});

    // Calls() rises when the request arrives, which is before its reply is handled. Without this
    // extra round, a wrongly opened folder could still be on its way and the check would pass too
    // early.
    PrivateBus::Flush(service_);
    QTest::qWait(0);
    EXPECT_TRUE(opener_.Opened.isEmpty());
}

TEST_F(FileManagerTest, AFolderIsOpenedItself) {
    StartFileManager();
    const QString folder = QFileInfo(MakeResult(QStringLiteral("a.mp3"))).absolutePath();
    shower_.ShowItem(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls() > 0; }));
    ASSERT_EQ(fileManager_.FolderCalls.size(), 1);
    EXPECT_EQ(LocalPaths(fileManager_.FolderCalls[0]), QStringList{folder});
}

// Until the session bus has answered, folders open through the link opener;
// once it has, the file manager is asked.
TEST_F(FileManagerTest, ABusThatAnswersLaterIsUsedFromThen) {
    StartFileManager();
    // The fixture's shower_ already has a bus, so this test needs one that starts without.
    window::DesktopFileManager shower(NoBus(), opener_);
    const QString result = MakeResult(QStringLiteral("a.mp3"));
    shower.ShowItem(result);
    EXPECT_EQ(opener_.Opened.size(), 1);
    shower.SetBus(client_);
    shower.ShowItem(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls() > 0; }));
    // value(0) yields an empty list if no item call came, so the comparison fails instead of
    // indexing past the end.
    EXPECT_EQ(LocalPaths(fileManager_.ItemCalls.value(0)), QStringList{result});
    EXPECT_EQ(opener_.Opened.size(), 1);
}

// Each way must lead to the same fallback: nobody owns the name, its owner answers with an error,
// or there is no connection.
enum class Missing { NotOnTheBus, FailsTheCall, NoBusAtAll };

class WithoutFileManager : public FileManagerTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(WithoutFileManager, TheContainingFolderIsOpened) {
    if (GetParam() == Missing::FailsTheCall) {
        fileManager_.Fails = true;
        StartFileManager();
    }
    RecordingOpener opener;
    window::DesktopFileManager shower(GetParam() == Missing::NoBusAtAll ? NoBus() : client_,
                                      opener);
    const QString result = MakeResult(QStringLiteral("clip.mp3"));
    shower.ShowItem(result);
    // With a bus the fallback waits for the failed reply, so the event loop has to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.Opened.isEmpty(); }));
    EXPECT_EQ(LocalPaths(opener.Opened), QStringList{QFileInfo(result).absolutePath()});
}

TEST_P(WithoutFileManager, AFolderThatCannotOpenEitherIsReported) {
    if (GetParam() == Missing::FailsTheCall) {
        fileManager_.Fails = true;
        StartFileManager();
    }
    RecordingOpener opener;
    opener.Opens = false;
    window::DesktopFileManager shower(GetParam() == Missing::NoBusAtAll ? NoBus() : client_,
                                      opener);
    // The spy is attached before ShowItem, so even a signal emitted during that call is counted.
    QSignalSpy failed(&shower, &window::DesktopFileManager::ShowFailed);
    const QString result = MakeResult(QStringLiteral("clip.mp3"));
    shower.ShowItem(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(failed.size(), 1);
    // The signal carries the item that was asked for, not the folder tried in its place.
    EXPECT_EQ(failed.front().front().toString(), result);
}

TEST_F(FileManagerTest, AShownItemIsNotReportedAsFailed) {
    StartFileManager();
    // With a refusing opener, any mistaken fallback would surface as ShowFailed.
    opener_.Opens = false;
    QSignalSpy failed(&shower_, &window::DesktopFileManager::ShowFailed);
    shower_.ShowItem(MakeResult(QStringLiteral("clip.mp3")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls() > 0; }));
    PrivateBus::Flush(service_);
    QTest::qWait(0);
    EXPECT_TRUE(failed.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, WithoutFileManager,
                         ::testing::Values(Missing::NotOnTheBus, Missing::FailsTheCall,
                                           Missing::NoBusAtAll),
                         [](const ::testing::TestParamInfo<Missing>& info) {
                             switch (info.param) {
                                 case Missing::NotOnTheBus:
                                     return "NotOnTheBus";
                                 case Missing::FailsTheCall:
                                     return "FailsTheCall";
                                 case Missing::NoBusAtAll:
                                     break;
                             }
                             return "NoBusAtAll";
                         });

struct FolderCase {
    const char* name;
    const char* path;    // under a temporary folder
    const char* folder;  // the folder it shows, under the same
};

class FolderAddressTest : public ::testing::TestWithParam<FolderCase> {};

// The address is read back as the desktop's link opener reads it.
TEST_P(FolderAddressTest, NamesTheFolderThatHoldsTheResult) {
    const QTemporaryDir root;
    // Only this directory is created, so "dir #2" is its own folder, while the other paths don't
    // exist and yield their parent: "x/../y/./z.wav" cleans to "y/z.wav" and gives "y".
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("dir #2")));
    const QString address = window::FolderAddress(root.filePath(GetParam().path));
    EXPECT_TRUE(address.startsWith(QStringLiteral("file:///")));
    // cleanPath gives the expected path one form, even where the empty folder name stands for the
    // root itself.
    EXPECT_EQ(QUrl(address).toLocalFile(), QDir::cleanPath(root.filePath(GetParam().folder)));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderAddressTest,
    ::testing::Values(FolderCase{"PlainFile", "clip.mp3", ""},
                      FolderCase{"MarksInTheName", "out #1/a?b%41.mp3", "out #1"},
                      FolderCase{"NonAsciiAndBlanks", "Müsik dir/ça va.ogg", "Müsik dir"},
                      FolderCase{"ExistingDirectory", "dir #2", "dir #2"},
                      FolderCase{"DotsInThePath", "x/../y/./z.wav", "y"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

}  // namespace
