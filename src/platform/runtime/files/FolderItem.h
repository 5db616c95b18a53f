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

    // The path and the name are the file system's own bytes, which need not be UTF-8.
    const std::string& nativePath() const { return path_; }
    std::string name() const;
    // The name as text to show: each byte that is not part of valid UTF-8 appears as U+FFFD.
    std::string displayName() const;
    // Whether the whole path is valid UTF-8, so that tools that take paths as text reach it.
    bool pathIsText() const;
    FolderItem parent() const;
    FolderItem child(const std::string& name) const;

    bool exists() const;
    bool isFolder() const;
    std::int64_t length() const;
    std::vector<FolderItem> children() const; // sorted by name

    // Each answers an error text; the empty text means success.
    std::string createAsFolder() const; // with missing parents; an existing folder is success
    std::string remove() const;         // a file, or a folder with what it holds
    // Into a folder, keeping the name; an item of that name already there is never replaced.
    std::string moveTo(const FolderItem& destination) const;
    // The freedesktop.org trash: writes the info record, takes "name.2", "name.3", ... when the
    // name is taken.
    std::string moveToTrash() const;
    std::string renameTo(const std::string& newName) const; // in the same folder, replacing
    // For a folder of rich-text packages: puts back under its name each package that an
    // interrupted save left only in a hidden working folder here, and clears away what such saves
    // left behind; nothing else is touched. Answers how many packages were put back.
    int recoverInterruptedPackageSaves() const;
    // Opens the item with the desktop's handler for it; an executable file is started.
    std::string launch() const;

    friend bool operator==(const FolderItem&, const FolderItem&) = default;

private:
    std::string path_;
};

// The special folders. A test points them at folders of its own with overrideSpecialFolder.
// Trash answers the trash's "files" folder; its override names the trash itself (the folder that
// holds "files" and "info"), and without one the trash lies in the application-data folder, so a
// test that points ApplicationData elsewhere never touches the user's own trash. Moving an item
// into the Trash folder with moveTo is a moveToTrash. An empty path removes an override.
enum class SpecialFolderKind { ApplicationData, Desktop, Trash, Documents, Temporary };
FolderItem specialFolder(SpecialFolderKind kind);
void overrideSpecialFolder(SpecialFolderKind kind, const std::string& path);
void clearSpecialFolderOverrides();
// The folder that holds the application (where the bundle lies); also overridable for tests.
// clearSpecialFolderOverrides removes this override too.
void overrideApplicationFolder(const std::string& path);
// The overridden application folder, or the empty text when none is set.
std::string overriddenApplicationFolder();

} // namespace rt
