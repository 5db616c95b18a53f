#pragma once
// The on-screen view of a menu tree: one set of native menus and actions that mirrors an
// rt::MenuBar and stays in sync with it, shown by a QMenuBar at the top of every window that
// carries the tree. Shortcuts are not given to Qt (several items share one, which Qt would treat as
// ambiguous and fire none of): they are shown as text and matched by MenuKeyFilter.

#include "platform/runtime/kernel/MenuBar.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace rt::platform {

class NativeMenuBar final : public QObject, public MenuObserver {
public:
    // The one view of this tree, made on first use; it lives until the tree or the platform's
    // application goes.
    static NativeMenuBar* forBar(MenuBar* bar);

    explicit NativeMenuBar(MenuBar& bar);
    ~NativeMenuBar() override;

    MenuBar* model() const { return bar_; }

    // A new bar for a window, showing the tree's top-level menus; it is kept in sync until deleted.
    QMenuBar* createMenuBar(QWidget* parent);
    int attachedBarCount() const;

    // The native action showing an item (a submenu's menu action for an item with children).
    QAction* actionFor(const MenuItem* item) const;
    QMenu* menuFor(const MenuItem* item) const;
    MenuItem* itemFor(const QAction* action) const;

    // The items that carry one of the combinations, in tree order.
    std::vector<MenuItem*> itemsWithShortcut(const QList<QKeyCombination>& combinations);

    void menuItemChanged(MenuItem& item, MenuChange what) override;
    void menuItemDestroyed(MenuItem& item) override;

private:
    struct Node {
        QAction* action = nullptr;
        QMenu* menu = nullptr; // for an item with children
        const MenuItem* parent = nullptr;
        std::vector<const MenuItem*> children; // as placed in the menu, in order
    };

    Node& makeNode(MenuItem& item, const MenuItem* parent);
    void dropNode(const MenuItem* item);
    void syncChildren(MenuItem& container);
    void placeActions(const MenuItem& container);
    void applyState(const MenuItem& item, Node& node);
    void triggered(QAction* action);
    void detach();

    MenuBar* bar_;
    std::unordered_map<const MenuItem*, Node> nodes_;
    std::unordered_map<const QAction*, MenuItem*> items_;
    QList<QPointer<QMenuBar>> bars_;
    std::vector<std::pair<QKeyCombination, MenuItem*>> shortcuts_;
    bool shortcutsValid_ = false;
};

} // namespace rt::platform
