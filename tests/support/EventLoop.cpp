#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

void flushDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void runEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
    flushDeferredDeletes();
}

bool runEventLoopUntil(const std::function<bool()>& condition, int milliseconds) {
    flushDeferredDeletes();
    if (condition()) return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    bool held = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        flushDeferredDeletes();
        held = condition();
        if (held || clock.elapsed() > milliseconds) loop.quit();
    });
    poll.start();
    loop.exec();
    flushDeferredDeletes();
    return held || condition();
}
