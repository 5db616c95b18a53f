// Values of messages and the readings the methods take of them.

#include "platform/objc/Runtime.h"

namespace objc {

Value::Value(const char* s) {
    if (s) v_ = std::string(s);
}

Value::Value(Object* o) {
    if (o) v_ = o;
}

Value::Value(Sel s) {
    if (s) v_ = s;
}

bool Value::isNil() const {
    return kind() == Kind::Nil;
}

std::string describeKind(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::Nil:
        return "nil";
    case Value::Kind::Bool:
        return "a BOOL";
    case Value::Kind::Int:
        return "an integer";
    case Value::Kind::Double:
        return "a floating-point number";
    case Value::Kind::String:
        return "a text";
    case Value::Kind::Object:
        return "an object";
    case Value::Kind::Selector:
        return "a selector";
    case Value::Kind::Rect:
        return "a rectangle";
    case Value::Kind::Bytes:
        return "bytes";
    }
    return "an unknown value";
}

std::string Value::describe() const {
    if (kind() == Kind::Object) return "an instance of " + NSStringFromClass(std::get<Object*>(v_));
    return describeKind(kind());
}

namespace {

[[noreturn]] void mismatch(const Value& v, Value::Kind wanted) {
    throw TypeMismatch("expected " + describeKind(wanted) + ", got " + v.describe());
}

} // namespace

Id Value::asId() const {
    if (auto* o = std::get_if<Object*>(&v_)) return *o;
    if (isNil()) return nullptr;
    mismatch(*this, Kind::Object);
}

bool Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i != 0;
    if (isNil()) return false;
    mismatch(*this, Kind::Bool);
}

std::int64_t Value::asInt() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    if (isNil()) return 0;
    mismatch(*this, Kind::Int);
}

double Value::asDouble() const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (isNil()) return 0.0;
    mismatch(*this, Kind::Double);
}

std::string Value::asString() const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    if (isNil()) return {};
    mismatch(*this, Kind::String);
}

Sel Value::asSel() const {
    if (auto* s = std::get_if<Sel>(&v_)) return *s;
    if (isNil()) return Sel();
    mismatch(*this, Kind::Selector);
}

NSRect Value::asRect() const {
    if (auto* r = std::get_if<NSRect>(&v_)) return *r;
    if (isNil()) return NSRect();
    mismatch(*this, Kind::Rect);
}

Bytes Value::asBytes() const {
    if (auto* b = std::get_if<Bytes>(&v_)) return *b;
    if (isNil()) return Bytes();
    mismatch(*this, Kind::Bytes);
}

bool operator==(const Value& a, const Value& b) {
    return a.v_ == b.v_;
}

} // namespace objc
