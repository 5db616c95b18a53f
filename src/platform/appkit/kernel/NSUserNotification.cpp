/*
 * Shows notifications through the desktop's D-Bus service, at once or at a set date. Scheduled
 * notifications wait in a list served by a single-shot timer, which is armed for the soonest date
 * and armed again after each change to the list and each firing. What falls due goes through the
 * same delivery path as an immediate notification and ends in the delivered list. Both lists own
 * one reference per entry, so whatever moves an entry must keep the counts in step.
 */
#include "platform/appkit/kernel/NSUserNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDateTime>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <cmath>

namespace appkit {

namespace {

// The service name also serves as the interface name in the Notify call. The connection has a name
// of its own, apart from Qt's shared session connection, so that it can be dropped and opened
// again here.
const QString ServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString ServicePath = QStringLiteral("/org/freedesktop/Notifications");
const QString ConnectionName = QStringLiteral("velmarin-notifications");

// This is the wall clock in steps of a millisecond, so a change of the system time moves every
// interval measured from now.
double nowSeconds() {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The caller gets no reference of its own and must retain the date to keep it.
NSDate* newDate(double seconds) {
    auto* date = objc::createInstance<NSDate>(NSDate::classObject());
    date->setSeconds(seconds);
    return static_cast<NSDate*>(date->autorelease());
}

// The session bus, connected anew when it was not reachable before or its address has changed
// (the address is read here at each attempt, not by the bus library, which keeps the first one it
// saw); a connection that is not connected when there is none.
QDBusConnection sessionBus() {
    static QString connectedAddress;
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    {
        // The inner scope lets this handle go before the disconnect below, as Qt keeps a
        // connection open while a handle still refers to it.
        QDBusConnection existing(ConnectionName);
        if (existing.isConnected() && address == connectedAddress) return existing;
    }
    QDBusConnection::disconnectFromBus(ConnectionName);
    if (!QCoreApplication::instance()) return QDBusConnection(ConnectionName);
    QDBusConnection bus =
        address.isEmpty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, ConnectionName)
            : QDBusConnection::connectToBus(address, ConnectionName);
    connectedAddress = address;
    // A failed attempt is taken out of Qt's table of names; the handle returned then simply
    // reports that it is not connected.
    if (!bus.isConnected()) QDBusConnection::disconnectFromBus(ConnectionName);
    return bus;
}

// When the sound is the desktop's own notification sound, and by which name it is asked for.
QVariantMap hintsFor(const std::string& soundName) {
    QVariantMap hints;
    if (soundName.empty()) {
        hints.insert(QStringLiteral("suppress-sound"), true);
    } else if (soundName == "DefaultSoundName") {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        hints.insert(QStringLiteral("sound-name"), QString::fromStdString(soundName));
    }
    return hints;
}

} // namespace

// ---- NSDate

objc::Class* NSDate::classObject() {
    // The lookup runs once and its result is kept, so the classes must be registered before the
    // first call.
    static objc::Class* cls = objc::lookUpClass("NSDate");
    return cls;
}

NSDate::NSDate() : seconds_(nowSeconds()) {}

NSDate* NSDate::date() {
    return newDate(nowSeconds());
}

NSDate* NSDate::dateWithTimeIntervalSinceNow(double seconds) {
    return newDate(nowSeconds() + seconds);
}

NSDate* NSDate::dateWithTimeIntervalSinceDate(double seconds, NSDate* since) {
    return newDate((since ? since->seconds_ : nowSeconds()) + seconds);
}

NSDate* NSDate::dateWithTimeIntervalSince1970(double seconds) {
    return newDate(seconds);
}

double NSDate::timeIntervalSinceNow() const {
    return seconds_ - nowSeconds();
}

// A null date counts as 1970 here, giving the full seconds value, whereas
// dateWithTimeIntervalSinceDate takes null as now.
double NSDate::timeIntervalSinceDate(NSDate* other) const {
    return seconds_ - (other ? other->seconds_ : 0.0);
}

NSDate* NSDate::dateByAddingTimeInterval(double seconds) const {
    return newDate(seconds_ + seconds);
}

// ---- NSUserNotification

objc::Class* NSUserNotification::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSUserNotification");
    return cls;
}

NSUserNotification::~NSUserNotification() {
    objc::release(deliveryDate_);
}

// Swaps one counted reference for another. Setting the same date again returns early and leaves
// its count alone.
void NSUserNotification::setDeliveryDate(NSDate* date) {
    if (date == deliveryDate_) return;
    objc::retain(date);
    objc::release(deliveryDate_);
    deliveryDate_ = date;
}

// ---- NSUserNotificationCenter

objc::Class* NSUserNotificationCenter::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSUserNotificationCenter");
    return cls;
}

NSUserNotificationCenter* NSUserNotificationCenter::defaultUserNotificationCenter() {
    static NSUserNotificationCenter* center = [] {
        auto* c = objc::createInstance<NSUserNotificationCenter>(classObject());
        c->makeImmortal();
        return c;
    }();
    return center;
}

NSUserNotificationCenter::~NSUserNotificationCenter() {
    for (NSUserNotification* n : scheduled_)
        n->release();
    for (NSUserNotification* n : delivered_)
        n->release();
    // The timer has no parent to delete it, and its handler captures this centre, so it must not
    // outlive it.
    delete timer_;
}

// The questions to the bus wait for their answers, so delivering and scheduling can hold up the
// calling thread for a moment.
bool NSUserNotificationCenter::serviceAvailable() {
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected()) return false;
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon) return false;
    if (daemon->isServiceRegistered(ServiceName).value()) return true;
    // A service the bus starts on the first call counts as well.
    const QDBusReply<QStringList> activatable =
        daemon->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(ServiceName);
}

// Without a service nothing is recorded either: the notification is neither marked as presented
// nor kept. Delivering the same one twice lists it twice, with a reference for each entry.
void NSUserNotificationCenter::deliverNotification(NSUserNotification* notification) {
    if (!notification || !serviceAvailable()) return;
    QString body = QString::fromStdString(notification->informativeText_);
    // The Notify call has no field for a subtitle, so it becomes the first line of the body: "A"
    // and "B" give "A", a line break and "B", while an empty text gives just "A".
    if (!notification->subtitle_.empty())
        body = QString::fromStdString(notification->subtitle_) +
               (body.isEmpty() ? QString() : QStringLiteral("\n") + body);
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName, ServicePath, ServiceName,
                                                       QStringLiteral("Notify"));
    const QString appName = QGuiApplication::applicationDisplayName();
    // D-Bus checks argument types, so order and type matter, down to the unsigned 0, which means
    // that no earlier notification is replaced. The final -1 leaves the display time to the
    // service.
    call << appName << 0u << QString() << QString::fromStdString(notification->title_) << body
         << QStringList() << hintsFor(notification->soundName_) << -1;
    // The answer (the notification's number) is of no use here; nothing waits for it.
    sessionBus().asyncCall(call);
    // Set once the call is sent, without regard to the service's reply.
    notification->presented_ = true;
    notification->retain();
    delivered_.push_back(notification);
}

void NSUserNotificationCenter::scheduleNotification(NSUserNotification* notification) {
    if (!notification || !serviceAvailable()) return;
    // A notification waits at most once, so one removal is enough to cancel it.
    if (std::find(scheduled_.begin(), scheduled_.end(), notification) != scheduled_.end()) return;
    notification->retain();
    scheduled_.push_back(notification);
    armTimer();
}

void NSUserNotificationCenter::removeScheduledNotification(NSUserNotification* notification) {
    auto it = std::find(scheduled_.begin(), scheduled_.end(), notification);
    if (it == scheduled_.end()) return;
    // The entry leaves the list before its reference is given up, since armTimer reads the date of
    // everything still listed.
    scheduled_.erase(it);
    notification->release();
    armTimer();
}

void NSUserNotificationCenter::removeAllDeliveredNotifications() {
    std::vector<NSUserNotification*> gone;
    // The member list is already empty when the releases begin, so nothing reached from them can
    // see an entry that is going away.
    gone.swap(delivered_);
    for (NSUserNotification* n : gone)
        n->release();
}

// Sets the one timer for the earliest date in the list, or stops it when the list is empty.
// Without an application object no timer is made, and entries wait for a later call.
void NSUserNotificationCenter::armTimer() {
    if (!QCoreApplication::instance()) return;
    if (!timer_) {
        timer_ = new QTimer;
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, [this] { deliverDue(); });
    }
    if (scheduled_.empty()) {
        timer_->stop();
        return;
    }
    double soonest = INFINITY;
    for (NSUserNotification* n : scheduled_) {
        const auto* date = dynamic_cast<NSDate*>(n->deliveryDate_);
        soonest = std::min(soonest, date ? date->timeIntervalSinceNow() : 0.0);
    }
    // Rounding up avoids waking too early: 2.0004 s becomes 2001 ms. A date 5 s past gives 0 and
    // fires as soon as the event loop runs. A wait of 30 days exceeds what an int holds, so the
    // timer fires after about 24.8 days, finds nothing due and is armed again.
    const double ms = std::clamp(std::ceil(soonest * 1000.0), 0.0, double(INT_MAX));
    timer_->start(int(ms));
}

void NSUserNotificationCenter::deliverDue() {
    const double now = nowSeconds();
    std::vector<NSUserNotification*> due;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        const auto* date = dynamic_cast<NSDate*>((*it)->deliveryDate_);
        // The millisecond of tolerance takes in dates the clock's resolution would just miss: at
        // 100.000 a date of 100.0005 is due, while 100.010 stays for the next round.
        if (!date || date->timeIntervalSince1970() <= now + 0.001) {
            due.push_back(*it);
            it = scheduled_.erase(it);
        } else {
            ++it;
        }
    }
    // Delivery starts only after the scan, so a change it brings to the scheduled list cannot
    // upset the iterator. deliverNotification takes its own reference, and the release gives up
    // the one from scheduling; if the service has gone by now, the notification is dropped
    // undelivered.
    for (NSUserNotification* n : due) {
        deliverNotification(n);
        n->release();
    }
    armTimer();
}

// The names given here must match those the classObject methods look up. The two lists and
// serviceAvailable are not registered, so they are reached from C++ alone.
void registerUserNotificationClasses() {
    objc::ClassBuilder<NSDate>("NSDate", "NSObject")
        .classMethod("date", [] { return NSDate::date(); })
        .classMethod("dateWithTimeIntervalSinceNow:",
                     [](double s) { return NSDate::dateWithTimeIntervalSinceNow(s); })
        .classMethod(
            "dateWithTimeInterval:sinceDate:",
            [](double s, NSDate* since) { return NSDate::dateWithTimeIntervalSinceDate(s, since); })
        .classMethod("dateWithTimeIntervalSince1970:",
                     [](double s) { return NSDate::dateWithTimeIntervalSince1970(s); })
        .method("timeIntervalSince1970", &NSDate::timeIntervalSince1970)
        .method("timeIntervalSinceNow", &NSDate::timeIntervalSinceNow)
        .method("timeIntervalSinceDate:", &NSDate::timeIntervalSinceDate)
        .method("dateByAddingTimeInterval:", &NSDate::dateByAddingTimeInterval);
    objc::ClassBuilder<NSUserNotification>("NSUserNotification", "NSObject")
        .method("title", &NSUserNotification::title)
        .method("setTitle:", &NSUserNotification::setTitle)
        .method("subtitle", &NSUserNotification::subtitle)
        .method("setSubtitle:", &NSUserNotification::setSubtitle)
        .method("informativeText", &NSUserNotification::informativeText)
        .method("setInformativeText:", &NSUserNotification::setInformativeText)
        .method("soundName", &NSUserNotification::soundName)
        .method("setSoundName:", &NSUserNotification::setSoundName)
        .method("deliveryDate", &NSUserNotification::deliveryDate)
        .method("setDeliveryDate:", &NSUserNotification::setDeliveryDate)
        .method("isPresented", &NSUserNotification::isPresented);
    objc::ClassBuilder<NSUserNotificationCenter>("NSUserNotificationCenter", "NSObject")
        .classMethod("defaultUserNotificationCenter",
                     [] { return NSUserNotificationCenter::defaultUserNotificationCenter(); })
        .method("deliverNotification:", &NSUserNotificationCenter::deliverNotification)
        .method("scheduleNotification:", &NSUserNotificationCenter::scheduleNotification)
        .method("removeScheduledNotification:",
                &NSUserNotificationCenter::removeScheduledNotification)
        .method("removeAllDeliveredNotifications",
                &NSUserNotificationCenter::removeAllDeliveredNotifications);
}

} // namespace appkit
