#pragma once
// Classes of the message runtime: registration by name, selector tables, and the binding of typed
// C++ methods under selector names (one line per selector).
//
//   objc::ClassBuilder<NSMenu>("NSMenu", "NSObject")
//       .method("numberOfItems", &NSMenu::numberOfItems)
//       .method("itemWithTitle:", &NSMenu::itemWithTitle);
//
// A bound method's arguments are read from the message's Values by the parameter types; a Value of
// the wrong kind throws ArgumentError naming the method and the argument.

#include "platform/objc/Runtime.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace objc {

// The code that answers one selector: the receiver, the selector, the message's arguments (their
// number already checked against the selector).
using Imp = std::function<Value(Id self, Sel cmd, const std::vector<Value>& args)>;

class Class final : public Object {
  public:
    // What a new instance is made of (alloc); a class without one inherits its superclass's.
    using Factory = std::function<Object*()>;

    Class(std::string name, Class* superclass, Factory factory);

    const std::string& name() const { return name_; }
    Class* superclass() const { return superclass_; }
    // True for the class itself and for every subclass of it.
    bool isSubclassOf(const Class* other) const;

    // Adds or replaces a method of this class (subclasses see it unless they override it).
    void addMethod(Sel selector, Imp imp);
    void addClassMethod(Sel selector, Imp imp);

    // The method that answers the selector for an instance (looked up through the superclasses).
    std::shared_ptr<const Imp> instanceMethod(Sel selector) const;
    // For the class object: class methods through the superclasses, then the root's instance
    // methods (a class answers retain, respondsToSelector:, class... like any object).
    std::shared_ptr<const Imp> classMethod(Sel selector) const;

    // A new instance (count 1); throws Error when no class up the chain has a factory.
    Id allocInstance();

  private:
    std::string name_;
    Class* superclass_;
    Factory factory_;
    std::unordered_map<Sel, std::shared_ptr<const Imp>, Sel::Hash> methods_, classMethods_;
};

// Registers a class under a name, below the superclass of the given name ("" for a root class).
// Registering a name again answers the class already registered. Throws Error when the superclass
// is not registered.
Class* registerClass(std::string_view name, std::string_view superclass,
                     Class::Factory factory = {});
// The registered class, or nullptr.
Class* lookUpClass(std::string_view name);

// "-[NSMenu itemWithTitle:]" for an instance, "+[NSApplication sharedApplication]" for a class.
std::string methodDescription(Id receiver, Sel selector);

namespace detail {

struct ObjectAccess {
    static void setClass(Object* o, Class* cls) { o->isa_ = cls; }
    static void setAttached(Object* o, bool on) { o->attachedToWidget_ = on; }
    static bool attached(const Object* o) { return o->attachedToWidget_; }
};

// Reads one argument as the parameter type asks.
template <class A> A readArgument(const Value& v) {
    if constexpr (std::is_same_v<A, Value>) {
        return v;
    } else if constexpr (std::is_same_v<A, bool>) {
        return v.asBool();
    } else if constexpr (std::is_integral_v<A>) {
        return static_cast<A>(v.asInt());
    } else if constexpr (std::is_floating_point_v<A>) {
        return static_cast<A>(v.asDouble());
    } else if constexpr (std::is_same_v<A, std::string>) {
        return v.asString();
    } else if constexpr (std::is_same_v<A, Sel>) {
        return v.asSel();
    } else if constexpr (std::is_same_v<A, NSRect>) {
        return v.asRect();
    } else if constexpr (std::is_same_v<A, Bytes>) {
        return v.asBytes();
    } else if constexpr (std::is_pointer_v<A> &&
                         std::is_base_of_v<Object, std::remove_pointer_t<A>>) {
        Id id = v.asId();
        if (!id) return nullptr;
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<A>>, Object>) {
            return id;
        } else {
            auto* typed = dynamic_cast<A>(id);
            if (!typed)
                throw TypeMismatch("expected an object of another class, got an instance of " +
                                   NSStringFromClass(id));
            return typed;
        }
    } else {
        static_assert(sizeof(A) == 0, "no Value reading for this parameter type");
    }
}

template <class... A, std::size_t... I>
std::tuple<A...> readArguments(Id self, Sel cmd, const std::vector<Value>& args,
                               std::index_sequence<I...>) {
    auto one = [&](auto tag, std::size_t index) {
        using T = typename decltype(tag)::type;
        try {
            return readArgument<T>(args[index]);
        } catch (const TypeMismatch& e) {
            throw ArgumentError(methodDescription(self, cmd) + ": argument " +
                                std::to_string(index + 1) + ": " + e.what());
        }
    };
    (void)one; // unused by methods without arguments
    return std::tuple<A...>{one(std::type_identity<A>{}, I)...};
}

template <class R> Value answer(R&& r) {
    return Value(std::forward<R>(r));
}

template <class Self> Self* receiverAs(Id self, Sel cmd) {
    auto* typed = dynamic_cast<Self*>(self);
    if (!typed)
        throw Error(methodDescription(self, cmd) + ": receiver is not of the class the method was "
                                                   "written for");
    return typed;
}

// Function traits of lambdas and function pointers.
template <class F> struct Callable : Callable<decltype(&F::operator())> {};
template <class R, class C, class... A> struct Callable<R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A> struct Callable<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A> struct Callable<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};

void checkArity(const Class* cls, std::string_view selector, std::size_t parameters);

template <class Fn, class... A>
Value invoke(Fn& fn, Id self, Sel cmd, const std::vector<Value>& args) {
    auto values =
        readArguments<std::decay_t<A>...>(self, cmd, args, std::index_sequence_for<A...>{});
    using R = decltype(std::apply(fn, values));
    if constexpr (std::is_void_v<R>) {
        std::apply(fn, values);
        return {};
    } else {
        return answer(std::apply(fn, values));
    }
}

} // namespace detail

// Makes a C++ object of type T as an instance of the class (count 1), for objects that the native
// layer creates itself rather than through alloc.
template <class T, class... Args> T* createInstance(Class* cls, Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    detail::ObjectAccess::setClass(object, cls);
    return object;
}

// Registers the class named `name` for the C++ type T (a subclass of Object) and binds methods.
template <class T> class ClassBuilder {
  public:
    ClassBuilder(std::string_view name, std::string_view superclass)
        : cls_(registerClass(name, superclass, defaultFactory())) {}

    // A member function of T (or of a base of T): the receiver is the object.
    template <class R, class U, class... A>
    ClassBuilder& method(std::string_view selector, R (U::*fn)(A...)) {
        static_assert(std::is_base_of_v<U, T>);
        return bindMember<R, U, A...>(selector, fn);
    }
    template <class R, class U, class... A>
    ClassBuilder& method(std::string_view selector, R (U::*fn)(A...) const) {
        static_assert(std::is_base_of_v<U, T>);
        return bindMember<R, U, A...>(selector, fn);
    }
    // A callable taking the receiver (T&) first, then the message's arguments.
    template <class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>)
        ClassBuilder& method(std::string_view selector, F fn) {
        using Args = typename detail::Callable<std::decay_t<F>>::Args;
        bindCallable(selector, std::move(fn), std::type_identity<Args>{});
        return *this;
    }
    // A class method: a callable of the message's arguments alone.
    template <class F> ClassBuilder& classMethod(std::string_view selector, F fn) {
        using Args = typename detail::Callable<std::decay_t<F>>::Args;
        bindClassCallable(selector, std::move(fn), std::type_identity<Args>{});
        return *this;
    }

    Class* get() const { return cls_; }
    operator Class*() const { return cls_; }

  private:
    static Class::Factory defaultFactory() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return [] { return static_cast<Object*>(new T()); };
        else
            return {};
    }

    template <class R, class U, class... A, class Fn>
    ClassBuilder& bindMember(std::string_view selector, Fn fn) {
        detail::checkArity(cls_, selector, sizeof...(A));
        cls_->addMethod(NSSelectorFromString(selector),
                        [fn](Id self, Sel cmd, const std::vector<Value>& args) -> Value {
                            T* receiver = detail::receiverAs<T>(self, cmd);
                            auto call = [&](A... a) -> R { return (receiver->*fn)(a...); };
                            return detail::invoke<decltype(call), A...>(call, self, cmd, args);
                        });
        return *this;
    }

    template <class F, class Self, class... A>
    void bindCallable(std::string_view selector, F fn, std::type_identity<std::tuple<Self, A...>>) {
        using Receiver = std::remove_cvref_t<std::remove_pointer_t<Self>>;
        static_assert(std::is_base_of_v<Receiver, T> || std::is_base_of_v<T, Receiver>);
        detail::checkArity(cls_, selector, sizeof...(A));
        cls_->addMethod(NSSelectorFromString(selector),
                        [fn](Id self, Sel cmd, const std::vector<Value>& args) mutable -> Value {
                            Receiver* receiver = detail::receiverAs<Receiver>(self, cmd);
                            auto call = [&](A... a) {
                                if constexpr (std::is_pointer_v<Self>)
                                    return fn(receiver, a...);
                                else
                                    return fn(*receiver, a...);
                            };
                            return detail::invoke<decltype(call), A...>(call, self, cmd, args);
                        });
    }

    template <class F, class... A>
    void bindClassCallable(std::string_view selector, F fn, std::type_identity<std::tuple<A...>>) {
        detail::checkArity(cls_, selector, sizeof...(A));
        cls_->addClassMethod(
            NSSelectorFromString(selector),
            [fn](Id self, Sel cmd, const std::vector<Value>& args) mutable -> Value {
                auto call = [&](A... a) { return fn(a...); };
                return detail::invoke<decltype(call), A...>(call, self, cmd, args);
            });
    }

    Class* cls_;
};

} // namespace objc
