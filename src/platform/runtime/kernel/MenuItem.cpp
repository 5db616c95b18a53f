#include "platform/runtime/kernel/MenuItem.h"

#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/Text.h"

#include <algorithm>

namespace rt {

MenuItem::MenuItem() = default;

MenuItem::MenuItem(std::string name, std::string text)
    : name_(std::move(name)), text_(std::move(text)) {}

MenuItem::~MenuItem() {
    // Only the root can die while it is observed: every other item is owned by its parent and is
    // detached (with a notification) before it can go. The children are detached first so that,
    // dying with their parent, they do not walk up into an object that is being destroyed.
    if (observer_) observer_->menuItemDestroyed(*this);
    for (auto& child : children_)
        child->parent_ = nullptr;
}

void MenuItem::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    notify(MenuChange::Caption);
}

void MenuItem::setVisible(bool on) {
    if (on == visible_) return;
    visible_ = on;
    notify(MenuChange::Visible);
}

void MenuItem::setShortcut(std::string shortcut) {
    if (shortcut == shortcut_) return;
    shortcut_ = std::move(shortcut);
    notify(MenuChange::Shortcut);
}

void MenuItem::setIcon(std::shared_ptr<Picture> icon) {
    if (icon == icon_) return;
    icon_ = std::move(icon);
    notify(MenuChange::Icon);
}

void MenuItem::setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    notify(MenuChange::Checked);
}

void MenuItem::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    notify(MenuChange::Enabled);
}

MenuItem* MenuItem::child(std::size_t position) const {
    return position < children_.size() ? children_[position].get() : nullptr;
}

MenuItem* MenuItem::child(const std::string& name) const {
    for (const auto& item : children_)
        if (equalsIgnoringCase(item->name_, name)) return item.get();
    return nullptr;
}

MenuItem* MenuItem::addChild(std::shared_ptr<MenuItem> item) {
    return insertChild(children_.size(), std::move(item));
}

MenuItem* MenuItem::insertChild(std::size_t position, std::shared_ptr<MenuItem> item) {
    if (!item) return nullptr;
    // An item cannot become its own descendant: the tree would turn into a cycle that owns itself.
    for (const MenuItem* up = this; up; up = up->parent_)
        if (up == item.get()) return nullptr;
    if (item->parent_) {
        // Moving an item: it leaves its old place first (which tells the old parent's view).
        MenuItem* oldParent = item->parent_;
        auto& siblings = oldParent->children_;
        const auto at = std::find(siblings.begin(), siblings.end(), item);
        if (at != siblings.end()) {
            if (oldParent == this && std::size_t(at - siblings.begin()) < position) --position;
            siblings.erase(at);
        }
        item->parent_ = nullptr;
        if (oldParent != this) oldParent->notify(MenuChange::Children);
    }
    position = std::min(position, children_.size());
    item->parent_ = this;
    MenuItem* raw = item.get();
    children_.insert(children_.begin() + std::ptrdiff_t(position), std::move(item));
    notify(MenuChange::Children);
    return raw;
}

void MenuItem::removeChild(std::size_t position) {
    if (position >= children_.size()) return;
    // Kept alive until the view has let go of it: the view may still look at the item (and its
    // own children) while it prunes what it showed for it.
    std::shared_ptr<MenuItem> removed = std::move(children_[position]);
    children_.erase(children_.begin() + std::ptrdiff_t(position));
    removed->parent_ = nullptr;
    notify(MenuChange::Children);
}

void MenuItem::removeChild(MenuItem* item) {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == item) {
            removeChild(i);
            return;
        }
}

bool MenuItem::isMenuTitle() const {
    return !children_.empty() || dynamic_cast<const MenuBar*>(parent_) != nullptr;
}

MenuItem* MenuItem::root() {
    MenuItem* top = this;
    while (top->parent_)
        top = top->parent_;
    return top;
}

void MenuItem::notify(MenuChange what) {
    if (MenuObserver* view = root()->observer_) view->menuItemChanged(*this, what);
}

} // namespace rt
