// The message runtime: nil rules, unrecognized selectors, classes by name, subclassing, typed
// method binding, reference counting.

#include "platform/objc/Runtime.h"
#include "platform/objc/Class.h"

#include <gtest/gtest.h>

#include <string>

using objc::Id;
using objc::send;

namespace {

// A C++ class behind two registered classes; its destructor reports its end.
struct Counter : objc::Object {
    int* destroyed = nullptr;
    std::int64_t count = 0;
    ~Counter() override {
        if (destroyed) ++*destroyed;
    }
    std::int64_t value() const { return 1; }
    std::string label() const { return "counter"; }
    void add(std::int64_t n) { count += n; }
    std::int64_t total() const { return count; }
};

objc::Class* counterClass() {
    static objc::Class* cls = [] {
        objc::Class* base = objc::ClassBuilder<Counter>("TestCounter", "NSObject")
                                .method("value", &Counter::value)
                                .method("label", &Counter::label)
                                .method("add:", &Counter::add)
                                .method("total", &Counter::total)
                                .classMethod("kind", [] { return std::string("counters"); });
        objc::Class* derived = objc::registerClass("TestDoubleCounter", "TestCounter");
        derived->addMethod(
            objc::NSSelectorFromString("value"),
            [](Id, objc::Sel, const std::vector<objc::Value>&) -> objc::Value { return 2; });
        return base;
    }();
    return cls;
}

// Every kind of argument, read by the parameter types and handed back.
struct Echo : objc::Object {};

objc::Class* echoClass() {
    static objc::Class* cls =
        objc::ClassBuilder<Echo>("TestEcho", "NSObject")
            .method("text:", [](Echo&, const std::string& s) { return s + "!"; })
            .method("number:", [](Echo&, std::int64_t n) { return n * 2; })
            .method("real:", [](Echo&, double d) { return d / 2; })
            .method("flag:", [](Echo&, bool b) { return !b; })
            .method("selector:", [](Echo&, objc::Sel s) { return s.name(); })
            .method("rect:", [](Echo&, objc::NSRect r) { return r.width * r.height; })
            .method("object:", [](Echo& self, Id o) { return o == &self; })
            .method("bytes:",
                    [](Echo&, objc::Bytes b) { return static_cast<std::int64_t>(b.data.size()); })
            .method("counter:", [](Echo&, Counter* c) { return c ? c->value() : -1; })
            .method("a:b:c:", [](Echo&, std::int64_t a, const std::string& b, double c) {
                return std::to_string(a) + b + std::to_string(static_cast<int>(c));
            });
    return cls;
}

Id make(const char* className) {
    return send(objc::NSClassFromString(className), "new").asId();
}

} // namespace

TEST(MessageRuntime, MessagesToNilDoNothingAndAnswerZeroOfEveryKind) {
    objc::Value answer = send(nullptr, "itemWithTitle:", "ファイル");
    EXPECT_TRUE(answer.isNil());
    EXPECT_EQ(answer.asId(), nullptr);
    EXPECT_FALSE(answer.asBool());
    EXPECT_EQ(answer.asInt(), 0);
    EXPECT_EQ(answer.asDouble(), 0.0);
    EXPECT_EQ(answer.asString(), "");
    EXPECT_TRUE(answer.asSel().isNil());
    EXPECT_EQ(answer.asRect(), objc::NSRect{});
    // A chain of look-ups with a missing link answers nil at its end, whatever the arguments.
    Id menu = send(send(nullptr, "itemWithTitle:", "x").asId(), "submenu").asId();
    EXPECT_EQ(menu, nullptr);
    EXPECT_TRUE(send(nullptr, "a:b:c:", 1).isNil()); // no argument check for nil either
    EXPECT_FALSE(objc::respondsToSelector(nullptr, objc::NSSelectorFromString("init")));
    EXPECT_FALSE(objc::isKindOfClass(nullptr, objc::NSClassFromString("NSObject")));
    objc::release(nullptr);
    EXPECT_EQ(objc::retain(nullptr), nullptr);
}

TEST(MessageRuntime, UnknownSelectorOnALiveObjectThrowsAClearError) {
    Id object = make("NSObject");
    try {
        send(object, "frobnicate:", 1);
        FAIL() << "no error";
    } catch (const objc::UnknownSelector& e) {
        EXPECT_STREQ(e.what(), "-[NSObject frobnicate:]: unrecognized selector");
    }
    counterClass();
    try {
        send(objc::NSClassFromString("TestCounter"), "frobnicate");
        FAIL() << "no error";
    } catch (const objc::UnknownSelector& e) {
        EXPECT_STREQ(e.what(), "+[TestCounter frobnicate]: unrecognized selector");
    }
    EXPECT_THROW(send(object, objc::Sel()), objc::UnknownSelector);
    objc::release(object);
}

TEST(MessageRuntime, WrongArgumentCountOrKindThrowsNamingTheMethod) {
    Id echo = send(echoClass(), "new").asId();
    try {
        send(echo, "text:");
        FAIL() << "no error";
    } catch (const objc::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "-[TestEcho text:]: takes 1 argument, 0 given");
    }
    EXPECT_THROW(send(echo, "a:b:c:", 1, "x"), objc::ArgumentError);
    try {
        send(echo, "text:", 42);
        FAIL() << "no error";
    } catch (const objc::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "-[TestEcho text:]: argument 1: expected a text, got an integer");
    }
    // An object of another class where a typed object is expected.
    Id plain = make("NSObject");
    EXPECT_THROW(send(echo, "counter:", plain), objc::ArgumentError);
    EXPECT_THROW(send(echo, "a:b:c:", 1, "x", "3"), objc::ArgumentError);
    objc::release(plain);
    objc::release(echo);
}

TEST(MessageRuntime, TypedMethodsReadEveryKindOfArgument) {
    Id echo = send(echoClass(), "new").asId();
    Id counter = send(counterClass(), "new").asId();
    EXPECT_EQ(send(echo, "text:", "日本語").asString(), "日本語!");
    EXPECT_EQ(send(echo, "number:", 21).asInt(), 42);
    EXPECT_EQ(send(echo, "real:", 3).asDouble(), 1.5); // an integer reads as a double
    EXPECT_TRUE(send(echo, "flag:", false).asBool());
    EXPECT_FALSE(send(echo, "flag:", 1).asBool()); // a number reads as a BOOL
    EXPECT_EQ(send(echo, "selector:", objc::NSSelectorFromString("print:")).asString(), "print:");
    EXPECT_EQ(send(echo, "rect:", objc::NSRect{1, 2, 3, 4}).asDouble(), 12.0);
    EXPECT_TRUE(send(echo, "object:", echo).asBool());
    EXPECT_FALSE(send(echo, "object:", nullptr).asBool());
    EXPECT_EQ(send(echo, "bytes:", objc::Bytes{std::string("a\0b", 3)}).asInt(), 3);
    EXPECT_EQ(send(echo, "counter:", counter).asInt(), 1);
    EXPECT_EQ(send(echo, "counter:", nullptr).asInt(), -1);
    EXPECT_EQ(send(echo, "a:b:c:", 7, "x", 9.0).asString(), "7x9");
    objc::release(counter);
    objc::release(echo);
}

TEST(MessageRuntime, ValueReadingsConvertOnlyWhereNothingIsLost) {
    EXPECT_EQ(objc::Value(true).asInt(), 1);
    EXPECT_TRUE(objc::Value(5).asBool());
    EXPECT_EQ(objc::Value(std::int64_t{1} << 40).asDouble(), 1099511627776.0);
    EXPECT_THROW(objc::Value(1.5).asInt(), objc::TypeMismatch);
    EXPECT_THROW(objc::Value("text").asId(), objc::TypeMismatch);
    EXPECT_THROW(objc::Value(3).asString(), objc::TypeMismatch);
    EXPECT_THROW(objc::Value(objc::NSRect{}).asBool(), objc::TypeMismatch);
    EXPECT_TRUE(objc::Value(static_cast<const char*>(nullptr)).isNil());
    EXPECT_TRUE(objc::Value(static_cast<Id>(nullptr)).isNil());
    EXPECT_TRUE(objc::Value(objc::Sel()).isNil());
}

TEST(MessageRuntime, ClassesAndSelectorsByName) {
    EXPECT_EQ(objc::NSClassFromString("NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(send(objc::NSClassFromString("NoSuchClassAnywhere"), "new").asId(), nullptr);
    ASSERT_NE(objc::NSClassFromString("NSApplication"), nullptr);
    EXPECT_NE(objc::NSClassFromString("NSMenu"), nullptr);
    EXPECT_NE(objc::NSClassFromString("NSMenuItem"), nullptr);
    EXPECT_NE(objc::NSClassFromString("NSWindow"), nullptr);
    EXPECT_EQ(objc::NSStringFromClass(objc::NSClassFromString("NSWindow")), "NSWindow");

    objc::Sel a = objc::NSSelectorFromString("performFindPanelAction:");
    std::string name = "performFindPanelAction:";
    EXPECT_EQ(a, objc::NSSelectorFromString(name));
    EXPECT_NE(a, objc::NSSelectorFromString("print:"));
    EXPECT_EQ(a.name(), name);
    EXPECT_EQ(a.argumentCount(), 1u);
    EXPECT_EQ(objc::NSSelectorFromString("sendAction:to:from:").argumentCount(), 3u);
    EXPECT_TRUE(objc::NSSelectorFromString("").isNil());
}

TEST(MessageRuntime, SubclassInheritsAndOverrides) {
    counterClass();
    Id base = make("TestCounter");
    Id derived = make("TestDoubleCounter");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(objc::NSStringFromClass(send(derived, "class").asId()), "TestDoubleCounter");
    EXPECT_EQ(send(base, "value").asInt(), 1);
    EXPECT_EQ(send(derived, "value").asInt(), 2);            // overridden
    EXPECT_EQ(send(derived, "label").asString(), "counter"); // inherited
    send(derived, "add:", 5);
    EXPECT_EQ(send(derived, "total").asInt(), 5); // the superclass's C++ object behind it
    EXPECT_EQ(send(objc::NSClassFromString("TestDoubleCounter"), "kind").asString(), "counters");

    Id baseClass = objc::NSClassFromString("TestCounter");
    Id derivedClass = objc::NSClassFromString("TestDoubleCounter");
    EXPECT_TRUE(send(derived, "isKindOfClass:", baseClass).asBool());
    EXPECT_TRUE(send(derived, "isKindOfClass:", objc::NSClassFromString("NSObject")).asBool());
    EXPECT_FALSE(send(base, "isKindOfClass:", derivedClass).asBool());
    objc::release(base);
    objc::release(derived);
}

TEST(MessageRuntime, RespondsToSelectorForInstancesAndClasses) {
    counterClass();
    Id derived = make("TestDoubleCounter");
    auto responds = [](Id o, const char* s) {
        return send(o, "respondsToSelector:", objc::NSSelectorFromString(s)).asBool();
    };
    EXPECT_TRUE(responds(derived, "value"));
    EXPECT_TRUE(responds(derived, "label"));
    EXPECT_TRUE(responds(derived, "retain"));
    EXPECT_FALSE(responds(derived, "kind")); // a class method, not an instance's
    EXPECT_FALSE(responds(derived, "validateMenuItem:"));
    EXPECT_FALSE(send(derived, "respondsToSelector:", nullptr).asBool());

    Id cls = objc::NSClassFromString("TestDoubleCounter");
    EXPECT_TRUE(responds(cls, "kind"));
    EXPECT_TRUE(responds(cls, "new"));
    EXPECT_FALSE(responds(cls, "value"));
    EXPECT_TRUE(responds(objc::NSClassFromString("NSApplication"), "sharedApplication"));
    objc::release(derived);
}

TEST(MessageRuntime, ReferenceCountsAndAutoreleasePools) {
    counterClass();
    int destroyed = 0;
    Id object = send(objc::NSClassFromString("TestCounter"), "alloc").asId();
    static_cast<Counter*>(object)->destroyed = &destroyed;
    object = send(object, "init").asId();
    EXPECT_EQ(send(object, "retainCount").asInt(), 1);
    EXPECT_EQ(send(object, "retain").asId(), object);
    EXPECT_EQ(send(object, "retainCount").asInt(), 2);
    send(object, "release");
    EXPECT_EQ(object->retainCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    send(object, "release");
    EXPECT_EQ(destroyed, 1);

    {
        objc::AutoreleasePool pool;
        Id temporary = make("TestCounter");
        static_cast<Counter*>(temporary)->destroyed = &destroyed;
        EXPECT_EQ(send(temporary, "autorelease").asId(), temporary);
        EXPECT_EQ(destroyed, 1); // still alive while the pool is
    }
    EXPECT_EQ(destroyed, 2);

    Id later = make("TestCounter");
    static_cast<Counter*>(later)->destroyed = &destroyed;
    objc::autorelease(later);
    EXPECT_EQ(destroyed, 2);
    objc::drainAutoreleasePool();
    EXPECT_EQ(destroyed, 3);

    // Strong holds one reference and lets go of it.
    Id held = make("TestCounter");
    static_cast<Counter*>(held)->destroyed = &destroyed;
    {
        auto strong = objc::Strong<>::adopt(held);
        objc::Strong<> copy = strong;
        EXPECT_EQ(held->retainCount(), 2u);
    }
    EXPECT_EQ(destroyed, 4);
}

TEST(MessageRuntime, ClassesAndTheSharedApplicationIgnoreReferenceCounting) {
    Id cls = objc::NSClassFromString("NSObject");
    send(cls, "release");
    send(cls, "release");
    EXPECT_EQ(objc::NSClassFromString("NSObject"), cls);
    Id app = send(objc::NSClassFromString("NSApplication"), "sharedApplication").asId();
    send(app, "release");
    send(app, "release");
    EXPECT_EQ(send(objc::NSClassFromString("NSApplication"), "sharedApplication").asId(), app);
    EXPECT_TRUE(send(app, "respondsToSelector:", objc::NSSelectorFromString("mainMenu")).asBool());
}
