#pragma once
// The tick counter: sixtieths of a second since the program started.

#include <cstdint>

namespace rt {

std::int64_t ticks();

} // namespace rt
