// Objects: reference counting and the autorelease pools.

#include "platform/objc/Class.h"

#include <QCoreApplication>
#include <QTimer>

namespace objc {

namespace detail {
void forgetWidgetResponder(Object* object); // WidgetResponders.cpp
}

namespace {

struct Pools {
    std::vector<std::vector<Id>> stack; // innermost last; below them all, the event loop's pool
    std::vector<Id> loopPool;
    bool drainScheduled = false;
    bool drainAtEndAdded = false; // the application's end drains what is left
};

Pools& pools() {
    static Pools p;
    return p;
}

void releaseAll(std::vector<Id> objects) {
    for (Id o : objects)
        o->release();
}

// The last turn of the event loop schedules a drain that never comes: the application's end
// releases what still waits (Qt runs this before it destroys the remaining widgets).
void drainAtApplicationEnd() {
    Pools& p = pools();
    p.drainAtEndAdded = false;
    while (!p.loopPool.empty())
        drainAutoreleasePool();
}

} // namespace

Object::Object() = default;
Object::Object(bool classObject) : immortal_(classObject), isClassObject_(classObject) {}

Object::~Object() {
    if (attachedToWidget_) detail::forgetWidgetResponder(this);
}

Class* Object::objcClass() const {
    if (isClassObject_) return static_cast<Class*>(const_cast<Object*>(this));
    return isa_;
}

Object* Object::retain() {
    if (!immortal_) ++refCount_;
    return this;
}

void Object::release() {
    if (immortal_) return;
    if (refCount_ == 0) return; // already on its way out: a release from its own destructor
    if (--refCount_ == 0) delete this;
}

Object* Object::autorelease() {
    if (immortal_) return this;
    Pools& p = pools();
    if (!p.stack.empty()) {
        p.stack.back().push_back(this);
        return this;
    }
    p.loopPool.push_back(this);
    if (!p.drainScheduled && QCoreApplication::instance()) {
        p.drainScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { drainAutoreleasePool(); });
    }
    if (!p.drainAtEndAdded && QCoreApplication::instance()) {
        p.drainAtEndAdded = true;
        qAddPostRoutine(drainAtApplicationEnd);
    }
    return this;
}

AutoreleasePool::AutoreleasePool() {
    pools().stack.emplace_back();
}

AutoreleasePool::~AutoreleasePool() {
    std::vector<Id> objects = std::move(pools().stack.back());
    pools().stack.pop_back();
    releaseAll(std::move(objects));
}

void drainAutoreleasePool() {
    Pools& p = pools();
    p.drainScheduled = false;
    // Releasing may autorelease further objects; they wait for the next drain.
    releaseAll(std::exchange(p.loopPool, {}));
}

Id retain(Id object) {
    return object ? object->retain() : nullptr;
}

void release(Id object) {
    if (object) object->release();
}

Id autorelease(Id object) {
    return object ? object->autorelease() : nullptr;
}

} // namespace objc
