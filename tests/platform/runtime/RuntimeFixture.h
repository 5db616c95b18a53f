#pragma once
// A registered application with a small menu bar, windows made on demand, and dialogs scripted so
// that nothing waits for a person.

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/windows/Window.h"

#include "support/EventLoop.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace runtime_test {

inline std::shared_ptr<rt::MenuItem> item(const std::string& name, const std::string& text,
                                          bool autoEnable = true,
                                          const std::string& shortcut = {}) {
    auto i = std::make_shared<rt::MenuItem>(name, text);
    i->setAutoEnable(autoEnable);
    i->setShortcut(shortcut);
    return i;
}

// Runs the event loop until the condition holds (or a generous time has passed): timers fire
// and deferred deletes are carried out on the way.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 2000) {
    return runEventLoopUntil(condition, milliseconds);
}

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        app.registerAsApplication();
        app.setMenuBar(&bar);
    }
    ~RuntimeTest() override {
        windows.clear();
        runEventLoop(0);
        rt::DialogScript::reset();
    }

    rt::Window& newWindow() {
        windows.push_back(std::make_unique<rt::Window>());
        return *windows.back();
    }

    rt::Window& shownWindow() {
        rt::Window& w = newWindow();
        w.show();
        waitFor([&] { return w.visible(); });
        return w;
    }

    // The order matters: windows go first, then the application, then the tree they showed.
    rt::MenuBar bar;
    rt::Application app;
    std::vector<std::unique_ptr<rt::Window>> windows;
};

} // namespace runtime_test
