#include "platform/runtime/kernel/Timer.h"

#include "platform/runtime/kernel/RuntimeInternal.h"

#include <QTimer>

namespace rt {

struct Timer::Impl {
    QTimer timer;
    Mode mode = Mode::Off;
    int period = 1000;
    bool inAction = false;
    // Cleared when the timer goes away, so that an Action that destroys its own timer ends cleanly.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    void restart() {
        if (mode == Mode::Off) {
            timer.stop();
            return;
        }
        timer.setSingleShot(mode == Mode::Single);
        timer.start(period);
    }
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {
    // An error escaping the Action must not unwind through the event loop.
    QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer,
                     [this] { platform::guarded([this] { fire(); }); });
}

Timer::~Timer() {
    *impl_->alive = false;
}

Timer::Mode Timer::mode() const {
    return impl_->mode;
}

void Timer::setMode(Mode mode) {
    impl_->mode = mode;
    impl_->restart();
}

int Timer::period() const {
    return impl_->period;
}

void Timer::setPeriod(int milliseconds) {
    impl_->period = std::max(milliseconds, 0);
    if (impl_->mode != Mode::Off) impl_->restart();
}

bool Timer::fire() {
    if (impl_->mode == Mode::Off || impl_->inAction) return false;
    if (impl_->mode == Mode::Single) {
        impl_->mode = Mode::Off;
        impl_->timer.stop();
    }
    // A copy: the Action may replace itself or destroy the timer while it runs.
    const std::function<void()> action = Action;
    const std::shared_ptr<bool> alive = impl_->alive;
    impl_->inAction = true;
    struct Reset {
        Timer* timer;
        const std::shared_ptr<bool>& alive;
        ~Reset() {
            if (*alive) timer->impl_->inAction = false;
        }
    } reset{this, alive};
    if (action) action();
    return true;
}

} // namespace rt
