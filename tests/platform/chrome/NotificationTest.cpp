// User notifications: scheduled for their date and handed to the desktop's notification service
// on the session bus, and nothing at all where there is no bus or no service.
#include "platform/appkit/kernel/NSUserNotification.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
    return runEventLoopUntil(condition, milliseconds);
}

// As a window sends one: title, text, a date five seconds (here: a moment) from now, the
// default sound, scheduled at the default centre; all by message.
objc::Id scheduleHello(double seconds) {
    objc::Id note = objc::send(objc::NSClassFromString("NSUserNotification"), "new").asId();
    objc::send(note, "setTitle:", "Hello World");
    objc::send(note, "setInformativeText:", "my message");
    objc::Id dateClass = objc::NSClassFromString("NSDate");
    objc::Id now = objc::send(dateClass, "date").asId();
    objc::send(note, "setDeliveryDate:",
               objc::send(dateClass, "dateWithTimeInterval:sinceDate:", seconds, now).asId());
    objc::send(note, "setSoundName:", "DefaultSoundName");
    objc::Id center = objc::send(objc::NSClassFromString("NSUserNotificationCenter"),
                                 "defaultUserNotificationCenter")
                          .asId();
    objc::send(center, "scheduleNotification:", note);
    return note; // owned by the caller
}

appkit::NSUserNotificationCenter& center() {
    return *appkit::NSUserNotificationCenter::defaultUserNotificationCenter();
}

TEST(NSDateTest, IntervalsBetweenDates) {
    objc::Id cls = objc::NSClassFromString("NSDate");
    objc::Id base = objc::send(cls, "dateWithTimeIntervalSince1970:", 1000.0).asId();
    objc::Id later = objc::send(cls, "dateWithTimeInterval:sinceDate:", 5.0, base).asId();
    EXPECT_DOUBLE_EQ(objc::send(later, "timeIntervalSince1970").asDouble(), 1005.0);
    EXPECT_DOUBLE_EQ(objc::send(later, "timeIntervalSinceDate:", base).asDouble(), 5.0);
    objc::Id soon = objc::send(cls, "dateWithTimeIntervalSinceNow:", 60.0).asId();
    EXPECT_NEAR(objc::send(soon, "timeIntervalSinceNow").asDouble(), 60.0, 1.0);
    objc::Id made = objc::send(cls, "new").asId(); // now, as a date made plainly is
    EXPECT_NEAR(objc::send(made, "timeIntervalSinceNow").asDouble(), 0.0, 1.0);
    objc::release(made);
}

TEST(NotificationTest, WithoutABusNothingHappens) {
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmarin-test-bus");
    EXPECT_FALSE(appkit::NSUserNotificationCenter::serviceAvailable());
    objc::Id note = scheduleHello(0.0);
    EXPECT_TRUE(center().scheduledNotifications().empty());
    objc::Id center = objc::send(objc::NSClassFromString("NSUserNotificationCenter"),
                                 "defaultUserNotificationCenter")
                          .asId();
    objc::send(center, "deliverNotification:", note);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(::center().deliveredNotifications().empty());
    EXPECT_FALSE(objc::send(note, "isPresented").asBool());
    objc::release(note);
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

// A notification service of our own on a private bus: it records what it is asked to show.
class FakeNotifications final : public QDBusVirtualObject {
public:
    QString summary, body, appName;
    QVariantMap hints;
    int calls = 0;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.Notifications") ||
            message.member() != QStringLiteral("Notify"))
            return false;
        const QList<QVariant> args = message.arguments();
        if (args.size() != 8) return false;
        ++calls;
        appName = args[0].toString();
        summary = args[3].toString();
        body = args[4].toString();
        hints = qdbus_cast<QVariantMap>(args[6]);
        connection.send(message.createReply(QVariant::fromValue(uint(calls))));
        return true;
    }
};

class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!process_.waitForStarted(5000)) return;
        QElapsedTimer clock;
        clock.start();
        while (!process_.canReadLine() && clock.elapsed() < 5000)
            process_.waitForReadyRead(100);
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
        process_.kill();
        process_.waitForFinished(2000);
    }
    const QString& address() const { return address_; }

private:
    QProcess process_;
    QString address_;
};

TEST(NotificationTest, AScheduledNotificationReachesTheServiceAtItsDate) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    QDBusConnection serviceSide =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-service"));
    ASSERT_TRUE(serviceSide.isConnected());
    FakeNotifications fake;
    ASSERT_TRUE(
        serviceSide.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
    ASSERT_TRUE(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(appkit::NSUserNotificationCenter::serviceAvailable());

    objc::Id note = scheduleHello(0.3);
    ASSERT_EQ(center().scheduledNotifications().size(), 1u);
    EXPECT_EQ(fake.calls, 0) << "not before its date";
    ASSERT_TRUE(waitFor([&] { return fake.calls == 1; }));
    EXPECT_EQ(fake.summary, QStringLiteral("Hello World"));
    EXPECT_EQ(fake.body, QStringLiteral("my message"));
    EXPECT_EQ(fake.hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("message-new-instant"));
    EXPECT_TRUE(center().scheduledNotifications().empty());
    ASSERT_EQ(center().deliveredNotifications().size(), 1u);
    EXPECT_TRUE(objc::send(note, "isPresented").asBool());
    center().removeAllDeliveredNotifications();
    objc::release(note);

    // Removed before its date, it is never shown.
    objc::Id later = scheduleHello(0.2);
    objc::send(objc::send(objc::NSClassFromString("NSUserNotificationCenter"),
                          "defaultUserNotificationCenter")
                   .asId(),
               "removeScheduledNotification:", later);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fake.calls, 1);
    objc::release(later);

    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

} // namespace
