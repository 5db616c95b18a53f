#include "platform/richtext/PackageFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace richtext::packagefiles {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool removeInside(int folderFd) {
    // fdopendir takes the descriptor over; a duplicate keeps folderFd for unlinkat.
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            Fd child(
                ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.fd < 0 || !removeInside(child.fd) ||
                ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (::unlinkat(folderFd, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

Kind kindOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Kind::Missing : Kind::Unknown;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    return Kind::Other;
}

bool isWorkFolderName(const std::string& name) {
    const std::size_t prefix = sizeof(kWorkPrefix) - 1;
    if (name.size() != prefix + kWorkSuffixLength || name.compare(0, prefix, kWorkPrefix) != 0)
        return false;
    // mkdtemp's letters and digits, nothing else.
    for (std::size_t i = prefix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

std::string workMark(const std::string& workFolderName) {
    return "Velmarin package save " + workFolderName + "\n";
}

std::optional<std::string> packageTextName(const std::string& folder) {
    std::optional<std::string> name;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, "TXT.rtf") != 0) continue;
            const std::string found = entry->d_name;
            if (found == "TXT.rtf") {
                name = found;
                break;
            }
            if (!name || found < *name) name = found;
        }
        ::closedir(dir);
    }
    if (!name) return std::nullopt;
    // Both resolved, links and all: the text must be a file of this very folder.
    const std::unique_ptr<char, decltype(&std::free)> realFolder(
        ::realpath(folder.c_str(), nullptr), &std::free);
    const std::unique_ptr<char, decltype(&std::free)> realText(
        ::realpath(join(folder, *name).c_str(), nullptr), &std::free);
    if (!realFolder || !realText) return std::nullopt;
    const std::string text = realText.get();
    const std::size_t slash = text.rfind('/');
    const std::string textFolder = slash == 0 ? "/" : text.substr(0, slash);
    struct stat st {};
    if (textFolder != realFolder.get() || ::stat(text.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return name;
}

bool isPackage(const std::string& path) {
    return packageTextName(path).has_value();
}

bool writable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0;
}

bool removeTree(const std::string& path) {
    Fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) return false;
    const bool emptied = removeInside(folder.fd);
    return emptied && ::rmdir(path.c_str()) == 0;
}

bool removeWorkFolder(const std::string& work) {
    const auto gone = [](const std::string& path, bool removed) {
        return removed || kindOf(path) == Kind::Missing;
    };
    const std::string name = join(work, kNameFile);
    bool ok = gone(name, ::unlink(name.c_str()) == 0);
    for (const char* package : {kNewFolder, kReadyFolder, kOldFolder}) {
        const std::string path = join(work, package);
        ok = gone(path, removeTree(path)) && ok;
    }
    const std::string mark = join(work, kMarkFile);
    ok = gone(mark, ::unlink(mark.c_str()) == 0) && ok;
    return ok && ::rmdir(work.c_str()) == 0;
}

bool syncPath(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.fd >= 0 && ::fsync(fd.fd) == 0;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > limit) return std::nullopt;
    std::string bytes(limit + 1, '\0');
    std::size_t used = 0;
    while (used < bytes.size()) {
        const ssize_t n = ::read(fd.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > limit) return std::nullopt;
    bytes.resize(used);
    return bytes;
}

bool safeEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace richtext::packagefiles
