#include "platform/runtime/kernel/MenuHandlers.h"

#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/Text.h"

namespace rt {

// Binding a name again replaces its handler in place, so a name is never served twice and the
// binding order stays that of the first binding.
void MenuHandlerTable::bind(const std::string& name, Plain handler) {
    for (auto& e : entries_)
        if (equalsIgnoringCase(e.name, name)) {
            e.plain = std::move(handler);
            e.indexed = nullptr;
            return;
        }
    entries_.push_back({name, std::move(handler), nullptr});
}

void MenuHandlerTable::bind(const std::string& name, Indexed handler) {
    for (auto& e : entries_)
        if (equalsIgnoringCase(e.name, name)) {
            e.plain = nullptr;
            e.indexed = std::move(handler);
            return;
        }
    entries_.push_back({name, nullptr, std::move(handler)});
}

const MenuHandlerTable::Entry* MenuHandlerTable::entry(const std::string& name) const {
    for (const auto& e : entries_)
        if (equalsIgnoringCase(e.name, name)) return &e;
    return nullptr;
}

bool MenuHandlerTable::has(const std::string& name) const {
    const Entry* e = entry(name);
    return e && (e->plain || e->indexed);
}

bool MenuHandlerTable::invoke(const MenuItem& item) const {
    const Entry* e = entry(item.name());
    if (!e) return false;
    // Copies: a handler may rebind its own name (or drop the table) while it runs.
    if (e->indexed) {
        const Indexed handler = e->indexed;
        return handler(item.index());
    }
    if (e->plain) {
        const Plain handler = e->plain;
        return handler();
    }
    return false;
}

std::vector<std::string> MenuHandlerTable::names() const {
    std::vector<std::string> list;
    list.reserve(entries_.size());
    for (const auto& e : entries_)
        list.push_back(e.name);
    return list;
}

} // namespace rt
