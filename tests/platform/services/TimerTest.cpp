// Timers (modes, fire, real ticks on the event loop, re-entry), the tick counter and the clipboard.

#include "platform/runtime/kernel/Timer.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/kernel/Ticks.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using rt::Timer;

namespace {

// Runs the event loop until the condition holds or ten seconds have passed.
template <class F> bool processEventsUntil(F condition) {
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(Timer, FireTicksOnlyARunningTimerAndASingleOneTurnsOff) {
    Timer timer;
    int ticks = 0;
    timer.Action = [&] { ++ticks; };
    EXPECT_EQ(timer.mode(), Timer::Mode::Off);
    EXPECT_FALSE(timer.fire());
    EXPECT_EQ(ticks, 0);

    timer.setMode(Timer::Mode::Single);
    Timer::Mode seenInAction = Timer::Mode::Single;
    timer.Action = [&] {
        ++ticks;
        seenInAction = timer.mode();
    };
    EXPECT_TRUE(timer.fire());
    EXPECT_EQ(seenInAction,
              Timer::Mode::Off); // off before its Action runs, so it may restart itself
    EXPECT_FALSE(timer.fire());
    EXPECT_EQ(ticks, 1);

    timer.setMode(Timer::Mode::Multiple);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(timer.fire());
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(timer.running());
    timer.setMode(Timer::Mode::Off);
    EXPECT_FALSE(timer.fire());
}

TEST(Timer, TicksOnTheEventLoopByMode) {
    Timer single, repeating;
    int singleTicks = 0, repeatingTicks = 0;
    single.Action = [&] { ++singleTicks; };
    repeating.Action = [&] { ++repeatingTicks; };
    single.setPeriod(5);
    repeating.setPeriod(5);
    EXPECT_EQ(single.period(), 5);
    single.setMode(Timer::Mode::Single);
    repeating.setMode(Timer::Mode::Multiple);
    EXPECT_TRUE(processEventsUntil([&] { return singleTicks >= 1 && repeatingTicks >= 3; }));
    EXPECT_EQ(singleTicks, 1);
    EXPECT_EQ(single.mode(), Timer::Mode::Off);
    EXPECT_EQ(repeating.mode(), Timer::Mode::Multiple);

    repeating.setMode(Timer::Mode::Off);
    const int stoppedAt = repeatingTicks;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(repeatingTicks, stoppedAt);
    repeating.setPeriod(-10);
    EXPECT_EQ(repeating.period(), 0);
}

TEST(Timer, ATickDueWhileTheActionRunsIsDroppedAndATimerMayEndInItsAction) {
    Timer timer;
    timer.setMode(Timer::Mode::Multiple);
    int depth = 0, maxDepth = 0, ticks = 0;
    timer.Action = [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        EXPECT_FALSE(timer.fire()); // as a nested event loop would make it tick
        --depth;
    };
    EXPECT_TRUE(timer.fire());
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(timer.fire()); // ticks again once the Action is over

    auto* owned = new Timer;
    owned->setMode(Timer::Mode::Multiple);
    bool ran = false;
    owned->Action = [&] {
        delete owned;
        ran = true;
    };
    EXPECT_TRUE(owned->fire());
    EXPECT_TRUE(ran);
}

TEST(Ticks, CountSixtiethsOfASecondForward) {
    const std::int64_t before = rt::ticks();
    EXPECT_GE(before, 0);
    QThread::msleep(120);
    const std::int64_t after = rt::ticks();
    EXPECT_GE(after - before, 6); // 120 ms is at least 7 ticks; rounding costs at most one
}

TEST(Clipboard, HoldsTextInUtf8) {
    rt::Clipboard::setText("コピー履歴の項目 1");
    EXPECT_TRUE(rt::Clipboard::hasText());
    EXPECT_EQ(rt::Clipboard::text(), "コピー履歴の項目 1");
    rt::Clipboard::setText("");
    EXPECT_EQ(rt::Clipboard::text(), "");
}
