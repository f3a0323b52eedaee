#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "queue/conversion_queue.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/qt_support.h"

using test_support::WaitUntil;

const char* StateName(queue::ItemState state);

// A queue on a temporary application directory whose converter is the
// stand-in, with input files that tell it what to do, and a log of the
// queue's start and end events.
class QueueTest : public ::testing::Test {
  protected:
    QueueTest();
    ~QueueTest() override;

    QString Path(const QString& relative) const { return root_.filePath(relative); }
    QString OutputDirectory() const { return Path(QStringLiteral("out")); }
    // Writes in/NAME (or NAME, when it holds a folder) with the stand-in's
    // steps; "waitfor {input}.go" holds the run until Release.
    QString Input(const QString& name, const QStringList& steps = {});
    // Lets a run that holds go on.
    void Release(const QString& input);
    int Add(const QString& input, const QString& preset = QStringLiteral("MP3 Sound (MP3)"));
    bool StartAndWait();
    bool WaitForFinished();

    QStringList States() const;
    // "start NAME" and "end NAME" lines, in the order the runs wrote them.
    QStringList StandInLog() const;
    // The most runs the stand-in's log shows under way at one time.
    int MostConcurrentRuns() const;
    QList<qint64> StandInPids() const;

    QTemporaryDir root_;
    queue::ConversionQueue queue_;
    QStringList events_;  // "start NAME" and "end NAME STATE" as the queue told them
    int running_ = 0;
    int mostRunning_ = 0;
    int finished_ = 0;
};
