#include "platform/runtime/Window.h"

#include "platform/runtime/Application.h"
#include "platform/runtime/Control.h"
#include "platform/runtime/MenuBar.h"
#include "platform/runtime/NativeMenuBar.h"
#include "platform/runtime/RuntimeInternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The open windows, front to back. Never destroyed: a window held by a static may go after every
// other static has.
std::vector<Window*>& order() {
    static auto* list = new std::vector<Window*>;
    return *list;
}

void takeOut(Window* w) {
    auto& list = order();
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

void toFront(Window* w) {
    takeOut(w);
    order().insert(order().begin(), w);
}

void toBack(Window* w) {
    takeOut(w);
    order().push_back(w);
}

int rounded(double v) {
    return int(std::lround(v));
}

constexpr int DefaultWidth = 600;
constexpr int DefaultHeight = 400;

class ContentWidget;

// The top-level widget: a main window whose menu bar is the window's share of the one menu bar and
// whose central widget holds the controls.
class WindowWidget final : public QMainWindow {
public:
    explicit WindowWidget(Window* owner) : owner_(owner) {}
    Window* owner() const { return owner_; }
    void forget() { owner_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The window's own question decides; the widget itself is only ever hidden.
        event->ignore();
        if (Window* w = owner_) platform::guarded([w] { w->close(); });
    }

    bool event(QEvent* event) override {
        if (Window* w = owner_) {
            if (event->type() == QEvent::WindowActivate && !w->isClosed()) {
                toFront(w);
                if (w->Activate) platform::guarded([w] { w->Activate(); });
            } else if (event->type() == QEvent::WindowDeactivate && !w->isClosed()) {
                if (w->Deactivate) platform::guarded([w] { w->Deactivate(); });
            }
        }
        return QMainWindow::event(event);
    }

private:
    Window* owner_;
};

// Raises Resized when the content area changes size while the window is on screen.
class ContentWidget final : public QWidget {
public:
    explicit ContentWidget(Window* owner) : owner_(owner) {}
    void forget() { owner_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Window* w = owner_;
        if (w && isVisible() && w->Resized && event->size() != event->oldSize())
            platform::guarded([w] { w->Resized(); });
    }

private:
    Window* owner_;
};

// The height the main window's layout gives its menu bar at a width (as Qt's layouts compute it).
int menuBarHeight(const QMainWindow& widget, int width) {
    QWidget* bar = widget.menuWidget();
    if (!bar || (bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide))) return 0;
    int h = bar->heightForWidth(std::max(width, bar->minimumWidth()));
    if (h < 0) h = bar->sizeHint().height();
    return std::clamp(h, bar->minimumHeight(), bar->maximumHeight());
}

// How the window is on screen: plainly (with the menu bar), application-modal, or as a sheet.
enum class Presentation { Plain, Modal, Sheet };

} // namespace

struct Window::Impl {
    QPointer<WindowWidget> widget;
    QPointer<ContentWidget> content;
    QPointer<QMenuBar> nativeBar;
    MenuBar* barShown = nullptr;
    Presentation presentation = Presentation::Plain;
    std::vector<QEventLoop*> loops;
    bool closed = false;
    bool closing = false;
    // Tells a modal call whose window was destroyed while it waited not to touch it again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    int barHeight(int width) const { return widget ? menuBarHeight(*widget, width) : 0; }

    QRect contentRect() const {
        if (!widget) return {};
        const QRect g = widget->geometry();
        const int bar = barHeight(g.width());
        return {g.x(), g.y() + bar, g.width(), std::max(0, g.height() - bar)};
    }

    void setContentRect(const QRect& r) {
        if (!widget) return;
        const int bar = barHeight(r.width());
        widget->setGeometry(r.x(), r.y() - bar, r.width(), r.height() + bar);
    }

    // Waits in a local event loop until the window closes or hides. Answers false when the window
    // was destroyed meanwhile, so that the caller leaves it alone.
    bool waitUntilGone() {
        const std::shared_ptr<bool> stillAlive = alive;
        QEventLoop loop;
        loops.push_back(&loop);
        if (widget && widget->isVisible() && !closed) loop.exec(QEventLoop::DialogExec);
        if (!*stillAlive) return false;
        loops.erase(std::remove(loops.begin(), loops.end(), &loop), loops.end());
        return true;
    }

    void endModalLoops() {
        for (QEventLoop* loop : loops)
            loop->quit();
    }

    // Shows the right bar for the way the window is shown, keeping the content area where it is.
    void refreshMenuBar(Window& owner) {
        if (!widget) return;
        MenuBar* want = nullptr;
        if (presentation == Presentation::Plain) {
            want = owner.menuBar();
            if (!want && Application::instance()) want = Application::instance()->menuBar();
        }
        if (want == barShown && bool(nativeBar) == bool(want)) return;
        const QRect content = contentRect();
        if (nativeBar) delete nativeBar.data();
        barShown = nullptr;
        if (want) {
            nativeBar = platform::NativeMenuBar::forBar(want)->createMenuBar(widget);
            widget->setMenuBar(nativeBar);
            barShown = want;
        }
        setContentRect(content);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {
    impl_->widget = new WindowWidget(this);
    impl_->content = new ContentWidget(this);
    impl_->widget->setCentralWidget(impl_->content);
    impl_->widget->resize(DefaultWidth, DefaultHeight);
    order().push_back(this);
    impl_->refreshMenuBar(*this);
}

Window::~Window() {
    *impl_->alive = false;
    takeOut(this);
    // After the platform's application has gone, widgets can no longer be touched safely; the
    // process is ending anyway.
    if (!QCoreApplication::instance()) return;
    impl_->endModalLoops();
    if (impl_->content) impl_->content->forget();
    if (impl_->widget) {
        impl_->widget->forget();
        // A sheet shown over this window is a child widget: give it back its independence first.
        for (Window* other : order())
            if (other->impl_->widget && other->impl_->widget->parentWidget() == impl_->widget)
                other->impl_->widget->setParent(nullptr, other->impl_->widget->windowFlags());
        delete impl_->widget.data();
    }
}

std::vector<Window*> Window::windows() {
    return order();
}

Window* Window::frontWindow() {
    for (Window* w : order())
        if (w->visible()) return w;
    return nullptr;
}

std::string Window::title() const {
    return impl_->widget ? impl_->widget->windowTitle().toStdString() : std::string();
}

void Window::setTitle(const std::string& title) {
    if (impl_->widget) impl_->widget->setWindowTitle(QString::fromStdString(title));
}

double Window::left() const {
    return impl_->contentRect().x();
}
double Window::top() const {
    return impl_->contentRect().y();
}
double Window::width() const {
    return impl_->contentRect().width();
}
double Window::height() const {
    return impl_->contentRect().height();
}

void Window::setBounds(double left, double top, double width, double height) {
    impl_->setContentRect(QRect(rounded(left), rounded(top), std::max(0, rounded(width)),
                                std::max(0, rounded(height))));
}

void Window::setWidth(double width) {
    QRect r = impl_->contentRect();
    r.setWidth(std::max(0, rounded(width)));
    impl_->setContentRect(r);
}

void Window::setHeight(double height) {
    QRect r = impl_->contentRect();
    r.setHeight(std::max(0, rounded(height)));
    impl_->setContentRect(r);
}

void Window::setMinimumSize(double width, double height) {
    // On the content: the main window's layout adds the menu bar's height itself.
    if (impl_->content)
        impl_->content->setMinimumSize(std::max(0, rounded(width)), std::max(0, rounded(height)));
}

void Window::show() {
    if (!impl_->widget) return;
    if (impl_->closed) {
        impl_->closed = false;
        order().push_back(this);
    }
    impl_->refreshMenuBar(*this);
    toFront(this);
    impl_->widget->show();
    impl_->widget->raise();
    impl_->widget->activateWindow();
}

void Window::showModal() {
    if (!impl_->widget) return;
    if (impl_->widget->isVisible())
        impl_->widget->hide(); // modality can only change while the window is hidden
    impl_->presentation = Presentation::Modal;
    impl_->widget->setWindowModality(Qt::ApplicationModal);
    show();
    if (!impl_->waitUntilGone()) return;
    if (impl_->widget) {
        impl_->widget->hide();
        impl_->widget->setWindowModality(Qt::NonModal);
    }
    impl_->presentation = Presentation::Plain;
}

void Window::showModalWithin(Window* parent) {
    if (!parent || parent == this || !parent->impl_->widget || !parent->visible() ||
        !impl_->widget) {
        showModal();
        return;
    }
    WindowWidget* widget = impl_->widget;
    if (widget->isVisible()) widget->hide();
    impl_->presentation = Presentation::Sheet;
    const Qt::WindowFlags flags = widget->windowFlags();
    const QSize size = impl_->contentRect().size();
    // A window-modal dialog of the parent: it blocks the parent only, stays above it and is
    // placed over its top edge, centred, as a sheet comes down from the title bar.
    widget->setParent(parent->impl_->widget, Qt::Dialog);
    widget->setWindowModality(Qt::WindowModal);
    impl_->refreshMenuBar(*this);
    const QRect over = parent->impl_->contentRect();
    impl_->setContentRect(
        QRect(over.x() + (over.width() - size.width()) / 2, over.y(), size.width(), size.height()));
    show();
    if (!impl_->waitUntilGone()) return;
    if (impl_->widget) {
        impl_->widget->hide();
        const QRect content = impl_->contentRect();
        impl_->widget->setParent(nullptr, flags);
        impl_->widget->setWindowModality(Qt::NonModal);
        impl_->presentation = Presentation::Plain;
        impl_->setContentRect(content);
    }
}

void Window::hide() {
    if (!impl_->widget) return;
    impl_->widget->hide();
    if (!impl_->closed) toBack(this);
    impl_->endModalLoops();
}

bool Window::visible() const {
    return impl_->widget && impl_->widget->isVisible();
}

bool Window::isClosed() const {
    return impl_->closed;
}

bool Window::close() {
    if (impl_->closed) return true;
    if (impl_->closing) return false; // asked again from its own question: the first asking decides
    impl_->closing = true;
    bool keepOpen = false;
    try {
        Application* app = Application::instance();
        if (CancelClose) keepOpen = CancelClose(app && app->quitting());
    } catch (...) {
        impl_->closing = false;
        throw;
    }
    impl_->closing = false;
    if (keepOpen) return false;
    // Out of the window list before Close runs: a Close that asks the application to quit must
    // not find this window still open and ask it again.
    impl_->closed = true;
    takeOut(this);
    const std::shared_ptr<bool> alive = impl_->alive;
    struct HideAfter {
        Window* w;
        std::shared_ptr<bool> alive;
        ~HideAfter() {
            if (*alive && w->impl_->widget) {
                w->impl_->widget->hide();
                w->impl_->endModalLoops();
            }
        }
    } hideAfter{this, alive};
    if (Close) Close();
    return true;
}

void Window::setMenuBar(MenuBar* bar) {
    menuBar_ = bar;
    impl_->refreshMenuBar(*this);
}

MenuBar* Window::shownMenuBar() const {
    return impl_->nativeBar ? impl_->barShown : nullptr;
}

void Window::addMenuHandler(const std::string& name, MenuHandlerTable::Plain handler) {
    handlers_.bind(name, std::move(handler));
}

void Window::addMenuHandler(const std::string& name, MenuHandlerTable::Indexed handler) {
    handlers_.bind(name, std::move(handler));
}

// openControls lives with the controls (Control.cpp).

void* Window::platformWidget() const {
    return impl_->widget.data();
}

void* Window::contentWidget() const {
    return impl_->content.data();
}

} // namespace rt

namespace rt::platform {

Window* windowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const auto* top = dynamic_cast<const WindowWidget*>(widget->window());
    return top ? top->owner() : nullptr;
}

// Every window without a tree of its own follows the application's bar.
void refreshApplicationMenuBars() {
    for (Window* w : order())
        if (!w->menuBar()) w->setMenuBar(nullptr);
}

} // namespace rt::platform
