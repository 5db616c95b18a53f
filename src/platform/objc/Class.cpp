// The class registry, message dispatch and the root class NSObject.

#include "platform/objc/Class.h"

#include <unordered_map>

namespace objc {

namespace detail {
// The native layer's classes (NSApplication, NSMenu, ...), registered on first use of the registry.
void registerBuiltinClasses();
} // namespace detail

namespace {

struct Registry {
    std::unordered_map<std::string, std::unique_ptr<Class>> classes;
    Class* root = nullptr;
    enum class State { Empty, Filling, Ready } state = State::Empty;
};

void registerRootClass(Registry& r);

Registry& registry() {
    static Registry r;
    if (r.state == Registry::State::Empty) {
        r.state = Registry::State::Filling;
        registerRootClass(r);
        detail::registerBuiltinClasses();
        r.state = Registry::State::Ready;
    }
    return r;
}

Class* insertClass(Registry& r, std::string_view name, Class* super, Class::Factory factory) {
    auto cls = std::make_unique<Class>(std::string(name), super, std::move(factory));
    Class* raw = cls.get();
    r.classes.emplace(std::string(name), std::move(cls));
    return raw;
}

std::string plural(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

} // namespace

// ---------------------------------------------------------------------------------------------

Class::Class(std::string name, Class* superclass, Factory factory)
    : Object(true), name_(std::move(name)), superclass_(superclass), factory_(std::move(factory)) {}

bool Class::isSubclassOf(const Class* other) const {
    for (const Class* c = this; c; c = c->superclass_)
        if (c == other) return true;
    return false;
}

void Class::addMethod(Sel selector, Imp imp) {
    methods_[selector] = std::make_shared<const Imp>(std::move(imp));
}

void Class::addClassMethod(Sel selector, Imp imp) {
    classMethods_[selector] = std::make_shared<const Imp>(std::move(imp));
}

std::shared_ptr<const Imp> Class::instanceMethod(Sel selector) const {
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->methods_.find(selector);
        if (it != c->methods_.end()) return it->second;
    }
    return nullptr;
}

std::shared_ptr<const Imp> Class::classMethod(Sel selector) const {
    const Class* root = this;
    for (const Class* c = this; c; c = c->superclass_) {
        auto it = c->classMethods_.find(selector);
        if (it != c->classMethods_.end()) return it->second;
        root = c;
    }
    return root->instanceMethod(selector);
}

Id Class::allocInstance() {
    for (const Class* c = this; c; c = c->superclass_) {
        if (!c->factory_) continue;
        Object* object = c->factory_();
        detail::ObjectAccess::setClass(object, this);
        return object;
    }
    throw Error("+[" + name_ + " alloc]: the class makes no instances");
}

// ---------------------------------------------------------------------------------------------

Class* registerClass(std::string_view name, std::string_view superclass, Class::Factory factory) {
    Registry& r = registry();
    if (auto it = r.classes.find(std::string(name)); it != r.classes.end()) return it->second.get();
    Class* super = nullptr;
    if (!superclass.empty()) {
        auto it = r.classes.find(std::string(superclass));
        if (it == r.classes.end())
            throw Error("registering class " + std::string(name) + ": no superclass named " +
                        std::string(superclass));
        super = it->second.get();
    }
    return insertClass(r, name, super, std::move(factory));
}

Class* lookUpClass(std::string_view name) {
    Registry& r = registry();
    auto it = r.classes.find(std::string(name));
    return it == r.classes.end() ? nullptr : it->second.get();
}

Id NSClassFromString(std::string_view name) {
    return lookUpClass(name);
}

std::string NSStringFromClass(Id cls) {
    if (!cls) return {};
    Class* c = cls->objcClass();
    return c ? c->name() : std::string("(no class)");
}

std::string methodDescription(Id receiver, Sel selector) {
    std::string sel = selector ? selector.name() : std::string("(null)");
    if (!receiver) return "[nil " + sel + "]";
    return std::string(receiver->isClassObject() ? "+[" : "-[") + NSStringFromClass(receiver) +
           " " + sel + "]";
}

void detail::checkArity(const Class* cls, std::string_view selector, std::size_t parameters) {
    std::size_t wanted = NSSelectorFromString(selector).argumentCount();
    if (wanted != parameters)
        throw Error("binding " + cls->name() + " " + std::string(selector) +
                    ": the selector takes " + plural(wanted, "argument") + ", the method " +
                    std::to_string(parameters));
}

namespace {

std::shared_ptr<const Imp> lookUp(Id receiver, Sel selector) {
    Class* cls = receiver->objcClass();
    if (!cls) return nullptr;
    return receiver->isClassObject() ? cls->classMethod(selector) : cls->instanceMethod(selector);
}

} // namespace

Value sendMessage(Id receiver, Sel selector, std::vector<Value> args) {
    if (!receiver) return {}; // a message to nil does nothing and answers nil
    if (!receiver->objcClass())
        throw Error(methodDescription(receiver, selector) + ": the receiver has no class");
    std::shared_ptr<const Imp> imp = selector ? lookUp(receiver, selector) : nullptr;
    if (!imp)
        throw UnknownSelector(methodDescription(receiver, selector) + ": unrecognized selector");
    if (args.size() != selector.argumentCount())
        throw ArgumentError(methodDescription(receiver, selector) + ": takes " +
                            plural(selector.argumentCount(), "argument") + ", " +
                            std::to_string(args.size()) + " given");
    return (*imp)(receiver, selector, args);
}

bool respondsToSelector(Id receiver, Sel selector) {
    return receiver && selector && lookUp(receiver, selector) != nullptr;
}

bool isKindOfClass(Id object, Id cls) {
    if (!object || !cls || !cls->isClassObject()) return false;
    Class* target = static_cast<Class*>(cls);
    if (object->isClassObject()) // a class is an instance of its metaclass, below the root class
        return target->superclass() == nullptr;
    Class* own = object->objcClass();
    return own && own->isSubclassOf(target);
}

// ---------------------------------------------------------------------------------------------

namespace {

void registerRootClass(Registry& r) {
    Class* root = insertClass(r, "NSObject", nullptr, [] { return new Object(); });
    r.root = root;
    auto add = [root](const char* sel, Imp imp) {
        root->addMethod(NSSelectorFromString(sel), imp);
    };
    auto addClass = [root](const char* sel, Imp imp) {
        root->addClassMethod(NSSelectorFromString(sel), imp);
    };

    addClass("alloc", [](Id self, Sel, const std::vector<Value>&) -> Value {
        return static_cast<Class*>(self)->allocInstance();
    });
    addClass("new", [](Id self, Sel, const std::vector<Value>&) -> Value {
        Id object = send(self, "alloc").asId();
        return send(object, "init");
    });
    addClass("class", [](Id self, Sel, const std::vector<Value>&) -> Value { return self; });
    addClass("superclass", [](Id self, Sel, const std::vector<Value>&) -> Value {
        return static_cast<Class*>(self)->superclass();
    });

    add("init", [](Id self, Sel, const std::vector<Value>&) -> Value { return self; });
    add("retain", [](Id self, Sel, const std::vector<Value>&) -> Value { return self->retain(); });
    add("release", [](Id self, Sel, const std::vector<Value>&) -> Value {
        self->release();
        return {};
    });
    add("autorelease",
        [](Id self, Sel, const std::vector<Value>&) -> Value { return self->autorelease(); });
    add("retainCount", [](Id self, Sel, const std::vector<Value>&) -> Value {
        return static_cast<std::int64_t>(self->retainCount());
    });
    add("class",
        [](Id self, Sel, const std::vector<Value>&) -> Value { return self->objcClass(); });
    add("respondsToSelector:", [](Id self, Sel cmd, const std::vector<Value>& args) -> Value {
        Sel asked = std::get<0>(
            detail::readArguments<Sel>(self, cmd, args, std::index_sequence_for<Sel>{}));
        return respondsToSelector(self, asked);
    });
    add("isKindOfClass:", [](Id self, Sel cmd, const std::vector<Value>& args) -> Value {
        Id cls =
            std::get<0>(detail::readArguments<Id>(self, cmd, args, std::index_sequence_for<Id>{}));
        return isKindOfClass(self, cls);
    });
    add("isEqual:", [](Id self, Sel, const std::vector<Value>& args) -> Value {
        return args[0].kind() == Value::Kind::Object && args[0].asId() == self;
    });
}

} // namespace

} // namespace objc
