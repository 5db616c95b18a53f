// The table of widget responders, kept in step with the lives of both sides.

#include "platform/objc/WidgetResponders.h"

#include "platform/objc/Class.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace objc {

namespace detail {
void forgetWidgetResponder(Object* object);
}

namespace {

struct Attachments {
    QHash<const QWidget*, Id> responderOf;
    QHash<Id, QPointer<QWidget>> widgetOf;
    QHash<const QWidget*, QMetaObject::Connection> watch;
};

Attachments& table() {
    static Attachments t;
    return t;
}

void detachWidget(const QWidget* widget) {
    Attachments& t = table();
    Id old = t.responderOf.take(widget);
    if (auto c = t.watch.take(widget)) QObject::disconnect(c);
    if (old) {
        t.widgetOf.remove(old);
        detail::ObjectAccess::setAttached(old, false);
    }
}

void detachObject(Id object) {
    Attachments& t = table();
    auto it = t.widgetOf.find(object);
    if (it == t.widgetOf.end()) return;
    const QWidget* widget = it.value().data();
    t.widgetOf.erase(it);
    detail::ObjectAccess::setAttached(object, false);
    // The widget may already be gone (the QPointer is then null); drop its rows by value.
    for (auto r = t.responderOf.begin(); r != t.responderOf.end();) {
        if (r.value() == object) {
            if (auto c = t.watch.take(r.key())) QObject::disconnect(c);
            r = t.responderOf.erase(r);
        } else {
            ++r;
        }
    }
    (void)widget;
}

} // namespace

void detail::forgetWidgetResponder(Object* object) {
    detachObject(object);
}

void attachResponder(QWidget* widget, Id responder) {
    if (!widget) return;
    detachWidget(widget);
    if (!responder) return;
    detachObject(responder);
    Attachments& t = table();
    t.responderOf.insert(widget, responder);
    t.widgetOf.insert(responder, QPointer<QWidget>(widget));
    t.watch.insert(
        widget, QObject::connect(widget, &QObject::destroyed, [widget] { detachWidget(widget); }));
    detail::ObjectAccess::setAttached(responder, true);
}

Id responderForWidget(const QWidget* widget) {
    return widget ? table().responderOf.value(widget, nullptr) : nullptr;
}

QWidget* widgetOfResponder(Id responder) {
    if (!responder) return nullptr;
    auto it = table().widgetOf.constFind(responder);
    return it == table().widgetOf.constEnd() ? nullptr : it.value().data();
}

Id nearestResponder(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (Id r = responderForWidget(w)) return r;
    return nullptr;
}

} // namespace objc
