#pragma once
// Handlers bound to item names. A handler returns true when it handled the command; a handler of an
// item array receives the chosen member's index.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt {

class MenuItem;

class MenuHandlerTable {
public:
    using Plain = std::function<bool()>;
    using Indexed = std::function<bool(std::int64_t)>;

    void bind(const std::string& name, Plain handler);
    void bind(const std::string& name, Indexed handler);
    bool has(const std::string& name) const; // names compare ignoring letter case
    // Runs the handler bound to the item's name; false when none is bound or it declined.
    bool invoke(const MenuItem& item) const;
    std::vector<std::string> names() const; // in binding order

private:
    struct Entry {
        std::string name;
        Plain plain;
        Indexed indexed;
    };
    const Entry* entry(const std::string& name) const;
    std::vector<Entry> entries_;
};

} // namespace rt
