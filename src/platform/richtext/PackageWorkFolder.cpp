#include "platform/richtext/PackageWorkFolder.h"

#include "platform/richtext/PackageFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace richtext {

using namespace packagefiles;

namespace {

bool writeAll(const std::string& path, const char* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

constexpr std::size_t kFilesSyncedOneByOne = 32;

// The file system cannot swap or refuses the flag: the two-rename path is the only one left.
bool swapUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

} // namespace

PackageWorkFolder::PackageWorkFolder(const std::string& parent, const std::string& name)
    : parent_(parent), name_(name) {
    std::string pattern = join(parent, std::string(kWorkPrefix) + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        error_ = QStringLiteral("cannot create the package");
        return;
    }
    work_ = pattern;
    const int fd = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        if (fd >= 0) ::close(fd);
        error_ = QStringLiteral("cannot create the package");
        return;
    }
    // The mark first: recovery touches no folder without it. Then the name: a working folder
    // without it never holds anything complete.
    const std::string mark = workMark(work_.substr(work_.rfind('/') + 1));
    if (!writeAll(join(work_, kMarkFile), mark.data(), mark.size()) ||
        !writeAll(join(work_, kNameFile), name.data(), name.size()) ||
        ::mkdir(join(work_, kNewFolder).c_str(), 0755) != 0) {
        ::close(fd);
        error_ = QStringLiteral("cannot create the package");
        return;
    }
    lockFd_ = fd;
}

PackageWorkFolder::~PackageWorkFolder() {
    // An old package that could not take its name back stays for recovery to put back.
    if (!work_.empty() && !holdsTheOnlyOldPackage_) removeWorkFolder(work_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool PackageWorkFolder::fail(const char* why) {
    error_ = QString::fromLatin1(why);
    return false;
}

bool PackageWorkFolder::addFile(const QString& fileName, const QByteArray& bytes) {
    if (!ok()) return false;
    const std::string name = QFile::encodeName(fileName).toStdString();
    if (!writeAll(join(join(work_, kNewFolder), name), bytes.constData(),
                  static_cast<std::size_t>(bytes.size())))
        return fail("cannot write a file of the package");
    files_.push_back(name);
    return true;
}

bool PackageWorkFolder::commit(PackageSwap swap) {
    if (!ok()) return false;
    const std::string fresh = join(work_, kNewFolder);
    // The files once, then the folder: the package is on the disk before it takes the name.
    // Each fsync waits for the disk on its own; beyond a few files one sync of the file system
    // that holds the package costs less than one wait per file.
    if (files_.size() > kFilesSyncedOneByOne) {
        const int fd = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return fail("cannot write the package");
    } else {
        for (const std::string& file : files_)
            if (!syncPath(join(fresh, file))) return fail("cannot write a file of the package");
        // The mark and the name too: after a crash they are what recovery goes by.
        for (const char* own : {kMarkFile, kNameFile})
            if (!syncPath(join(work_, own))) return fail("cannot write the package");
        if (!syncPath(fresh)) return fail("cannot write the package");
    }
    const std::string ready = join(work_, kReadyFolder);
    if (::rename(fresh.c_str(), ready.c_str()) != 0 || !syncPath(work_))
        return fail("cannot write the package");
    if (!putInPlace(ready, join(parent_, name_), swap)) return false;
    syncPath(parent_);
    return true;
}

bool PackageWorkFolder::putInPlace(const std::string& ready, const std::string& target,
                                   PackageSwap swap) {
    const Kind existing = kindOf(target);
    if (existing == Kind::Missing) {
        if (::renameat2(AT_FDCWD, ready.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (!swapUnsupported(errno)) return fail("cannot put the package in place");
        // Without the flag a package that appeared meanwhile would be replaced unasked; one
        // test just before is what such a file system allows.
        if (kindOf(target) != Kind::Missing || ::rename(ready.c_str(), target.c_str()) != 0)
            return fail("cannot put the package in place");
        return true;
    }
    if (swap == PackageSwap::Exchange) {
        // One step: at every moment either the old or the new package has the name. The old one
        // is then at "ready" in the working folder and goes with it.
        if (::renameat2(AT_FDCWD, ready.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
            return true;
        if (!swapUnsupported(errno)) return fail("cannot replace the old package");
    }
    // Two renames. Between them only the working folder holds the packages; recovery brings the
    // new one (or else the old one) back under the name.
    const std::string old = join(work_, kOldFolder);
    if (::rename(target.c_str(), old.c_str()) != 0) return fail("cannot replace the old package");
    if (::rename(ready.c_str(), target.c_str()) != 0) {
        holdsTheOnlyOldPackage_ = ::rename(old.c_str(), target.c_str()) != 0;
        return fail("cannot put the package in place");
    }
    return true;
}

} // namespace richtext
