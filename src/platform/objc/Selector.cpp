// Selector interning: one string per name for the life of the process, so a selector is a pointer
// and comparing two is comparing pointers.

#include "platform/objc/Runtime.h"

#include <algorithm>
#include <unordered_set>

namespace objc {

namespace {

std::unordered_set<std::string>& internedNames() {
    // Elements of an unordered_set keep their address when the set grows.
    static std::unordered_set<std::string> names;
    return names;
}

} // namespace

const std::string& Sel::name() const {
    static const std::string none;
    return name_ ? *name_ : none;
}

std::size_t Sel::argumentCount() const {
    return name_ ? static_cast<std::size_t>(std::count(name_->begin(), name_->end(), ':')) : 0;
}

Sel NSSelectorFromString(std::string_view name) {
    if (name.empty()) return Sel();
    auto [it, inserted] = internedNames().emplace(name);
    (void)inserted;
    return Sel(&*it);
}

std::string NSStringFromSelector(Sel selector) {
    return selector.name();
}

} // namespace objc
