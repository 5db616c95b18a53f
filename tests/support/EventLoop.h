#pragma once
// Waiting as the program waits: a real event loop runs, so timers fire, posted events arrive and
// objects given to deleteLater() are deleted, as they are while a person uses the program.
// processEvents() alone never carries out a deferred delete.

#include <functional>

// Runs the event loop for the time given, then carries out the deferred deletes still pending.
void runEventLoop(int milliseconds);

// Runs the event loop until the condition holds (checked every few milliseconds) or the time is
// up; answers whether it held. Deferred deletes are carried out on the way.
bool runEventLoopUntil(const std::function<bool()>& condition, int milliseconds = 3000);

// Deletes the objects given to deleteLater() so far.
void flushDeferredDeletes();
