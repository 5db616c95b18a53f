#pragma once
// A shown window to place controls in, with pop-up menus and drags scripted so that nothing waits
// for a person, and small helpers to drive the widgets behind the controls.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/windows/Window.h"

#include "support/EventLoop.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace controls_test {

// Runs the event loop until the condition holds: timers fire and deferred deletes happen.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 2000) {
    return runEventLoopUntil(condition, milliseconds);
}

inline QWidget* widgetOf(const rt::Control& c) {
    return static_cast<QWidget*>(c.platformWidget());
}
inline QWidget* contentOf(const rt::Window& w) {
    return static_cast<QWidget*>(w.contentWidget());
}

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        rt::ContextualMenuScript::reset();
        rt::ContextualMenuScript::enable(true);
        rt::DragScript::reset();
        rt::DragScript::enable(true);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true); // an error report must not wait for a person
    }
    ~ControlsTest() override {
        window.reset();
        runEventLoop(0);
        rt::ContextualMenuScript::reset();
        rt::DragScript::reset();
        rt::DialogScript::reset();
    }

    // A window whose content area is width × height, not yet shown.
    rt::Window& makeWindow(int width = 400, int height = 300) {
        window = std::make_unique<rt::Window>();
        window->setBounds(40, 60, width, height);
        return *window;
    }

    void showWindow() {
        window->show();
        ASSERT_TRUE(waitFor([&] {
            return window->visible() &&
                   contentOf(*window)->size() == QSize(int(window->width()), int(window->height()));
        }));
    }

    void resizeContent(int width, int height) {
        window->setBounds(window->left(), window->top(), width, height);
        ASSERT_TRUE(waitFor([&] { return contentOf(*window)->size() == QSize(width, height); }))
            << contentOf(*window)->width() << "x" << contentOf(*window)->height();
    }

    // Tests declare their controls after the window is made, so the controls go first.
    std::unique_ptr<rt::Window> window;
};

} // namespace controls_test
