#include "platform/runtime/files/JSONItem.h"

#include "platform/runtime/kernel/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

namespace {

struct Value;
using Members = std::vector<std::pair<std::string, Value>>;
using Elements = std::vector<Value>;

// One JSON value. Integers written without fraction or exponent stay integers, so that 64-bit
// numbers read back exactly.
struct Value {
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Members, Elements> data;
    // A string whose text is not what the JSON said: an escaped half of a surrogate pair stands
    // alone in it and was read as U+FFFD.
    bool repaired = false;
};

const char* typeName(const Value& v) {
    switch (v.data.index()) {
    case 0:
        return "null";
    case 1:
        return "a Boolean";
    case 2:
        return "an integer";
    case 3:
        return "a number";
    case 4:
        return "a string";
    case 5:
        return "an object";
    default:
        return "an array";
    }
}

// Nesting deeper than this is refused instead of running the parser out of stack.
constexpr int kMaxDepth = 512;

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    Value parseDocument() {
        skipSpace();
        Value v = parseValue(0);
        skipSpace();
        if (pos_ != s_.size()) fail("unexpected text after the JSON value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw JSONException("JSON: " + what + " at offset " + std::to_string(pos_));
    }

    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    bool consume(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void expectWord(const char* word) {
        for (const char* p = word; *p; ++p)
            if (!consume(*p)) fail(std::string("expected \"") + word + "\"");
    }

    Value parseValue(int depth) {
        if (depth > kMaxDepth) fail("nesting too deep");
        if (pos_ >= s_.size()) fail("unexpected end of text");
        switch (s_[pos_]) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"': {
            repaired_ = false;
            std::string text = parseString();
            return Value{std::move(text), repaired_};
        }
        case 't':
            expectWord("true");
            return Value{true};
        case 'f':
            expectWord("false");
            return Value{false};
        case 'n':
            expectWord("null");
            return Value{nullptr};
        default:
            return parseNumber();
        }
    }

    Value parseObject(int depth) {
        ++pos_; // {
        Members members;
        skipSpace();
        if (consume('}')) return Value{std::move(members)};
        while (true) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a member name");
            std::string key = parseString();
            skipSpace();
            if (!consume(':')) fail("expected \":\"");
            skipSpace();
            Value v = parseValue(depth + 1);
            // A repeated name keeps its first place and takes the last value.
            bool replaced = false;
            for (auto& m : members)
                if (m.first == key) {
                    m.second = std::move(v);
                    replaced = true;
                    break;
                }
            if (!replaced) members.emplace_back(std::move(key), std::move(v));
            skipSpace();
            if (consume('}')) break;
            if (!consume(',')) fail("expected \",\" or \"}\"");
        }
        return Value{std::move(members)};
    }

    Value parseArray(int depth) {
        ++pos_; // [
        Elements elements;
        skipSpace();
        if (consume(']')) return Value{std::move(elements)};
        while (true) {
            skipSpace();
            elements.push_back(parseValue(depth + 1));
            skipSpace();
            if (consume(']')) break;
            if (!consume(',')) fail("expected \",\" or \"]\"");
        }
        return Value{std::move(elements)};
    }

    unsigned hex4() {
        if (pos_ + 4 > s_.size()) fail("incomplete \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string parseString() {
        ++pos_; // "
        std::string out;
        while (true) {
            if (pos_ >= s_.size()) fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += char(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (pos_ >= s_.size()) fail("unterminated string");
            const char e = s_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A high surrogate needs its low half; alone it becomes U+FFFD.
                    if (pos_ + 6 <= s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                        const std::size_t save = pos_;
                        pos_ += 2;
                        const unsigned low = hex4();
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            pos_ = save;
                            cp = 0xFFFD;
                            repaired_ = true;
                        }
                    } else {
                        cp = 0xFFFD;
                        repaired_ = true;
                    }
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                    repaired_ = true;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("bad escape in a string");
            }
        }
    }

    Value parseNumber() {
        const std::size_t start = pos_;
        consume('-');
        if (consume('0')) {
        } else if (pos_ < s_.size() && s_[pos_] >= '1' && s_[pos_] <= '9') {
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        } else {
            fail("unexpected character");
        }
        bool integral = true;
        if (consume('.')) {
            integral = false;
            if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
                fail("expected digits after \".\"");
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            integral = false;
            ++pos_;
            if (!consume('+')) consume('-');
            if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
                fail("expected digits in the exponent");
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        if (integral) {
            std::int64_t i = 0;
            auto [p, ec] = std::from_chars(first, last, i);
            if (ec == std::errc() && p == last) return Value{i};
            // Beyond 64 bits: kept as the nearest double.
        }
        double d = 0;
        auto [p, ec] = std::from_chars(first, last, d);
        if (p != last) fail("bad number");
        if (ec == std::errc::result_out_of_range)
            d = std::strtod(std::string(first, last).c_str(), nullptr);
        return Value{d};
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    bool repaired_ = false; // set by parseString for the string it read
};

// Writes a string as JSON: escapes what JSON requires, keeps other UTF-8 as it is, and turns bytes
// that are not UTF-8 into U+FFFD so that the text written is always valid JSON.
void writeString(std::string& out, const std::string& s) {
    out += '"';
    std::size_t at = 0;
    while (at < s.size()) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char digits[] = "0123456789abcdef";
                    out += "\\u00";
                    out += digits[c >> 4];
                    out += digits[c & 0xF];
                } else {
                    out += char(c);
                }
            }
            ++at;
            continue;
        }
        if (const std::size_t length = utf8CharacterLengthAt(s, at); length > 0) {
            out.append(s, at, length);
            at += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++at;
        }
    }
    out += '"';
}

void writeDouble(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null"; // JSON has no infinity or NaN
        return;
    }
    char buffer[64];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    std::string text(buffer, ec == std::errc() ? p : buffer);
    // Keeps a whole double recognisable as a floating-point number.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    out += text;
}

void write(std::string& out, const Value& v) {
    switch (v.data.index()) {
    case 0:
        out += "null";
        break;
    case 1:
        out += std::get<bool>(v.data) ? "true" : "false";
        break;
    case 2:
        out += std::to_string(std::get<std::int64_t>(v.data));
        break;
    case 3:
        writeDouble(out, std::get<double>(v.data));
        break;
    case 4:
        writeString(out, std::get<std::string>(v.data));
        break;
    case 5: {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : std::get<Members>(v.data)) {
            if (!first) out += ',';
            first = false;
            writeString(out, key);
            out += ':';
            write(out, value);
        }
        out += '}';
        break;
    }
    default: {
        out += '[';
        bool first = true;
        for (const auto& value : std::get<Elements>(v.data)) {
            if (!first) out += ',';
            first = false;
            write(out, value);
        }
        out += ']';
    }
    }
}

} // namespace

struct JSONItem::Impl {
    Value root{Members{}};

    Members* members() { return std::get_if<Members>(&root.data); }
    const Members* members() const { return std::get_if<Members>(&root.data); }

    const Value* find(const std::string& key) const {
        if (const Members* m = members())
            for (const auto& entry : *m)
                if (entry.first == key) return &entry.second;
        return nullptr;
    }

    const Value& member(const std::string& key) const {
        if (!members()) throw JSONException("JSON: an array has no member \"" + key + "\"");
        const Value* v = find(key);
        if (!v) throw JSONException("JSON: no member \"" + key + "\"");
        return *v;
    }

    [[noreturn]] static void wrongType(const std::string& key, const Value& v, const char* wanted) {
        throw JSONException("JSON: member \"" + key + "\" is " + typeName(v) + ", not " + wanted);
    }

    void set(const std::string& key, Value v) {
        Members* m = members();
        if (!m) throw JSONException("JSON: cannot set the member \"" + key + "\" of an array");
        for (auto& entry : *m)
            if (entry.first == key) {
                entry.second = std::move(v);
                return;
            }
        m->emplace_back(key, std::move(v));
    }
};

JSONItem::JSONItem() : impl_(std::make_unique<Impl>()) {}

JSONItem::JSONItem(const std::string& text) : impl_(std::make_unique<Impl>()) {
    // Nothing but white space is the empty object.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    Value v = Parser(text).parseDocument();
    if (!std::holds_alternative<Members>(v.data) && !std::holds_alternative<Elements>(v.data))
        throw JSONException("JSON: the text is neither an object nor an array");
    impl_->root = std::move(v);
}

JSONItem::~JSONItem() = default;

JSONItem::JSONItem(const JSONItem& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

JSONItem& JSONItem::operator=(const JSONItem& other) {
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}

bool JSONItem::isArray() const {
    return std::holds_alternative<Elements>(impl_->root.data);
}

bool JSONItem::hasKey(const std::string& key) const {
    return impl_->find(key) != nullptr;
}

std::size_t JSONItem::count() const {
    if (const Members* m = impl_->members()) return m->size();
    return std::get<Elements>(impl_->root.data).size();
}

void JSONItem::setValue(const std::string& key, bool value) {
    impl_->set(key, Value{value});
}

void JSONItem::setValue(const std::string& key, std::int64_t value) {
    impl_->set(key, Value{value});
}

void JSONItem::setValue(const std::string& key, double value) {
    impl_->set(key, Value{value});
}

void JSONItem::setValue(const std::string& key, const std::string& value) {
    impl_->set(key, Value{value});
}

bool JSONItem::boolValue(const std::string& key) const {
    const Value& v = impl_->member(key);
    if (const bool* b = std::get_if<bool>(&v.data)) return *b;
    Impl::wrongType(key, v, "a Boolean");
}

std::int64_t JSONItem::integerValue(const std::string& key) const {
    const Value& v = impl_->member(key);
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v.data)) return *i;
    // A whole number written with a fraction or exponent ("14.0", "1e3") is still that integer.
    if (const double* d = std::get_if<double>(&v.data)) {
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9223372036854775808.0 &&
            *d < 9223372036854775808.0)
            return std::int64_t(*d);
    }
    Impl::wrongType(key, v, "an integer");
}

double JSONItem::doubleValue(const std::string& key) const {
    const Value& v = impl_->member(key);
    if (const double* d = std::get_if<double>(&v.data)) return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v.data)) return double(*i);
    Impl::wrongType(key, v, "a number");
}

std::string JSONItem::stringValue(const std::string& key) const {
    const Value& v = impl_->member(key);
    if (const std::string* s = std::get_if<std::string>(&v.data)) return *s;
    Impl::wrongType(key, v, "a string");
}

bool JSONItem::stringWasRepaired(const std::string& key) const {
    const Value& v = impl_->member(key);
    if (!std::holds_alternative<std::string>(v.data)) Impl::wrongType(key, v, "a string");
    return v.repaired;
}

std::string JSONItem::toString() const {
    std::string out;
    write(out, impl_->root);
    return out;
}

} // namespace rt
