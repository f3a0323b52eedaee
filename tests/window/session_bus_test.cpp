// The session bus is asked for without the window waiting: a bus that never
// answers neither keeps the window from appearing nor stalls its event loop.
// Qt keeps the session bus it reached for the whole process, so each case
// needs a process of its own, as ctest runs them.
#include "window/session_bus.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "private_bus.h"
#include "window/program.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any loaded machine to turn its event loop a few times.
constexpr int kPatienceMs = 20000;

enum class Silence { StoppedDaemon, SocketThatNeverAnswers };

// The program's environment names a bus that hangs: a dbus-daemon stopped
// after it started, or a socket nobody answers on.
class SilentBusTest : public ::testing::TestWithParam<Silence> {
  protected:
    void SetUp() override {
        if (GetParam() == Silence::StoppedDaemon) {
            ASSERT_TRUE(daemon_.IsRunning());
            daemon_.Stop();
        }
        ASSERT_TRUE(socket_.IsListening());
        const QString address =
            GetParam() == Silence::StoppedDaemon ? daemon_.Address() : socket_.Address();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        // The program's own options, not the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
    }

    void TearDown() override { Wake(); }

    // The connection still being made ends; it must, before what waits for it goes.
    void Wake() {
        daemon_.Continue();
        socket_.Close();
    }

    PrivateBus daemon_;
    SilentSocket socket_;
    QTemporaryDir config_;
    QTemporaryDir applicationDirectory_;
};

TEST_P(SilentBusTest, TheWindowAppearsAndItsEventLoopTurns) {
    auto program = std::make_unique<window::Program>(applicationDirectory_.path(), QStringList{});
    program->Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->Window(), kPatienceMs));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, kPatienceMs));
    // Nor does the bus keep the program from ending while it is still silent.
    program.reset();
}

TEST_P(SilentBusTest, IsGivenUpAfterTheTimeLimit) {
    window::SessionBus bus(50ms);
    int connected = 0;
    QObject::connect(&bus, &window::SessionBus::Connected, [&] { ++connected; });
    QSignalSpy unavailable(&bus, &window::SessionBus::Unavailable);
    ASSERT_TRUE(unavailable.wait(kPatienceMs));
    Wake();
    EXPECT_EQ(connected, 0);
}

INSTANTIATE_TEST_SUITE_P(SessionBus, SilentBusTest,
                         ::testing::Values(Silence::StoppedDaemon, Silence::SocketThatNeverAnswers),
                         [](const auto& info) {
                             return std::string(info.param == Silence::StoppedDaemon
                                                    ? "StoppedDaemon"
                                                    : "SocketThatNeverAnswers");
                         });

TEST(SessionBus, ABusThatAnswersIsHandedOn) {
    PrivateBus daemon;
    ASSERT_TRUE(daemon.IsRunning());
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.Address().toUtf8());
    window::SessionBus bus;
    QSignalSpy unavailable(&bus, &window::SessionBus::Unavailable);
    bool connected = false;
    QObject::connect(&bus, &window::SessionBus::Connected,
                     [&](const QDBusConnection& given) { connected = given.isConnected(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return connected; }, kPatienceMs));
    EXPECT_EQ(unavailable.count(), 0);
}

TEST(SessionBus, WithoutABusTheServicesHearAtOnce) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvane-bus");
    window::SessionBus bus(std::chrono::hours(1));
    QSignalSpy unavailable(&bus, &window::SessionBus::Unavailable);
    EXPECT_TRUE(unavailable.wait(kPatienceMs));
}

struct AddressCase {
    const char* address;
    const char* socket;
};

class BusAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BusAddress, NamesTheSocketToAsk) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", GetParam().address);
    EXPECT_EQ(window::SessionBusSocket(), QString::fromUtf8(GetParam().socket));
}

INSTANTIATE_TEST_SUITE_P(
    SessionBus, BusAddress,
    ::testing::Values(AddressCase{"unix:path=/run/user/1000/bus", "/run/user/1000/bus"},
                      AddressCase{"unix:path=/tmp/a%20b,guid=0123", "/tmp/a b"},
                      AddressCase{"tcp:host=localhost,port=1;unix:path=/tmp/bus", "/tmp/bus"},
                      AddressCase{"unix:abstract=/tmp/dbus-x,guid=0123", ""},
                      AddressCase{"autolaunch:", ""}));

TEST(SessionBus, WithoutAnAddressTheRuntimeFoldersBusIsAsked) {
    QTemporaryDir runtime;
    QFile(runtime.filePath("bus")).open(QIODevice::WriteOnly);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(window::SessionBusSocket(), runtime.filePath("bus"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
