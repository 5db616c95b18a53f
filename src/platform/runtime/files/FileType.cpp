#include "platform/runtime/files/FileType.h"

#include "platform/runtime/kernel/Text.h"

#include <deque>
#include <mutex>

namespace rt {

namespace {

struct Registry {
    std::mutex mutex;
    std::deque<FileType> types; // a deque: registering more never moves a type already known
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string collapseSeparators(std::string filter) {
    std::size_t at;
    while ((at = filter.find(";;")) != std::string::npos)
        filter.erase(at, 1);
    return filter;
}

} // namespace

std::string FileType::toFilter() const {
    registerFileType(*this);
    return name;
}

std::vector<std::string> FileType::extensionList() const {
    std::vector<std::string> list;
    for (const std::string& part : split(extensions, ";")) {
        std::string ext = trimmed(part);
        if (ext.empty()) continue;
        if (ext.front() != '.') ext.insert(ext.begin(), '.');
        list.push_back(std::move(ext));
    }
    return list;
}

std::string combineFilters(const FileType& a, const FileType& b) {
    return collapseSeparators(a.toFilter() + ";" + b.toFilter());
}

std::string combineFilters(const std::string& filter, const FileType& b) {
    return collapseSeparators(filter + ";" + b.toFilter());
}

void registerFileType(const FileType& type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (FileType& known : r.types)
        if (equalsIgnoringCase(known.name, type.name)) {
            known = type;
            return;
        }
    r.types.push_back(type);
}

const FileType* registeredFileType(const std::string& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Entries are never removed and a re-registration writes in place: the pointer stays valid.
    for (const FileType& known : r.types)
        if (equalsIgnoringCase(known.name, name)) return &known;
    return nullptr;
}

std::vector<FileType> fileTypesOfFilter(const std::string& filter) {
    std::vector<FileType> types;
    for (const std::string& part : split(filter, ";")) {
        const std::string name = trimmed(part);
        if (name.empty()) continue;
        if (const FileType* type = registeredFileType(name)) types.push_back(*type);
    }
    return types;
}

} // namespace rt
