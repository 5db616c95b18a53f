/*
 * Runs the work from a one-shot timer that is armed again after a slice only while the work
 * answers that some is left.
 */
#include "platform/appkit/text/SliceScheduler.h"

#include <QElapsedTimer>
#include <QTimerEvent>

#include <algorithm>

namespace appkit {

SliceScheduler::SliceScheduler(Work work, int period, QObject* parent)
    : QObject(parent), work_(std::move(work)), period_(std::max(0, period)) {}

void SliceScheduler::start() {
    if (!timer_.isActive()) timer_.start(period_, this);
}

void SliceScheduler::startAfter(int milliseconds) {
    if (!timer_.isActive()) timer_.start(std::max(period_, milliseconds), this);
}

void SliceScheduler::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QObject::timerEvent(event);
    timer_.stop();
    QElapsedTimer clock;
    // The slice's own time counts towards the period: with a period of 20, a slice of 8 ms leaves
    // a wait of 12, and one of 25 leaves 0.
    clock.start();
    // The work's answer decides, whatever the slice asked for meanwhile.
    if (work_(kSliceMilliseconds))
        timer_.start(std::max<int>(0, period_ - static_cast<int>(clock.elapsed())), this);
    else
        timer_.stop();
}

} // namespace appkit
