#pragma once
// A shown window holding one text area, its text view and editor at hand, with its own folders
// and scripted dialogs.

#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Window.h"
#include "support/EventLoop.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <memory>

namespace textview_test {

// The editor's own timers fire and replaced documents are deleted while a test waits.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    return runEventLoopUntil(condition, milliseconds);
}

class TextViewTest : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        window = std::make_unique<rt::Window>();
        window->setBounds(40, 40, 700, 500);
        area = makeArea(*window);
        window->show();
        waitFor([&] { return window->visible(); });
    }
    void TearDown() override {
        extraAreas.clear();
        area.reset();
        window.reset();
        runEventLoop(0);
        TestFolders::TearDown();
    }

    std::unique_ptr<rt::TextArea> makeArea(rt::Window& w) {
        auto a = std::make_unique<rt::TextArea>();
        a->setBounds(10, 10, 600, 400);
        a->embedIn(w);
        return a;
    }

    objc::Id textView(rt::TextArea& a) const {
        return objc::send(a.handle(), "documentView").asId();
    }
    objc::Id textView() const { return textView(*area); }
    appkit::TextViewWidget* editor(rt::TextArea& a) const {
        return static_cast<appkit::NSTextView*>(textView(a))->widget();
    }
    appkit::TextViewWidget* editor() const { return editor(*area); }

    // A key press as the platform delivers it to the focused editor.
    void press(appkit::TextViewWidget* w, int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &up);
    }
    void type(appkit::TextViewWidget* w, const QString& text) {
        for (QChar c : text)
            press(w, Qt::Key_A, QString(c));
    }

    std::unique_ptr<rt::Window> window;
    std::unique_ptr<rt::TextArea> area;
    std::vector<std::unique_ptr<rt::TextArea>> extraAreas;
};

} // namespace textview_test
