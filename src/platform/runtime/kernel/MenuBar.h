#pragma once
// The root of the menu tree: look-up anywhere in the tree by name, or by name and index.

#include "platform/runtime/kernel/MenuItem.h"

namespace rt {

class MenuBar : public MenuItem {
public:
    MenuBar();
    ~MenuBar() override;

    // Depth-first in tree order; the first item that carries the name (and index), or nullptr.
    MenuItem* find(const std::string& name) const;
    MenuItem* find(const std::string& name, std::int64_t index) const;
    std::vector<MenuItem*> findAll(const std::string& name) const;
    std::size_t totalCount() const; // every item below the bar

    // Appends a new member to an existing item array: it goes into the parent of the array's last
    // member, right after it, and gets the next free index. With no member yet it is not placed and
    // nullptr is returned.
    MenuItem* installArrayMember(std::shared_ptr<MenuItem> item);
};

} // namespace rt
