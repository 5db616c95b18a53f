#pragma once
// A timer on the event loop: off, once after its period, or every period. Its Action event runs on
// the event loop's thread. A test makes it tick at once with fire().

#include <functional>
#include <memory>

namespace rt {

class Timer {
public:
    enum class Mode { Off, Single, Multiple };

    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Setting a mode other than Off (again) starts the period anew.
    Mode mode() const;
    void setMode(Mode mode);
    // Milliseconds; a running timer starts its period anew. Negative periods count as 0.
    int period() const;
    void setPeriod(int milliseconds);
    bool running() const { return mode() != Mode::Off; }

    // Ticks now, as the running timer would at the end of its period: a Single timer turns Off
    // first, then Action runs. A timer that is Off does not tick; answers whether it ticked.
    bool fire();

    // Raised on every tick. A tick that comes due while Action still runs (a dialog shown from it)
    // is dropped, not nested.
    std::function<void()> Action;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
