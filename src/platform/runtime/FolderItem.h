#pragma once
// A file or folder named by path. Forming an item never touches the disk; the queries do.

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class FolderItem {
public:
    FolderItem() = default; // no item
    explicit FolderItem(std::string nativePath);

    bool isNull() const { return path_.empty(); }
    explicit operator bool() const { return !isNull(); }

    const std::string& nativePath() const { return path_; }
    std::string name() const;
    FolderItem parent() const;
    FolderItem child(const std::string& name) const;

    bool exists() const;
    bool isFolder() const;
    std::int64_t length() const;
    std::vector<FolderItem> children() const; // sorted by name

    // Each answers an error text; the empty text means success.
    std::string createAsFolder() const;
    std::string remove() const;                         // a file, or a folder with what it holds
    std::string moveTo(const FolderItem& destination) const; // into a folder, keeping the name
    std::string moveToTrash() const;                    // the freedesktop.org trash
    // Opens the item with the desktop's handler for it.
    std::string launch() const;

    friend bool operator==(const FolderItem&, const FolderItem&) = default;

private:
    std::string path_;
};

// The special folders. A test points them at folders of its own with overrideSpecialFolder.
enum class SpecialFolderKind { ApplicationData, Desktop, Trash, Documents, Temporary };
FolderItem specialFolder(SpecialFolderKind kind);
void overrideSpecialFolder(SpecialFolderKind kind, const std::string& path);
void clearSpecialFolderOverrides();
// The folder that holds the application (where the bundle lies); also overridable for tests.
void overrideApplicationFolder(const std::string& path);

} // namespace rt
