#include "platform/runtime/kernel/NativeMenuBar.h"

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/EditingFocus.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/kernel/ShortcutText.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace rt::platform {

namespace {

// The views by tree. A view whose tree has died stays here with no model until a new tree takes
// its address. The application's end destroys the views while their menus can still be torn down
// (Qt runs its post routines before it destroys the remaining widgets); a view that outlives the
// application anyway is let go at exit without being destroyed.
struct Registry {
    std::unordered_map<const MenuBar*, std::unique_ptr<NativeMenuBar>> views;
    bool destroyAtEndAdded = false;
    ~Registry() {
        if (!QCoreApplication::instance())
            for (auto& [bar, view] : views)
                (void)view.release();
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

void destroyViewsAtApplicationEnd() {
    Registry& r = registry();
    r.destroyAtEndAdded = false;
    // Each view leaves the map before it is destroyed: its teardown may look the registry up.
    while (!r.views.empty()) {
        auto node = r.views.extract(r.views.begin());
        node.mapped().reset();
    }
}

QIcon iconOf(const std::shared_ptr<Picture>& picture) {
    if (!picture) return {};
    const auto* image = static_cast<const QImage*>(picture->platformImage());
    if (!image || image->isNull()) return {};
    return QIcon(QPixmap::fromImage(*image));
}

// Where two lists differ: they agree on their first `from` elements and on their last `tail`.
struct Stretch {
    std::ptrdiff_t from = 0, tail = 0;
};

template <class T> Stretch differingStretch(const std::vector<T>& old, const std::vector<T>& now) {
    Stretch s;
    const auto shorter = std::ptrdiff_t(std::min(old.size(), now.size()));
    while (s.from < shorter && old[std::size_t(s.from)] == now[std::size_t(s.from)])
        ++s.from;
    while (s.tail < shorter - s.from &&
           old[old.size() - 1 - std::size_t(s.tail)] == now[now.size() - 1 - std::size_t(s.tail)])
        ++s.tail;
    return s;
}

void updateMenusGuarded() {
    if (Application* app = Application::instance()) guarded([app] { app->updateMenus(); });
}

} // namespace

NativeMenuBar* NativeMenuBar::forBar(MenuBar* bar) {
    if (!bar) return nullptr;
    Registry& r = registry();
    if (!r.destroyAtEndAdded && QCoreApplication::instance()) {
        r.destroyAtEndAdded = true;
        qAddPostRoutine(destroyViewsAtApplicationEnd);
    }
    auto& slot = r.views[bar];
    if (!slot || slot->model() != bar) slot = std::make_unique<NativeMenuBar>(*bar);
    return slot.get();
}

NativeMenuBar::NativeMenuBar(MenuBar& bar) : bar_(&bar) {
    bar.setObserver(this);
    nodes_[bar_];
    for (std::size_t i = 0; i < bar.count(); ++i) {
        MenuItem* child = bar.child(i);
        makeNode(*child, bar_);
        nodes_[bar_].children.push_back(child);
    }
}

NativeMenuBar::~NativeMenuBar() {
    detach();
}

void NativeMenuBar::detach() {
    if (bar_ && bar_->observer() == this) bar_->setObserver(nullptr);
    for (auto& [item, node] : nodes_)
        if (node.menu)
            delete node.menu;
        else
            delete node.action;
    nodes_.clear();
    items_.clear();
    shortcuts_.clear();
    shortcutsValid_ = false;
    bar_ = nullptr;
}

QMenuBar* NativeMenuBar::createMenuBar(QWidget* parent) {
    auto* menuBar = new QMenuBar(parent);
    // Inside the window, never exported to a desktop-wide menu: the bar belongs to each window.
    menuBar->setNativeMenuBar(false);
    bars_.append(menuBar);
    if (bar_) placeActions(*bar_);
    return menuBar;
}

int NativeMenuBar::attachedBarCount() const {
    int n = 0;
    for (const auto& b : bars_)
        if (b) ++n;
    return n;
}

QAction* NativeMenuBar::actionFor(const MenuItem* item) const {
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : it->second.action;
}

QMenu* NativeMenuBar::menuFor(const MenuItem* item) const {
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : it->second.menu;
}

MenuItem* NativeMenuBar::itemFor(const QAction* action) const {
    const auto it = items_.find(action);
    return it == items_.end() ? nullptr : it->second;
}

NativeMenuBar::Node& NativeMenuBar::makeNode(MenuItem& item, const MenuItem* parent) {
    Node node;
    node.parent = parent;
    if (item.isMenuTitle()) {
        node.menu = new QMenu();
        node.action = node.menu->menuAction();
        // The enabled states are computed when a menu is about to open, never kept up ahead.
        QObject::connect(node.menu, &QMenu::aboutToShow, this, [] {
            noteMenuOpening();
            updateMenusGuarded();
        });
        // A menu closed without a choice (Esc, a click elsewhere) leaves the menu bar holding
        // the keyboard: typed text would go nowhere and the Edit menu would no longer see the
        // text. Once no menu is open any more, the keys go back to the widget that had them.
        QObject::connect(node.menu, &QMenu::aboutToHide, this, [] {
            QTimer::singleShot(0, [] {
                if (QApplication::activePopupWidget()) return;
                QWidget* window = editingWindow();
                if (!window) return;
                QWidget* focus = window->focusWidget();
                if (focus && !qobject_cast<QMenuBar*>(focus)) return;
                // Within its window only: a menu closed by a click in another program does not
                // bring this one to the front.
                QWidget* editing = editingFocusWidget(window);
                if (editing && editing != focus && !qobject_cast<QMenuBar*>(editing))
                    editing->setFocus(Qt::PopupFocusReason);
            });
        });
    } else {
        node.action = new QAction(this);
        QAction* action = node.action;
        QObject::connect(action, &QAction::triggered, this, [this, action] { triggered(action); });
    }
    // Application items stay where the tree puts them; Qt must not move any item by its caption.
    node.action->setMenuRole(QAction::NoRole);
    items_[node.action] = &item;
    Node& placed = nodes_[&item] = std::move(node);
    applyState(item, placed);
    for (std::size_t i = 0; i < item.count(); ++i) {
        MenuItem* child = item.child(i);
        makeNode(*child, &item);
        nodes_[&item].children.push_back(child);
    }
    Node& made = nodes_[&item];
    if (made.menu) placeActions(item);
    return made;
}

void NativeMenuBar::dropNode(const MenuItem* item) {
    const auto it = nodes_.find(item);
    if (it == nodes_.end()) return;
    Node node = std::move(it->second);
    nodes_.erase(it);
    for (const MenuItem* child : node.children)
        dropNode(child);
    items_.erase(node.action);
    // Taken out of every menu now; destroyed later, as the action may be the one whose trigger is
    // being handled right now.
    for (QObject* owner : node.action->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(owner)) widget->removeAction(node.action);
    node.action->disconnect(this);
    if (node.menu) {
        node.menu->disconnect(this);
        node.menu->deleteLater();
    } else {
        node.action->deleteLater();
    }
}

void NativeMenuBar::syncChildren(MenuItem& container) {
    auto it = nodes_.find(&container);
    if (it == nodes_.end()) return;
    if (&container != bar_ && container.isMenuTitle() != (it->second.menu != nullptr)) {
        // Gaining its first child turns an item into a submenu title (and losing its last turns it
        // back): it is shown by another kind of native object, put in place of the old one.
        const MenuItem* parent = it->second.parent;
        dropNode(&container);
        makeNode(container, parent);
        if (auto* p = const_cast<MenuItem*>(parent); p && nodes_.count(p)) placeActions(*p);
        return;
    }
    std::vector<const MenuItem*> now;
    now.reserve(container.count());
    for (std::size_t i = 0; i < container.count(); ++i)
        now.push_back(container.child(i));
    const std::vector<const MenuItem*> before = it->second.children;
    // Only the stretch between the common start and the common end changed: a menu that grows by
    // one item (the font list grows by hundreds) costs that one item, not a pass over all.
    const Stretch changed = differingStretch(before, now);
    const auto inNow = [&](const MenuItem* item) {
        return std::find(now.begin() + changed.from, now.end() - changed.tail, item) !=
               now.end() - changed.tail;
    };
    for (auto old = before.begin() + changed.from; old != before.end() - changed.tail; ++old)
        if (!inNow(*old)) dropNode(*old);
    for (auto child = now.begin() + changed.from; child != now.end() - changed.tail; ++child) {
        const auto found = nodes_.find(*child);
        if (found != nodes_.end() && found->second.parent != &container) dropNode(*child);
        if (!nodes_.count(*child)) makeNode(*const_cast<MenuItem*>(*child), &container);
    }
    nodes_[&container].children = std::move(now);
    placeActions(container);
}

void NativeMenuBar::placeActions(const MenuItem& container) {
    const auto it = nodes_.find(&container);
    if (it == nodes_.end()) return;
    std::vector<QAction*> desired;
    desired.reserve(it->second.children.size());
    for (const MenuItem* child : it->second.children)
        desired.push_back(nodes_.at(child).action);

    QList<QWidget*> targets;
    if (&container == bar_) {
        bars_.removeAll(QPointer<QMenuBar>());
        for (const auto& b : bars_)
            targets.append(b.data());
    } else if (it->second.menu) {
        targets.append(it->second.menu);
    }
    for (QWidget* target : targets) {
        const QList<QAction*> shown = target->actions();
        const std::vector<QAction*> current(shown.begin(), shown.end());
        const Stretch changed = differingStretch(current, desired);
        QAction* before = changed.tail > 0 ? current[current.size() - changed.tail] : nullptr;
        for (auto a = current.begin() + changed.from; a != current.end() - changed.tail; ++a)
            target->removeAction(*a);
        for (auto a = desired.begin() + changed.from; a != desired.end() - changed.tail; ++a)
            target->insertAction(before, *a);
    }
}

void NativeMenuBar::applyState(const MenuItem& item, Node& node) {
    QAction* action = node.action;
    if (node.menu) {
        node.menu->setTitle(QString::fromStdString(item.text()));
    } else {
        action->setSeparator(item.isSeparator());
        QString text;
        // A separator's "-" is no caption: some styles would draw it as a section title.
        if (!item.isSeparator()) {
            text = QString::fromStdString(item.text());
            const QString keys = shortcutDisplayText(item.shortcut());
            // The part after a tab is drawn in the menu's shortcut column.
            if (!keys.isEmpty()) text += QLatin1Char('\t') + keys;
        }
        action->setText(text);
        // Checkable only while checked, so that an unchecked item shows no empty box.
        action->setCheckable(item.checked());
        action->setChecked(item.checked());
    }
    action->setEnabled(item.enabled());
    action->setVisible(item.visible());
    action->setIcon(iconOf(item.icon()));
}

void NativeMenuBar::menuItemChanged(MenuItem& item, MenuChange what) {
    if (!bar_) return;
    if (what == MenuChange::Children) {
        shortcutsValid_ = false;
        syncChildren(item);
        return;
    }
    if (what == MenuChange::Shortcut) shortcutsValid_ = false;
    const auto it = nodes_.find(&item);
    if (it != nodes_.end()) applyState(item, it->second);
}

void NativeMenuBar::menuItemDestroyed(MenuItem& item) {
    if (&item == bar_) {
        bar_ = nullptr; // the tree is gone: nothing to give back
        for (auto& [key, node] : nodes_)
            if (node.menu)
                node.menu->deleteLater();
            else if (node.action) // the bar's own node has no action
                node.action->deleteLater();
        nodes_.clear();
        items_.clear();
        shortcuts_.clear();
        shortcutsValid_ = false;
    } else {
        dropNode(&item);
    }
}

std::vector<MenuItem*>
NativeMenuBar::itemsWithShortcut(const QList<QKeyCombination>& combinations) {
    std::vector<MenuItem*> found;
    if (!bar_) return found;
    if (!shortcutsValid_) {
        shortcuts_.clear();
        // Tree order: depth first, children in order.
        auto visit = [this](auto&& self, MenuItem& parent) -> void {
            for (std::size_t i = 0; i < parent.count(); ++i) {
                MenuItem* child = parent.child(i);
                if (!child->shortcut().empty())
                    if (const auto keys = parseShortcut(child->shortcut()))
                        shortcuts_.emplace_back(*keys, child);
                self(self, *child);
            }
        };
        visit(visit, *bar_);
        shortcutsValid_ = true;
    }
    for (const auto& [keys, item] : shortcuts_)
        if (combinations.contains(keys)) found.push_back(item);
    return found;
}

void NativeMenuBar::triggered(QAction* action) {
    MenuItem* item = itemFor(action);
    Application* app = Application::instance();
    if (!item || !app) return;
    guarded([&] { app->dispatch(*item); });
    // Qt flips a checkable action on its own when it fires; the tree alone decides the mark. The
    // command may have removed the item: only an item still shown is looked at.
    if (MenuItem* still = itemFor(action)) {
        const auto it = nodes_.find(still);
        if (it != nodes_.end()) applyState(*still, it->second);
    }
}

} // namespace rt::platform
