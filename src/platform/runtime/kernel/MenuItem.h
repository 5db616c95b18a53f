#pragma once
// The menu item model: a tree of items addressed by name (and index for item arrays). The tree is
// the truth; the native menu bar on screen is a view of it kept in sync through MenuObserver.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Picture;
class MenuItem;

// What changed on an item, for the view that mirrors the tree.
enum class MenuChange { Caption, Shortcut, Checked, Enabled, Icon, Visible, Children };

class MenuObserver {
public:
    virtual ~MenuObserver() = default;
    virtual void menuItemChanged(MenuItem& item, MenuChange what) = 0;
    virtual void menuItemDestroyed(MenuItem& item) = 0;
};

// The platform classes of item that the runtime places itself.
enum class MenuItemRole {
    Plain,
    Quit,            // the quit command: asks the application to quit
    ApplicationMenu, // shown where the platform keeps application items (About, settings)
};

class MenuItem {
public:
    MenuItem();
    explicit MenuItem(std::string name, std::string text = {});
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The caption; "-" makes the item a separator.
    const std::string& text() const { return text_; }
    void setText(std::string text);
    bool isSeparator() const { return text_ == "-"; }

    bool autoEnable() const { return autoEnable_; }
    void setAutoEnable(bool on) { autoEnable_ = on; }

    // Only members of an item array carry an index.
    bool hasIndex() const { return index_.has_value(); }
    std::int64_t index() const { return index_.value_or(-1); }
    void setIndex(std::int64_t index) { index_ = index; }
    void clearIndex() { index_.reset(); }

    bool visible() const { return visible_; }
    void setVisible(bool on);

    // "Cmd+Shift+S", "Option+F5", "Cmd-3"; empty for none.
    const std::string& shortcut() const { return shortcut_; }
    void setShortcut(std::string shortcut);

    const std::shared_ptr<Picture>& icon() const { return icon_; }
    void setIcon(std::shared_ptr<Picture> icon);

    bool checked() const { return checked_; }
    void setChecked(bool on);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // A value the program attaches to the item.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    MenuItemRole role() const { return role_; }
    void setRole(MenuItemRole role) { role_ = role; }

    // Children, in order. The parent owns them.
    std::size_t count() const { return children_.size(); }
    MenuItem* child(std::size_t position) const;
    MenuItem* child(const std::string& name) const; // direct children only
    MenuItem* addChild(std::shared_ptr<MenuItem> item);
    MenuItem* insertChild(std::size_t position, std::shared_ptr<MenuItem> item);
    void removeChild(std::size_t position);
    void removeChild(MenuItem* item);
    MenuItem* parent() const { return parent_; }
    // A title that opens a menu rather than a command: an item with children, or a menu of the bar
    // itself even while it is empty. Titles are never dispatched.
    bool isMenuTitle() const;
    // The top of the tree this item is in (the menu bar when it is installed).
    MenuItem* root();

    // An item class with an action of its own (chosen before any handler bound to the name).
    virtual bool hasOwnAction() const { return false; }
    virtual bool Event_Action() { return false; }
    // An item class that decides its own enabled state at every menu update.
    virtual bool hasOwnEnabling() const { return false; }
    virtual void Event_EnableMenu() {}

    // The view that mirrors the tree sets itself on the root; changes anywhere below reach it.
    void setObserver(MenuObserver* observer) { observer_ = observer; }
    MenuObserver* observer() const { return observer_; }

    // Opaque data of the native layer (the native menu item object that shows this item).
    std::shared_ptr<void>& platformData() { return platformData_; }

protected:
    void notify(MenuChange what);

private:
    std::string name_, text_, shortcut_, tag_;
    bool autoEnable_ = false, visible_ = true, checked_ = false, enabled_ = true;
    std::optional<std::int64_t> index_;
    std::shared_ptr<Picture> icon_;
    MenuItemRole role_ = MenuItemRole::Plain;
    std::vector<std::shared_ptr<MenuItem>> children_;
    MenuItem* parent_ = nullptr;
    MenuObserver* observer_ = nullptr;
    std::shared_ptr<void> platformData_;
};

} // namespace rt
