// The file-system operations under package saving and recovery, on byte paths (a folder's name
// need not be valid UTF-8). None of them follows a symbolic link it did not start from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace richtext::packagefiles {

// The layout of the hidden working folder a save builds its package in, beside the package:
// ".rtfd-save-XXXXXX/" (six letters or digits) holding the mark that this program made it in
// "made-by", the package's own name in "name", the package being written in "new", the complete
// and synced package in "ready" and, while two renames replace a package on a file system that
// cannot swap two names in one step, the old package in "old". Its name is short whatever the
// package's name, and the package's name never has to be part of it.
inline constexpr char kWorkPrefix[] = ".rtfd-save-";
inline constexpr std::size_t kWorkSuffixLength = 6;
inline constexpr char kMarkFile[] = "made-by";
inline constexpr char kNameFile[] = "name";
inline constexpr char kNewFolder[] = "new";
inline constexpr char kReadyFolder[] = "ready";
inline constexpr char kOldFolder[] = "old";

// Whether an entry's name has the working folder's form.
bool isWorkFolderName(const std::string& name);

// What the mark of the working folder of that name holds. It names the folder itself, so that a
// folder copied or renamed by someone else never passes for the working folder of a save.
std::string workMark(const std::string& workFolderName);

std::string join(const std::string& folder, const std::string& name);

// What is at a path, links not followed.
enum class Kind { Missing, Folder, Link, Other, Unknown };
Kind kindOf(const std::string& path);

// The name of a package's text as reading takes it: "TXT.rtf", else the first entry in byte order
// that is TXT.rtf in other letters. It is answered only when that entry, links followed, is a
// regular file directly inside the package's own folder (the folder too followed through links);
// nothing for any other folder.
std::optional<std::string> packageTextName(const std::string& folder);

// A folder that reading takes for a package: it has a text as above.
bool isPackage(const std::string& path);

// False when the user may not change it: no write permission for the user, or no write bit at all
// (a file marked read-only stays so even for an administrator).
bool writable(const std::string& path);

// Removes a folder and everything in it; links inside are removed, never followed.
bool removeTree(const std::string& path);

// Removes a working folder in an order that leaves, at any moment it is cut short, what recovery
// knows: the name first (nothing is put back from a folder on its way out), the mark last.
bool removeWorkFolder(const std::string& work);

// fsync of a file or folder.
bool syncPath(const std::string& path);

// A small regular file's bytes (at most limit); nothing for anything else.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit);

// A valid name of one entry of a folder: not empty, ".", "..", and without '/' or NUL.
bool safeEntryName(const std::string& name);

} // namespace richtext::packagefiles
