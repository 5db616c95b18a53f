#include "platform/runtime/controls/TabPanel.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QPointer>
#include <QTabWidget>

#include <vector>

namespace rt {

namespace {
QTabWidget* tabsOf(const Control& c) {
    return static_cast<QTabWidget*>(c.platformWidget());
}
} // namespace

// The controls on each tab. The widgets are watched: a control that goes before the panel leaves
// nothing behind to touch.
struct TabPanel::Pages {
    struct Placed {
        const Control* control;
        QPointer<QWidget> widget;
        std::int64_t tab;
    };
    std::vector<Placed> placed;
};

TabPanel::TabPanel(std::optional<std::int64_t> index)
    : Control(new QTabWidget, index), pages_(std::make_unique<Pages>()) {
    QTabWidget* w = tabsOf(*this);
    QObject::connect(w, &QTabWidget::currentChanged, w, [this](int) {
        showFrontControls();
        if (Change) platform::guarded([this] { Change(); });
    });
    applyFont();
    platform::watchKeyboard();
}

TabPanel::~TabPanel() = default;

void TabPanel::appendTab(const std::string& caption) {
    QTabWidget* w = tabsOf(*this);
    // The pages stay empty: the controls are the panel's own children, laid out in the window's
    // coordinates like every other control, and shown by the tab they were placed on.
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->addTab(page, QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
    showFrontControls();
}

std::int64_t TabPanel::tabCount() const {
    return tabsOf(*this)->count();
}

std::string TabPanel::tabCaption(std::int64_t tab) const {
    if (tab < 0 || tab >= tabCount()) return {};
    return tabsOf(*this)
        ->tabText(int(tab))
        .replace(QLatin1String("&&"), QLatin1String("&"))
        .toStdString();
}

std::int64_t TabPanel::value() const {
    return tabsOf(*this)->currentIndex();
}

void TabPanel::setValue(std::int64_t tab) {
    if (tab < 0 || tab >= tabCount()) return;
    tabsOf(*this)->setCurrentIndex(int(tab));
}

void TabPanel::place(Control& control, std::int64_t tab) {
    auto* widget = static_cast<QWidget*>(control.platformWidget());
    for (auto& p : pages_->placed)
        if (p.control == &control) {
            p.tab = tab;
            showFrontControls();
            return;
        }
    pages_->placed.push_back({&control, widget, tab});
    widget->raise(); // above the panel's frame
    showFrontControls();
}

std::int64_t TabPanel::tabOf(const Control& control) const {
    for (const auto& p : pages_->placed)
        if (p.control == &control && p.widget) return p.tab;
    return -1;
}

void TabPanel::showFrontControls() {
    const std::int64_t front = value();
    for (const auto& p : pages_->placed)
        if (p.widget && p.control->window())
            p.widget->setVisible(p.tab == front && p.control->visible());
}

void TabPanel::applyFont() {
    tabsOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}
} // namespace rt
