#include "platform/runtime/kernel/Ticks.h"

#include <chrono>

namespace rt {

namespace {

// Taken when the program's static objects are made, that is at its start.
const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

} // namespace

std::int64_t ticks() {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 60>>>(
               elapsed)
        .count();
}

} // namespace rt
