#pragma once
// File-type descriptions and the registry that resolves the type names used in dialog filters
// ("application/rtf;text/plain").

#include <memory>
#include <string>
#include <vector>

namespace rt {

struct FileType {
    std::string name;
    std::string extensions; // ".rtf", or several joined by ";"
    std::string macType;
    std::string macCreator;
    std::string mimeType;
    bool imported = false;
    std::string conformsTo;
    std::string uti;

    // Registers the type under its name and answers its filter text (the name).
    std::string toFilter() const;
    // The extensions one by one, each with its leading "." (added where it was left out).
    std::vector<std::string> extensionList() const;
};

// Joins two filters with ";" (a doubled ";" collapsed) and registers both types.
std::string combineFilters(const FileType& a, const FileType& b);
std::string combineFilters(const std::string& filter, const FileType& b);

// A type registered again under a name already known (ignoring letter case) takes its place.
void registerFileType(const FileType& type);
const FileType* registeredFileType(const std::string& name); // ignoring letter case
// The registered types a filter names, in its order; unknown names are skipped.
std::vector<FileType> fileTypesOfFilter(const std::string& filter);

} // namespace rt
