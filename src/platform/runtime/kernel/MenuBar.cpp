#include "platform/runtime/kernel/MenuBar.h"

#include "platform/runtime/kernel/Text.h"

namespace rt {

namespace {

// Depth first, in tree order; the visitor answers true to stop.
template <class Visit> bool walk(const MenuItem& item, Visit&& visit) {
    for (std::size_t i = 0; i < item.count(); ++i) {
        MenuItem* child = item.child(i);
        if (visit(*child) || walk(*child, visit)) return true;
    }
    return false;
}

} // namespace

MenuBar::MenuBar() : MenuItem("MenuBar") {}

MenuBar::~MenuBar() = default;

MenuItem* MenuBar::find(const std::string& name) const {
    MenuItem* found = nullptr;
    walk(*this, [&](MenuItem& item) {
        if (!equalsIgnoringCase(item.name(), name)) return false;
        found = &item;
        return true;
    });
    return found;
}

MenuItem* MenuBar::find(const std::string& name, std::int64_t index) const {
    MenuItem* found = nullptr;
    walk(*this, [&](MenuItem& item) {
        if (!item.hasIndex() || item.index() != index || !equalsIgnoringCase(item.name(), name))
            return false;
        found = &item;
        return true;
    });
    return found;
}

std::vector<MenuItem*> MenuBar::findAll(const std::string& name) const {
    std::vector<MenuItem*> found;
    walk(*this, [&](MenuItem& item) {
        if (equalsIgnoringCase(item.name(), name)) found.push_back(&item);
        return false;
    });
    return found;
}

std::size_t MenuBar::totalCount() const {
    std::size_t count = 0;
    walk(*this, [&](MenuItem&) {
        ++count;
        return false;
    });
    return count;
}

MenuItem* MenuBar::installArrayMember(std::shared_ptr<MenuItem> item) {
    if (!item) return nullptr;
    // The last member is the one with the highest index (the later one in tree order on a tie), so
    // a new member always continues the numbering even when the members stand in several menus.
    MenuItem* last = nullptr;
    walk(*this, [&](MenuItem& member) {
        if (&member != item.get() && member.hasIndex() &&
            equalsIgnoringCase(member.name(), item->name()) &&
            (!last || member.index() >= last->index()))
            last = &member;
        return false;
    });
    if (!last) return nullptr;
    MenuItem* parent = last->parent();
    std::size_t position = 0;
    while (parent->child(position) != last)
        ++position;
    item->setIndex(last->index() + 1);
    return parent->insertChild(position + 1, std::move(item));
}

} // namespace rt
