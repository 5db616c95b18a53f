// The responder chain behind sendAction:to:from: and targetForAction:to:from:: the focused widget's
// responder first, then the responders of the widgets around it, then the application.

#include "platform/appkit/kernel/NSApplication.h"
#include "support/EventLoop.h"
#include "platform/appkit/kernel/NSResponder.h"
#include "platform/objc/Class.h"
#include "platform/objc/WidgetResponders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using objc::Id;
using objc::send;

namespace {

// A responder that records the actions it takes and answers the validations as told.
struct Probe : appkit::NSResponder {
    std::vector<std::string> taken;
    Id lastSender = nullptr;
    bool menuItemValid = true;
    bool interfaceItemValid = true;

    void take(const char* action, Id sender) {
        taken.emplace_back(action);
        lastSender = sender;
    }
};

// The text-view-like responder: it takes the find action and validates.
void registerProbes() {
    static bool done = false;
    if (done) return;
    done = true;
    objc::ClassBuilder<Probe>("TestFindResponder", "NSResponder")
        .method("performFindPanelAction:",
                [](Probe& p, Id sender) { p.take("performFindPanelAction:", sender); })
        .method("validateMenuItem:", [](Probe& p, Id) { return p.menuItemValid; })
        .method("validateUserInterfaceItem:", [](Probe& p, Id) { return p.interfaceItemValid; });
    // The enclosing view's responder: it takes an action of its own only.
    objc::ClassBuilder<Probe>("TestOuterResponder", "NSResponder")
        .method("outerAction:", [](Probe& p, Id sender) { p.take("outerAction:", sender); });
}

Probe* makeProbe(const char* className) {
    return static_cast<Probe*>(send(objc::NSClassFromString(className), "new").asId());
}

bool waitFor(const std::function<bool()>& condition) {
    return runEventLoopUntil(condition, 3000);
}

objc::Sel sel(const char* name) {
    return objc::NSSelectorFromString(name);
}

class ResponderChain : public ::testing::Test {
  protected:
    void SetUp() override {
        registerProbes();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        outer = new QWidget(window.get());
        auto* outerLayout = new QVBoxLayout(outer);
        inner = new QLineEdit(outer);
        plain = new QLineEdit(outer);
        outerLayout->addWidget(inner);
        outerLayout->addWidget(plain);
        layout->addWidget(outer);
        other = new QLineEdit(window.get()); // outside the outer view
        layout->addWidget(other);

        find = makeProbe("TestFindResponder");
        enclosing = makeProbe("TestOuterResponder");
        objc::attachResponder(inner, find);
        objc::attachResponder(outer, enclosing);

        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }));
        focus(inner);
        app = appkit::NSApplication::sharedApplication();
        sender = send(objc::NSClassFromString("NSMenuItem"), "new").asId();
    }
    void TearDown() override {
        window.reset();
        objc::release(find);
        objc::release(enclosing);
        objc::release(sender);
    }
    void focus(QWidget* w) {
        w->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w; }));
    }
    bool sendAction(const char* action, Id target = nullptr) {
        return send(app, "sendAction:to:from:", sel(action), target, sender).asBool();
    }
    Id targetFor(const char* action, Id target = nullptr) {
        return send(app, "targetForAction:to:from:", sel(action), target, sender).asId();
    }

    std::unique_ptr<QWidget> window;
    QWidget* outer = nullptr;
    QLineEdit* inner = nullptr;
    QLineEdit* plain = nullptr;
    QLineEdit* other = nullptr;
    Probe* find = nullptr;
    Probe* enclosing = nullptr;
    Id app = nullptr;
    Id sender = nullptr;
};

} // namespace

TEST_F(ResponderChain, TheFocusedViewTakesItsActionWithTheSender) {
    EXPECT_EQ(targetFor("performFindPanelAction:"), find);
    EXPECT_TRUE(sendAction("performFindPanelAction:"));
    ASSERT_EQ(find->taken, std::vector<std::string>{"performFindPanelAction:"});
    EXPECT_EQ(find->lastSender, sender);
    EXPECT_TRUE(enclosing->taken.empty());
}

TEST_F(ResponderChain, AnEnclosingViewTakesWhatTheFocusedViewDoesNot) {
    EXPECT_EQ(send(find, "nextResponder").asId(), enclosing);
    EXPECT_EQ(targetFor("outerAction:"), enclosing);
    EXPECT_TRUE(sendAction("outerAction:"));
    EXPECT_EQ(enclosing->taken, std::vector<std::string>{"outerAction:"});
    EXPECT_TRUE(find->taken.empty());
}

TEST_F(ResponderChain, TheApplicationEndsTheChain) {
    auto chain = appkit::NSApplication::sharedApplication()->responderChain();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], find);
    EXPECT_EQ(chain[1], enclosing);
    EXPECT_EQ(chain[2], app);
    EXPECT_EQ(targetFor("runPageLayout:"), app);
}

TEST_F(ResponderChain, NoResponderForTheActionAnswersNoAndNil) {
    EXPECT_FALSE(sendAction("noSuchAction:"));
    EXPECT_EQ(targetFor("noSuchAction:"), nullptr);
    EXPECT_FALSE(sendAction(""));
    // A focused widget without a responder of its own starts from the nearest enclosing one.
    focus(plain);
    EXPECT_EQ(targetFor("outerAction:"), enclosing);
    EXPECT_EQ(targetFor("performFindPanelAction:"), nullptr);
    EXPECT_FALSE(sendAction("performFindPanelAction:"));
    // Outside the enclosing view neither probe is in the chain.
    focus(other);
    EXPECT_EQ(targetFor("outerAction:"), nullptr);
    EXPECT_TRUE(find->taken.empty());
    EXPECT_TRUE(enclosing->taken.empty());
}

TEST_F(ResponderChain, AnExplicitTargetTakesTheActionOnlyWhenItResponds) {
    focus(other);
    EXPECT_EQ(targetFor("performFindPanelAction:", find), find);
    EXPECT_TRUE(sendAction("performFindPanelAction:", find));
    EXPECT_EQ(find->taken.size(), 1u);
    EXPECT_EQ(targetFor("performFindPanelAction:", enclosing), nullptr);
    EXPECT_FALSE(sendAction("performFindPanelAction:", enclosing));
    EXPECT_TRUE(enclosing->taken.empty());
}

TEST_F(ResponderChain, ValidatorsAreCallableOnTheTarget) {
    Id target = targetFor("performFindPanelAction:");
    ASSERT_EQ(target, find);
    EXPECT_TRUE(objc::respondsToSelector(target, sel("validateMenuItem:")));
    EXPECT_TRUE(objc::respondsToSelector(target, sel("validateUserInterfaceItem:")));
    EXPECT_FALSE(objc::respondsToSelector(enclosing, sel("validateMenuItem:")));
    find->menuItemValid = false;
    EXPECT_FALSE(send(target, "validateMenuItem:", sender).asBool());
    EXPECT_TRUE(send(target, "validateUserInterfaceItem:", sender).asBool());
}

TEST_F(ResponderChain, AttachmentsEndWithTheWidgetOrTheResponder) {
    EXPECT_EQ(objc::responderForWidget(inner), find);
    EXPECT_EQ(objc::widgetOfResponder(find), inner);
    focus(plain);
    delete inner; // the text view's widget goes first
    EXPECT_EQ(objc::widgetOfResponder(find), nullptr);
    EXPECT_EQ(targetFor("performFindPanelAction:"), nullptr);

    // The responder goes first: its widget no longer names it.
    Probe* shortLived = makeProbe("TestFindResponder");
    objc::attachResponder(plain, shortLived);
    EXPECT_EQ(targetFor("performFindPanelAction:"), shortLived);
    objc::release(shortLived);
    EXPECT_EQ(objc::responderForWidget(plain), nullptr);
    EXPECT_EQ(targetFor("performFindPanelAction:"), nullptr);

    // Attaching again moves a responder; nil detaches.
    objc::attachResponder(plain, enclosing);
    EXPECT_EQ(objc::responderForWidget(outer), nullptr);
    EXPECT_EQ(objc::responderForWidget(plain), enclosing);
    objc::attachResponder(plain, nullptr);
    EXPECT_EQ(objc::widgetOfResponder(enclosing), nullptr);
}

TEST_F(ResponderChain, AnExplicitNextResponderIsFollowedAndALoopEndsTheWalk) {
    Probe* extra = makeProbe("TestOuterResponder");
    send(enclosing, "setNextResponder:", extra);
    send(extra, "setNextResponder:", find); // back to the start
    auto chain = appkit::NSApplication::sharedApplication()->responderChain();
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[2], extra);
    EXPECT_EQ(chain[3], app);
    send(enclosing, "setNextResponder:", nullptr);
    objc::release(extra);
}

TEST_F(ResponderChain, TryToPerformGoesOnFromTheResponderToTheFirstThatAnswers) {
    // From the responder itself, along its next responders; the sender goes with the action.
    EXPECT_TRUE(send(find, "tryToPerform:with:", sel("outerAction:"), sender).asBool());
    ASSERT_EQ(enclosing->taken, std::vector<std::string>{"outerAction:"});
    EXPECT_EQ(enclosing->lastSender, sender);
    EXPECT_TRUE(find->taken.empty());
    // Never back along the chain, and a loop ends the walk.
    EXPECT_FALSE(send(enclosing, "tryToPerform:with:", sel("performFindPanelAction:"), sender)
                     .asBool());
    send(enclosing, "setNextResponder:", find);
    send(find, "setNextResponder:", enclosing);
    EXPECT_FALSE(send(find, "tryToPerform:with:", sel("noSuchAction:"), sender).asBool());
    send(find, "setNextResponder:", nullptr);
    send(enclosing, "setNextResponder:", nullptr);
}
