#pragma once
// A JSON object or array. Members keep the order in which they were added; ToString is compact.
// Reading a member that is missing or of another type throws JSONException, as the program expects
// a failed conversion to end the step that asked for it.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace rt {

class JSONException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JSONItem {
public:
    JSONItem();                                 // an empty object
    // Parses; throws JSONException on bad JSON or a text that is neither an object nor an array.
    // A text of nothing but white space is the empty object.
    explicit JSONItem(const std::string& text);
    ~JSONItem();
    JSONItem(const JSONItem&);
    JSONItem& operator=(const JSONItem&);

    bool isArray() const;
    bool hasKey(const std::string& key) const;
    std::size_t count() const;

    void setValue(const std::string& key, bool value);
    void setValue(const std::string& key, std::int64_t value);
    void setValue(const std::string& key, double value);
    void setValue(const std::string& key, const std::string& value);
    void setValue(const std::string& key, const char* value) { setValue(key, std::string(value)); }

    bool boolValue(const std::string& key) const;
    std::int64_t integerValue(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    std::string stringValue(const std::string& key) const;
    // True when the string member's text differs from what the JSON said: it escaped one half of a
    // surrogate pair alone ("\ud800"), which stringValue gives as U+FFFD.
    bool stringWasRepaired(const std::string& key) const;

    // Compact, members in insertion order; a repeated name keeps its first place. A double that is
    // not finite is written as null, as JSON has no such number.
    std::string toString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
