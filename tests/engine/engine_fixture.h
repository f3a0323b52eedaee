#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include "engine/avc.h"
#include "tests/support/process_support.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/qt_support.h"
#include "tests/support/stand_in.h"

using test_support::WaitUntil;

using test_support::ReadFile;
void TouchFile(const QString& path);

using test_support::RecordedArguments;

// The log of a finished run: each tick raised one Converting, and the run
// ended with Converting and Complete, at the converter's end or on a tick
// (whose own entry then follows Complete).
::testing::AssertionResult IsRunLog(const QStringList& log);

int OpenDescriptorCount();
using test_support::ProcessAlive;
using test_support::ProcessCollected;
using test_support::ZombieChildCount;
pid_t ReadPid(const QString& path);

// An engine on a temporary application directory, with every event and
// every tick of its timer written to a log in the order they came.
class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;

    QString AppDir() const { return appDir_.path(); }
    QString Path(const QString& name) const { return appDir_.filePath(name); }
    // The stand-in converter with these steps.
    void InstallConverter(const QStringList& behaviour) {
        ASSERT_TRUE(test_support::InstallStandIn(AppDir(), behaviour));
    }
    // Sets source and destination to files of the temporary directory.
    void SetFiles();
    void Convert(bool overWrite = true);
    // Runs the event loop until the run completes.
    bool WaitForComplete();
    bool WaitForTicks(int count);
    int TickCount() const;

    QTemporaryDir appDir_;
    QTimer timer_;
    std::unique_ptr<engine::AVC> avc_;
    QStringList log_;
    QStringList errors_;
    int completes_ = 0;
};
