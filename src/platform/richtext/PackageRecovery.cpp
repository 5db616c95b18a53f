#include "platform/richtext/PackageRecovery.h"

#include "platform/richtext/PackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace richtext {

using namespace packagefiles;

namespace {

bool endsWithRtfd(const std::string& name) {
    static const std::string ending = ".rtfd";
    if (name.size() <= ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - ending.size() + i])) !=
            ending[i])
            return false;
    return true;
}

// Puts from (a complete package) under the name target when nothing has it; never replaces.
bool putBack(const std::string& from, const std::string& target) {
    if (kindOf(target) != Kind::Missing) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    return (errno == EINVAL || errno == ENOSYS) && kindOf(target) == Kind::Missing &&
           ::rename(from.c_str(), target.c_str()) == 0;
}

// One working folder of this version's saves. Answers whether a package was put back.
bool recoverWorkFolder(const std::string& folder, const std::string& work) {
    const int fd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A save under way holds the lock: its folder is not a leftover.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
    if (!keep) removeTree(work);
    ::close(fd);
    return putBackOne;
}

// ".NAME.rtfd.new-X" or ".NAME.rtfd.old-X" (X in [0-9a-z]) of earlier versions: the target's
// name and whether it is the old package; nothing for any other name.
std::optional<std::pair<std::string, bool>> earlierWorkName(const std::string& entry) {
    if (entry.size() < 2 || entry[0] != '.') return std::nullopt;
    const std::size_t dash = entry.rfind('-');
    if (dash == std::string::npos || dash + 1 == entry.size() || dash < 5) return std::nullopt;
    for (std::size_t i = dash + 1; i < entry.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(entry[i])) &&
            !std::islower(static_cast<unsigned char>(entry[i])))
            return std::nullopt;
    const std::string what = entry.substr(dash - 4, 4);
    if (what != ".new" && what != ".old") return std::nullopt;
    const std::string target = entry.substr(1, dash - 5);
    if (!endsWithRtfd(target) || !safeEntryName(target)) return std::nullopt;
    return std::make_pair(target, what == ".old");
}

} // namespace

int recoverPackageSaves(const std::string& folder) {
    std::vector<std::string> entries;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] == '.') entries.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    int recovered = 0;
    const std::string prefix = kWorkPrefix;
    for (const std::string& entry : entries) {
        const std::string path = join(folder, entry);
        if (kindOf(path) != Kind::Folder) continue; // links and files are never ours
        if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0) {
            recovered += recoverWorkFolder(folder, path) ? 1 : 0;
            continue;
        }
        const auto earlier = earlierWorkName(entry);
        if (!earlier) continue;
        const std::string target = join(folder, earlier->first);
        if (earlier->second && kindOf(target) == Kind::Missing) {
            if (isPackage(path) && putBack(path, target)) ++recovered;
        } else {
            removeTree(path);
        }
    }
    return recovered;
}

} // namespace richtext
