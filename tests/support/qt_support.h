#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/support/process_support.h"

// The process helpers for tests that run a Qt event loop and name files by QString.
namespace test_support {

// Runs the event loop until done() holds; false when timeoutMs passed first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    return WaitFor(done, std::chrono::milliseconds(timeoutMs),
                   [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20); });
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path) {
    return QByteArray::fromStdString(ReadFile(std::filesystem::path(path.toStdString())));
}

// The argument vector the stand-in converter's "args" step recorded in the
// file, the program first.
inline QStringList RecordedArguments(const QString& path) {
    QStringList arguments;
    for (const QByteArray& argument : ReadFile(path).split('\0')) {
        arguments << QString::fromUtf8(argument);
    }
    if (!arguments.isEmpty()) {
        arguments.removeLast();  // after the last terminator
    }
    return arguments;
}

}  // namespace test_support
