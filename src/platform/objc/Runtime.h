#pragma once
// The message runtime: native objects reached by class and selector name.
//
// Every native object derives from objc::Object and carries its class; a class is itself an object
// that answers class methods. A message names a selector and carries Values; the receiver's class
// (and its superclasses) decides which method answers it. The rules the program relies on:
// - a message to nil does nothing and answers nil, which reads as 0, NO, an empty text or a zero
//   rectangle, whatever type the caller asks of it;
// - a selector that a live object does not implement is a programming error: send throws
//   UnknownSelector ("-[NSMenu frobnicate:]: unrecognized selector") instead of going on;
// - a method called with the wrong number of arguments, or with an argument of the wrong kind,
//   throws ArgumentError naming the method.
// Objects are reference counted: alloc and new answer an object the caller owns (count 1); retain
// and release move the count, and the object is destroyed when it reaches 0. autorelease hands one
// reference to the innermost AutoreleasePool (or to the event loop's pool, drained on its next
// turn).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace objc {

class Object;
class Class;
using Id = Object*; // nil is nullptr

namespace detail {
struct ObjectAccess;
}

// ---------------------------------------------------------------------------------------------
// Errors

class Error : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A live object was sent a selector that neither its class nor any superclass implements.
class UnknownSelector : public Error {
  public:
    using Error::Error;
};

// A method was called with the wrong number of arguments or an argument of the wrong kind.
class ArgumentError : public Error {
  public:
    using Error::Error;
};

// A Value was read as a type it does not hold (a number read as an object, a text as a number).
class TypeMismatch : public Error {
  public:
    using Error::Error;
};

// ---------------------------------------------------------------------------------------------
// Selectors

// An interned selector name. Two selectors of the same name are the same selector, so equality is
// identity. Sel{} is the nil selector.
class Sel {
  public:
    Sel() = default;
    const std::string& name() const;
    bool isNil() const { return name_ == nullptr; }
    explicit operator bool() const { return name_ != nullptr; }
    // Number of arguments the selector takes: the number of ':' in its name.
    std::size_t argumentCount() const;

    friend bool operator==(Sel a, Sel b) { return a.name_ == b.name_; }
    friend bool operator!=(Sel a, Sel b) { return a.name_ != b.name_; }

    struct Hash {
        std::size_t operator()(Sel s) const { return std::hash<const void*>()(s.name_); }
    };

  private:
    friend Sel NSSelectorFromString(std::string_view name);
    explicit Sel(const std::string* interned) : name_(interned) {}
    const std::string* name_ = nullptr;
};

// The selector of that name, interned on first use. The empty name gives the nil selector.
Sel NSSelectorFromString(std::string_view name);
std::string NSStringFromSelector(Sel selector);

// ---------------------------------------------------------------------------------------------
// Values

// The rectangle as the native layer lays it out: origin x, origin y, width, height.
struct NSRect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const NSRect&, const NSRect&) = default;
};

// Raw bytes (the contents of a data object), told apart from UTF-8 text.
struct Bytes {
    std::string data;
    friend bool operator==(const Bytes&, const Bytes&) = default;
};

// One argument or answer of a message.
class Value {
  public:
    enum class Kind { Nil, Bool, Int, Double, String, Object, Selector, Rect, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T i) : v_(static_cast<std::int64_t>(i)) {}
    template <std::floating_point T> Value(T d) : v_(static_cast<double>(d)) {}
    Value(const char* s);
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Object* o);
    template <class T>
    requires std::is_base_of_v<Object, T> Value(T* o)
        : Value(static_cast<Object*>(const_cast<std::remove_const_t<T>*>(o))) {}
    // Any other pointer would silently become a BOOL; refuse it at compile time.
    template <class T>
    requires(!std::is_base_of_v<Object, T> && !std::same_as<std::remove_const_t<T>, char>) Value(T*)
    = delete;
    Value(Sel s);
    Value(NSRect r) : v_(r) {}
    Value(objc::Bytes b) : v_(std::move(b)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNil() const;

    // Nil reads as nullptr, NO, 0, 0.0, "", the nil selector, a zero rectangle or no bytes. A BOOL
    // reads as 0 or 1 where a number is asked, a number as YES when not 0 where a BOOL is asked,
    // and an integer as a double. Any other reading throws TypeMismatch.
    Id asId() const;
    bool asBool() const;
    std::int64_t asInt() const;
    double asDouble() const;
    std::string asString() const;
    Sel asSel() const;
    NSRect asRect() const;
    objc::Bytes asBytes() const;

    // What the value holds, for messages: "nil", "a BOOL", "an integer", "a text", ...
    std::string describe() const;

    friend bool operator==(const Value&, const Value&);

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Object*, Sel, NSRect,
                 objc::Bytes>
        v_;
};

// A Kind's reading, for messages: "an object", "a text", ...
std::string describeKind(Value::Kind kind);

// ---------------------------------------------------------------------------------------------
// Objects

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The class of the object; for a class object, the class itself.
    Class* objcClass() const;
    bool isClassObject() const { return isClassObject_; }

    // Reference counting. An immortal object (a shared instance, a class) ignores all three.
    Object* retain();
    void release();
    Object* autorelease();
    std::size_t retainCount() const { return refCount_; }
    void makeImmortal() { immortal_ = true; }
    bool isImmortal() const { return immortal_; }

  protected:
    // For the class objects only.
    explicit Object(bool classObject);

  private:
    friend struct detail::ObjectAccess;
    Class* isa_ = nullptr;
    std::size_t refCount_ = 1;
    bool immortal_ = false;
    bool isClassObject_ = false;
    bool attachedToWidget_ = false; // a widget carries the object as its responder
};

// ---------------------------------------------------------------------------------------------
// Messaging

// The class object registered under the name, or nil.
Id NSClassFromString(std::string_view name);
std::string NSStringFromClass(Id cls);

Value sendMessage(Id receiver, Sel selector, std::vector<Value> args);

template <class... Args> Value send(Id receiver, Sel selector, Args&&... args) {
    return sendMessage(receiver, selector, std::vector<Value>{Value(std::forward<Args>(args))...});
}
template <class... Args> Value send(Id receiver, std::string_view selector, Args&&... args) {
    return sendMessage(receiver, NSSelectorFromString(selector),
                       std::vector<Value>{Value(std::forward<Args>(args))...});
}
template <class... Args> Value send(Id receiver, const char* selector, Args&&... args) {
    return send(receiver, std::string_view(selector), std::forward<Args>(args)...);
}

// Whether the receiver implements the selector (its class methods for a class object); NO for nil.
bool respondsToSelector(Id receiver, Sel selector);
// Whether the object is an instance of the class or of one of its subclasses; NO for nil.
bool isKindOfClass(Id object, Id cls);

// Nil-safe reference counting.
Id retain(Id object);
void release(Id object);
Id autorelease(Id object);

// Collects autoreleased objects while it lives and releases them when it ends. Pools nest; without
// one, autoreleased objects wait for the event loop's next turn (or drainAutoreleasePool()).
class AutoreleasePool {
  public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};
// Releases what waits in the event loop's pool now.
void drainAutoreleasePool();

// An owning reference: retains what it is given, releases it when it lets go.
template <class T = Object> class Strong {
  public:
    Strong() = default;
    // Takes over a reference the caller owns (what alloc or new answered).
    static Strong adopt(T* object) {
        Strong s;
        s.p_ = object;
        return s;
    }
    explicit Strong(T* object) : p_(object) {
        if (p_) p_->retain();
    }
    Strong(const Strong& o) : Strong(o.p_) {}
    Strong(Strong&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Strong& operator=(Strong o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Strong() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Strong().swapWith(*this); }

  private:
    void swapWith(Strong& o) noexcept { std::swap(p_, o.p_); }
    T* p_ = nullptr;
};

} // namespace objc
