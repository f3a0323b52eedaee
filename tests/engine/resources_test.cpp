// What a run starts the converter with and what it leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>

#include "engine_fixture.h"

namespace engine {
namespace {

using ResourceTest = EngineTest;

// Splits each line at its first blank, so a value may hold blanks itself: "fds 0 1 2" gives "0 1
// 2" under "fds". Lines without a blank, or with nothing before it, are dropped.
QMap<QString, QString> ReadInfo(const QString& path) {
    QMap<QString, QString> info;
    for (const QByteArray& line : ReadFile(path).split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (blank > 0) {
            info[QString::fromUtf8(line.left(blank))] = QString::fromUtf8(line.mid(blank + 1));
        }
    }
    return info;
}

TEST_F(ResourceTest, ConverterStartsDetachedWithOnlyItsStandardDescriptors) {
    // Set before the start so that the converter can inherit it, and removed once the run is over
    // so that later tests do not see it.
    qputenv("QUORVANE_FAKE_PROBE", "inherited");
    InstallConverter({"info " + Path("info")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    qunsetenv("QUORVANE_FAKE_PROBE");

    const auto info = ReadInfo(Path("info"));
    // A process whose group and session both bear its own number leads them. A signal to its group
    // therefore does not reach the test's own group, which the check after these confirms.
    EXPECT_EQ(info["pgid"], info["pid"]);
    EXPECT_EQ(info["sid"], info["pid"]);
    EXPECT_NE(info["pgid"].toInt(), getpgrp());
    EXPECT_EQ(info["stdin"], "/dev/null");
    EXPECT_TRUE(info["stdout"].startsWith("pipe:"));
    // The records' channel and the log apart.
    EXPECT_TRUE(info["stderr"].startsWith("pipe:"));
    EXPECT_NE(info["stderr"], info["stdout"]);
    EXPECT_EQ(info["fds"], "0 1 2");
    EXPECT_EQ(info["tty"], "no");
    EXPECT_EQ(info["cwd"], QDir::currentPath());
    EXPECT_EQ(info["env"], "inherited");
}

TEST_F(ResourceTest, ManyRunsLeaveNoDescriptorOrZombie) {
    InstallConverter({});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    // Counted after one full run, so that whatever the engine opens once and keeps is part of the
    // baseline and is not taken for a leak.
    const int descriptors = OpenDescriptorCount();

    const QList<QStringList> behaviours = {
        {}, {"out some output\\n", "exit 3"}, {"signal 9"}, {"child " + Path("release")}};
    TouchFile(Path("release"));
    for (int round = 0; round < 5; ++round) {
        for (const QStringList& behaviour : behaviours) {
            InstallConverter(behaviour);
            SetFiles();
            Convert();
            ASSERT_TRUE(WaitForComplete());
        }
    }
    // Refused and failed starts too.
    QFile::setPermissions(Path("avformat.dll"), QFile::ReadOwner);
    for (int round = 0; round < 10; ++round) {
        SetFiles();
        Convert();
    }
    // One error for each of the ten starts refused because the converter's file may no longer be
    // executed.
    EXPECT_EQ(errors_.size(), 10);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(ZombieChildCount(), 0);
}

TEST_F(ResourceTest, DestroyingTheEngineLeavesTheConverterRunningButNothingBehind) {
    const int descriptors = OpenDescriptorCount();
    // Three million bytes are far more than a pipe holds. With nobody reading, the converter would
    // block, and with the read end closed its writing would fail, so "finished" shows that its
    // output was still taken after the engine was gone.
    InstallConverter({"pid " + Path("pid"), "waitfor " + Path("release"), "bytes 3000000",
                      "mark " + Path("finished")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("pid")); }));
    const pid_t converter = ReadPid(Path("pid"));

    avc_.reset();
    EXPECT_TRUE(ProcessAlive(converter));

    // It can still write all it wants and end by itself.
    TouchFile(Path("release"));
    EXPECT_TRUE(WaitUntil([&] { return ProcessCollected(converter); }));
    EXPECT_TRUE(QFile::exists(Path("finished")));
    // Waits rather than compares at once, since what serves the abandoned converter may be
    // released a little after its end.
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptorCount() == descriptors; }));
    EXPECT_EQ(ZombieChildCount(), 0);
}

TEST_F(ResourceTest, ASecondStartGivesUpTheFirstRunWithoutLeaks) {
    const int descriptors = OpenDescriptorCount();
    InstallConverter({"pid " + Path("pid"), "waitfor " + Path("release")});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(Path("pid")); }));
    const pid_t first = ReadPid(Path("pid"));

    InstallConverter({});
    SetFiles();
    Convert();
    ASSERT_TRUE(WaitForComplete());
    // Only the second run may report its completion. The first is given up and not killed: its
    // process is still alive here and ends once its file appears.
    EXPECT_EQ(completes_, 1);
    EXPECT_TRUE(ProcessAlive(first));
    TouchFile(Path("release"));
    EXPECT_TRUE(WaitUntil([&] { return ProcessCollected(first); }));
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(ZombieChildCount(), 0);
}

}  // namespace
}  // namespace engine
