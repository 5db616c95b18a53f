#include "platform/runtime/kernel/ContextualMenu.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/graphics/Picture.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace rt {

namespace {

struct Script {
    bool enabled = false;
    std::deque<std::optional<std::string>> answers; // a caption to choose, or nothing: dismiss
    std::vector<std::vector<ContextualMenuScript::ShownItem>> shown;
};

Script& script() {
    static Script s;
    return s;
}

void record(const MenuItem& item, int depth, std::vector<ContextualMenuScript::ShownItem>& out) {
    for (std::size_t i = 0; i < item.count(); ++i) {
        const MenuItem* child = item.child(i);
        if (!child->visible()) continue;
        out.push_back(
            {child->text(), depth, child->checked(), child->enabled(), bool(child->icon())});
        record(*child, depth + 1, out);
    }
}

MenuItem* findByCaption(MenuItem& item, const std::string& caption) {
    for (std::size_t i = 0; i < item.count(); ++i) {
        MenuItem* child = item.child(i);
        if (!child->visible()) continue;
        if (child->count() == 0) {
            if (!child->isSeparator() && child->enabled() && child->text() == caption) return child;
        } else if (MenuItem* found = findByCaption(*child, caption)) {
            return found;
        }
    }
    return nullptr;
}

// A menu that shows both a check mark and an icon on one item: the platform's styles draw a checked
// item's icon on a sunken panel instead of a check mark, so a column for the mark is added before
// the icons and the rest of the item is drawn by the style as usual.
class CheckAndIconStyle final : public QProxyStyle {
public:
    explicit CheckAndIconStyle(QStyle* base) : QProxyStyle(base) {}

    int gutter(const QWidget* widget) const {
        return baseStyle()->pixelMetric(PM_IndicatorWidth, nullptr, widget) + 6;
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem) result.rwidth() += gutter(widget);
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item ||
            (item->menuItemType != QStyleOptionMenuItem::Normal &&
             item->menuItemType != QStyleOptionMenuItem::SubMenu)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool selected = item->state & State_Selected;
        const int g = gutter(widget);

        // The row's background and highlight over its whole width.
        QStyleOptionMenuItem row = *item;
        row.text.clear();
        row.icon = QIcon();
        row.checkType = QStyleOptionMenuItem::NotCheckable;
        row.checked = false;
        row.menuItemType = QStyleOptionMenuItem::Normal;
        QProxyStyle::drawControl(CE_MenuItem, &row, painter, widget);

        const QColor ink =
            selected ? item->palette.highlightedText().color() : item->palette.text().color();
        if (item->checked) {
            const QRectF box(item->rect.left() + 4, item->rect.center().y() - (g - 8) / 2.0, g - 8,
                             g - 8);
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.15, box.top() + box.height() * 0.55);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.82);
            tick.lineTo(box.left() + box.width() * 0.88, box.top() + box.height() * 0.2);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QPen pen(ink, std::max(1.5, box.width() / 7));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            painter->drawPath(tick);
            painter->restore();
        }

        // Icon, caption, shortcut and submenu arrow after the column of the mark.
        QStyleOptionMenuItem rest = *item;
        rest.rect.setLeft(rest.rect.left() + g);
        rest.checkType = QStyleOptionMenuItem::NotCheckable;
        rest.checked = false;
        if (selected) {
            rest.state &= ~State_Selected;
            rest.palette.setColor(QPalette::Text, ink);
            rest.palette.setColor(QPalette::WindowText, ink);
            rest.palette.setColor(QPalette::ButtonText, ink);
        }
        QProxyStyle::drawControl(CE_MenuItem, &rest, painter, widget);
    }
};

QString captionOf(const MenuItem& item) {
    QString text = QString::fromStdString(item.text());
    text.replace(QLatin1Char('&'), QLatin1String("&&")); // a caption's "&" is no mnemonic
    return text;
}

QIcon iconOf(const MenuItem& item) {
    const QImage* image = platform::imageOf(item.icon().get());
    return image ? QIcon(QPixmap::fromImage(*image)) : QIcon();
}

void fill(QMenu& menu, MenuItem& item, std::map<QAction*, MenuItem*>& chosen) {
    bool anyIcon = false, anyCheck = false;
    for (std::size_t i = 0; i < item.count(); ++i) {
        MenuItem* child = item.child(i);
        if (!child->visible()) continue;
        if (child->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        anyIcon = anyIcon || bool(child->icon());
        anyCheck = anyCheck || child->checked();
        if (child->count() > 0) {
            QMenu* sub = menu.addMenu(iconOf(*child), captionOf(*child));
            sub->setEnabled(child->enabled());
            fill(*sub, *child, chosen);
            continue;
        }
        QAction* action = menu.addAction(iconOf(*child), captionOf(*child));
        action->setEnabled(child->enabled());
        action->setCheckable(child->checked());
        action->setChecked(child->checked());
        action->setIconVisibleInMenu(true);
        chosen[action] = child;
    }
    if (anyIcon && anyCheck) {
        auto* style = new CheckAndIconStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(&menu);
        menu.setStyle(style);
    }
}

} // namespace

MenuItem* ContextualMenu::popUp(MenuItem& base, int screenX, int screenY) {
    Script& s = script();
    std::vector<ContextualMenuScript::ShownItem> items;
    record(base, 0, items);
    if (items.empty()) return nullptr;
    if (s.enabled || !s.answers.empty()) {
        s.shown.push_back(std::move(items));
        if (s.answers.empty()) return nullptr;
        const std::optional<std::string> answer = s.answers.front();
        s.answers.pop_front();
        return answer ? findByCaption(base, *answer) : nullptr;
    }
    s.shown.push_back(std::move(items));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QMenu menu;
    std::map<QAction*, MenuItem*> chosen;
    fill(menu, base, chosen);
    QAction* picked = menu.exec(QPoint(screenX, screenY));
    const auto found = chosen.find(picked);
    return found == chosen.end() ? nullptr : found->second;
}

bool ContextualMenu::request(const Construct& construct, const Action& action, int x, int y,
                             int screenX, int screenY) {
    if (!construct) return false;
    // The base and the items the handler adds live until the chosen item has been acted on.
    auto base = std::make_shared<MenuItem>("ContextualMenu");
    platform::guarded([&] { construct(*base, x, y); });
    MenuItem* chosen = popUp(*base, screenX, screenY);
    if (!chosen) return false;
    bool handled = false;
    if (action) handled = platform::guardedResult(false, [&] { return action(*chosen); });
    if (!handled && chosen->hasOwnAction()) platform::guarded([chosen] { chosen->Event_Action(); });
    return true;
}

void ContextualMenuScript::enable(bool on) {
    script().enabled = on;
}

void ContextualMenuScript::chooseNext(const std::string& caption) {
    script().answers.emplace_back(caption);
}

void ContextualMenuScript::dismissNext() {
    script().answers.emplace_back(std::nullopt);
}

void ContextualMenuScript::reset() {
    script() = Script{};
}

const std::vector<std::vector<ContextualMenuScript::ShownItem>>& ContextualMenuScript::shown() {
    return script().shown;
}

} // namespace rt
