#pragma once
// User notifications: a notification (title, subtitle, informative text, sound name, delivery
// date), the default notification centre that delivers it now or schedules it for its date, and
// the dates it is scheduled with. The desktop shows them through its notification service
// (org.freedesktop.Notifications on the session bus); where there is none, delivering and
// scheduling do nothing.

#include "platform/objc/Class.h"

#include <string>
#include <vector>

class QTimer;

namespace appkit {

// A point in time, as seconds since 1970-01-01 00:00 UTC.
class NSDate : public objc::Object {
public:
    static objc::Class* classObject();
    // New dates (autoreleased): now, or an interval from now, from another date (nil: now) or
    // from 1970.
    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(double seconds);
    static NSDate* dateWithTimeIntervalSinceDate(double seconds, NSDate* since);
    static NSDate* dateWithTimeIntervalSince1970(double seconds);

    NSDate(); // now
    double timeIntervalSince1970() const { return seconds_; }
    void setSeconds(double secondsSince1970) { seconds_ = secondsSince1970; }
    double timeIntervalSinceNow() const;
    double timeIntervalSinceDate(NSDate* other) const;
    NSDate* dateByAddingTimeInterval(double seconds) const;

private:
    double seconds_ = 0;
};

class NSUserNotification : public objc::Object {
public:
    static objc::Class* classObject();

    NSUserNotification() = default;
    ~NSUserNotification() override;

    std::string title() const { return title_; }
    void setTitle(const std::string& text) { title_ = text; }
    std::string subtitle() const { return subtitle_; }
    void setSubtitle(const std::string& text) { subtitle_ = text; }
    std::string informativeText() const { return informativeText_; }
    void setInformativeText(const std::string& text) { informativeText_ = text; }
    // "DefaultSoundName" stands for the desktop's own notification sound; empty: no sound.
    std::string soundName() const { return soundName_; }
    void setSoundName(const std::string& name) { soundName_ = name; }
    // The notification holds a reference to its date; nil delivers it when scheduled.
    objc::Id deliveryDate() const { return deliveryDate_; }
    void setDeliveryDate(NSDate* date);
    // Whether the desktop's notification service was handed the notification.
    bool isPresented() const { return presented_; }

private:
    friend class NSUserNotificationCenter;
    std::string title_, subtitle_, informativeText_, soundName_;
    NSDate* deliveryDate_ = nullptr;
    bool presented_ = false;
};

class NSUserNotificationCenter : public objc::Object {
public:
    static objc::Class* classObject();
    // The one centre of the application.
    static NSUserNotificationCenter* defaultUserNotificationCenter();

    NSUserNotificationCenter() = default;
    ~NSUserNotificationCenter() override;

    // Hands the notification to the desktop now.
    void deliverNotification(NSUserNotification* notification);
    // Delivers it at its delivery date (now when the date has passed or there is none); the
    // centre holds it until then.
    void scheduleNotification(NSUserNotification* notification);
    void removeScheduledNotification(NSUserNotification* notification);

    // Waiting to be delivered, and handed to the desktop, in their order.
    const std::vector<NSUserNotification*>& scheduledNotifications() const { return scheduled_; }
    const std::vector<NSUserNotification*>& deliveredNotifications() const { return delivered_; }
    void removeAllDeliveredNotifications();

    // Whether the desktop's notification service can be reached now.
    static bool serviceAvailable();

private:
    void deliverDue();
    void armTimer();

    std::vector<NSUserNotification*> scheduled_; // each holds a reference
    std::vector<NSUserNotification*> delivered_; // each holds a reference
    QTimer* timer_ = nullptr;
};

void registerUserNotificationClasses();

} // namespace appkit
