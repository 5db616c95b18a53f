#pragma once
// Work that the layouts do in the background (laying out or shaping what is not shown yet), in
// slices from the event loop: each slice takes at most kSliceMilliseconds, and the event loop
// takes input, timers and paints in between. A slice is armed anew after each one, not
// repeated: what a slice started meanwhile (a size report, a timer of 0 ms, the paints it asks
// for) is due earlier and comes first.

#include <QBasicTimer>
#include <QObject>

#include <functional>

namespace appkit {

class SliceScheduler : public QObject {
public:
    // The time one slice may take before it hands the event loop back.
    static constexpr int kSliceMilliseconds = 8;

    // Does about the given milliseconds of work; answers whether any is left (if not, the
    // slices stop, even where the work itself asked for one meanwhile).
    using Work = std::function<bool(int milliseconds)>;

    // A slice starts at most every `period` milliseconds (0: as soon as the event loop has
    // handled what came meanwhile); the first one `period` milliseconds after start().
    explicit SliceScheduler(Work work, int period = 0, QObject* parent = nullptr);

    // The next slice is due, unless one is already.
    void start();
    // As start, but the first slice comes no earlier than the given milliseconds from now: after
    // the paint and the input that follow a change. A slice already due is not put off.
    void startAfter(int milliseconds);
    void stop() { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Work work_;
    int period_ = 0;
    QBasicTimer timer_;
};

} // namespace appkit
