// The notification at the end of a run, and its action.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QTest>

#include "private_bus.h"
#include "window/desktop_notifier.h"

namespace {

// Serves twice: as the name handed to Register and as the interface of the signals that Send
// makes.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// Takes the place of a real file manager and keeps the paths in the order they were asked for, so
// an unwanted or repeated opening shows up in a comparison of the whole list.
class RecordingFileManager : public window::FileManager {
  public:
    void ShowItem(const QString& path) override { Shown << path; }
    QStringList Shown;
};

// The connection passed in becomes the sender of the signal, which is how a test plays either the
// notification service or some other program with otherwise equal messages.
void Send(QDBusConnection& from, const QString& name, const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotifications, name);
    signal.setArguments(arguments);
    from.send(signal);
    PrivateBus::Flush(from);
}

class NotifierTest : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so no test goes on without a bus or a
    // registered service.
    void SetUp() override {
        ASSERT_TRUE(bus_.IsRunning());
        ASSERT_TRUE(Register(service_, notifications_, kNotifications, kNotificationsPath));
    }

    // Shows a notification and waits until the notifier has its id.
    uint Show(const QString& resultPath) {
        const qsizetype before = notifications_.Calls.size();
        notifier_.Notify(QStringLiteral("Conversion Complete"), QString(), resultPath);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return notifications_.Calls.size() > before; }));
        // The answer reaches the notifier before anything the service sends later.
        PrivateBus::Flush(service_);
        return 41 + uint(before);
    }

    // The order of these members matters. The connections are made from bus_, and notifier_ is
    // built from client_ and fileManager_, so it comes last and is destroyed first.
    PrivateBus bus_;
    QDBusConnection client_ = bus_.Connect(QStringLiteral("client"));
    QDBusConnection service_ = bus_.Connect(QStringLiteral("notifications"));
    QDBusConnection other_ = bus_.Connect(QStringLiteral("another program"));
    StandInNotifications notifications_;
    RecordingFileManager fileManager_;
    window::DesktopNotifier notifier_{client_, fileManager_};
};

TEST_F(NotifierTest, TheServiceGetsTheTextsAndTheAction) {
    notifier_.Notify(QStringLiteral("3 of 5 converted, 2 failed"), QStringLiteral("in /tmp/out"),
                     QStringLiteral("/tmp/out"));
    // Answered by this thread: a call that waited would have found no answer.
    EXPECT_TRUE(notifications_.Calls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications_.Calls.isEmpty(); }));
    ASSERT_EQ(notifications_.Calls.size(), 1);
    const StandInNotifications::Call& call = notifications_.Calls[0];
    EXPECT_EQ(call.appName, "Quorvane");
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, "3 of 5 converted, 2 failed");
    EXPECT_EQ(call.body, "in /tmp/out");
    // The list is flat, a key followed by its label. The key "default" is what ActionInvoked later
    // carries back.
    EXPECT_EQ(call.actions, (QStringList{"default", "Open Folder"}));
    EXPECT_EQ(call.hints.value("desktop-entry").toString(), "quorvane");
    EXPECT_EQ(call.expireTimeout, -1);
}

// What arrives about the first notification; the second one's action follows
// as a marker that everything before it has been handled.
enum class Event { OurAction, OtherAction, UnknownId, FromAnotherProgram, AfterClosed };

// The field opens tells whether the event must open the first notification's result; the marker's
// result is opened in every case.
struct ActionCase {
    const char* name;
    Event event;
    bool opens;
};

// NotifierTest is a plain fixture, so the parameter comes in through WithParamInterface.
class NotificationAction : public NotifierTest, public ::testing::WithParamInterface<ActionCase> {};

// Proves that something did not happen without waiting for a fixed time. Two notifications are
// shown, the event under test is sent for the first, then a valid action for the second. Once the
// marker's path has been recorded, an opening caused by the earlier event would be in the list as
// well.
TEST_P(NotificationAction, OnlyOurDefaultActionOpensTheFolder) {
    const uint first = Show(QStringLiteral("/music/clip.mp3"));
    const uint second = Show(QStringLiteral("/music/marker.mp3"));
    const QString key = QStringLiteral("default");
    switch (GetParam().event) {
        case Event::OurAction:
            Send(service_, "ActionInvoked", {first, key});
            break;
        case Event::OtherAction:
            Send(service_, "ActionInvoked", {first, QStringLiteral("open-later")});
            break;
        case Event::UnknownId:
            // With 41 and 42 handed out by the two Show calls, this is 43, an id the notifier was
            // not given.
            Send(service_, "ActionInvoked", {second + 1, key});
            break;
        case Event::FromAnotherProgram:
            // Name, id and key equal those of OurAction; only the sender differs, so the notifier
            // has to tell by the sender.
            Send(other_, "ActionInvoked", {first, key});
            break;
        case Event::AfterClosed:
            // Both signals leave on the same connection, so the closing arrives first and the
            // action then names an id that is no longer valid.
            Send(service_, "NotificationClosed", {first, 2u});
            Send(service_, "ActionInvoked", {first, key});
            break;
    }
    Send(service_, "ActionInvoked", {second, key});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager_.Shown.contains("/music/marker.mp3"); }));
    QStringList expected{"/music/marker.mp3"};
    if (GetParam().opens) {
        // In front, because the first notification's action is sent before the marker's.
        expected.prepend("/music/clip.mp3");
    }
    EXPECT_EQ(fileManager_.Shown, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, NotificationAction,
    ::testing::Values(ActionCase{"OurDefaultAction", Event::OurAction, true},
                      ActionCase{"AnotherActionKey", Event::OtherAction, false},
                      ActionCase{"AnIdWeDidNotShow", Event::UnknownId, false},
                      ActionCase{"SentByAnotherProgram", Event::FromAnotherProgram, false},
                      ActionCase{"AfterTheNotificationClosed", Event::AfterClosed, false}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// Made before the session bus answered: nothing is notified until it has,
// and from then on its notifications and their actions work.
TEST_F(NotifierTest, ABusThatAnswersLaterIsUsedFromThen) {
    // A second notifier beside the fixture's notifier_, which shows nothing in this test and so
    // adds no call and no opened path.
    window::DesktopNotifier notifier(NoBus(), fileManager_);
    notifier.Notify(QStringLiteral("Conversion Complete"), QString(), QStringLiteral("/a.mp3"));
    notifier.SetBus(client_);
    notifier.Notify(QStringLiteral("Conversion Complete"), QString(), QStringLiteral("/b.mp3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications_.Calls.isEmpty(); }));
    // Lets the answer with the id reach the notifier before the action that names this id is sent.
    PrivateBus::Flush(service_);
    QTest::qWait(0);
    // Still one call after the events have been handled: the notification for /a.mp3 was dropped,
    // not kept until the bus came.
    EXPECT_EQ(notifications_.Calls.size(), 1);
    // 41 belongs to /b.mp3, since that was the first call the service received.
    Send(service_, "ActionInvoked", {41u, QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager_.Shown.isEmpty(); }));
    EXPECT_EQ(fileManager_.Shown, QStringList{"/b.mp3"});
}

// Two ways to lack the service: a working bus on which no one has registered its name, and a
// connection that is not connected at all.
enum class NoService { NotOnTheBus, NoBusAtAll };

class WithoutNotificationService : public ::testing::TestWithParam<NoService> {};

TEST_P(WithoutNotificationService, NothingHappensAndNothingIsPrinted) {
    PrivateBus bus;
    ASSERT_TRUE(bus.IsRunning());
    QDBusConnection client =
        GetParam() == NoService::NoBusAtAll ? NoBus() : bus.Connect(QStringLiteral("client"));
    RecordingFileManager fileManager;
    // Made before the notifier and read after the inner block has ended, so anything printed while
    // the notifier is built, used or destroyed is caught.
    OutputCapture output;
    {
        window::DesktopNotifier notifier(client, fileManager);
        notifier.Notify(QStringLiteral("Conversion Complete: clip.mp3"), QString(),
                        QStringLiteral("/music/clip.mp3"));
        if (client.isConnected()) {
            PrivateBus::Flush(client);
        }
        // Handles the events that are already waiting, such as an error reply to the call, while
        // the notifier still exists.
        QTest::qWait(0);
    }
    EXPECT_EQ(output.Text(), QString());
    EXPECT_TRUE(fileManager.Shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, WithoutNotificationService,
                         ::testing::Values(NoService::NotOnTheBus, NoService::NoBusAtAll),
                         [](const ::testing::TestParamInfo<NoService>& info) {
                             return info.param == NoService::NotOnTheBus ? "NotOnTheBus"
                                                                         : "NoBusAtAll";
                         });

}  // namespace
