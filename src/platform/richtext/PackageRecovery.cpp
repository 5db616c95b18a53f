#include "platform/richtext/PackageRecovery.h"

#include "platform/richtext/PackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace richtext {

using namespace packagefiles;

namespace {

// Puts from (a complete package) under the name target when nothing has it; never replaces.
bool putBack(const std::string& from, const std::string& target) {
    if (kindOf(target) != Kind::Missing) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    return (errno == EINVAL || errno == ENOSYS) && kindOf(target) == Kind::Missing &&
           ::rename(from.c_str(), target.c_str()) == 0;
}

// What a folder with a working folder's name holds, by what a save writes there.
enum class Contents {
    Foreign,  // anything a save does not write, or no mark of its own: not ours to touch
    Begun,    // a save killed while it made the folder: nothing but part of the mark, or nothing
    Complete, // the mark, and nothing but what a save writes
};

Contents contentsOf(const std::string& work, const std::string& entry) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(work.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    } else {
        return Contents::Foreign;
    }
    bool marked = false;
    for (const std::string& name : names) {
        struct stat st {};
        if (::lstat(join(work, name).c_str(), &st) != 0) return Contents::Foreign;
        const bool file = name == kMarkFile || name == kNameFile;
        const bool package = name == kNewFolder || name == kReadyFolder || name == kOldFolder;
        if (!(file && S_ISREG(st.st_mode)) && !(package && S_ISDIR(st.st_mode)))
            return Contents::Foreign;
        marked = marked || name == kMarkFile;
    }
    const std::string expected = workMark(entry);
    if (names.empty()) return Contents::Begun;
    const std::optional<std::string> mark =
        marked ? readSmallFile(join(work, kMarkFile), expected.size()) : std::nullopt;
    if (!mark) return Contents::Foreign;
    if (*mark == expected) return Contents::Complete;
    const bool partOfTheMark = expected.compare(0, mark->size(), *mark) == 0;
    return names.size() == 1 && partOfTheMark ? Contents::Begun : Contents::Foreign;
}

// One working folder of a save. Answers whether a package was put back.
bool recoverWorkFolder(const std::string& folder, const std::string& entry) {
    const std::string work = join(folder, entry);
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A save under way holds the lock: its folder is not a leftover.
    const Contents contents =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? contentsOf(work, entry) : Contents::Foreign;
    if (contents != Contents::Complete) {
        if (contents == Contents::Begun) removeTree(work);
        ::close(fd);
        return false;
    }
    bool putBackOne = false;
    bool keep = false;
    const std::optional<std::string> name = readSmallFile(join(work, kNameFile), 4096);
    if (name && safeEntryName(*name)) {
        const std::string target = join(folder, *name);
        if (kindOf(target) == Kind::Missing) {
            // The newest complete package first; the old one when the new one never got ready.
            for (const char* candidate : {kReadyFolder, kOldFolder}) {
                const std::string from = join(work, candidate);
                if (kindOf(from) != Kind::Folder || !isPackage(from)) continue;
                putBackOne = putBack(from, target);
                // A package that cannot be put back stays where it is rather than be removed.
                keep = !putBackOne;
                break;
            }
        }
    }
    if (!keep) removeWorkFolder(work);
    ::close(fd);
    return putBackOne;
}

} // namespace

int recoverPackageSaves(const std::string& folder) {
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (isWorkFolderName(entry->d_name)) entries.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    int recovered = 0;
    for (const std::string& entry : entries)
        if (kindOf(join(folder, entry)) == Kind::Folder) // links and files are never ours
            recovered += recoverWorkFolder(folder, entry) ? 1 : 0;
    return recovered;
}

} // namespace richtext
