#include "platform/runtime/files/FolderItem.h"

#include "platform/richtext/PackageRecovery.h"
#include "platform/runtime/files/Encoding.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rt {

namespace {

// Collapses doubled slashes, drops "." components and trailing slashes; ".." is kept as written
// because resolving it lexically would be wrong across symbolic links.
std::string normalisedPath(const std::string& path) {
    if (path.empty()) return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    if (parts.empty()) return absolute ? std::string(1, '/') : std::string(1, '.');
    std::string out;
    for (const std::string& part : parts) {
        if (absolute || !out.empty()) out.push_back('/');
        out.append(part);
    }
    return out;
}

std::string errorText(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error);
}

std::string errorText(const std::string& what, const std::string& path, const std::error_code& ec) {
    return what + " \"" + path + "\": " + ec.message();
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether `inner` is `outer` itself or lies inside it, by path components.
bool isSameOrInside(const std::string& inner, const std::string& outer) {
    std::error_code ec;
    fs::path a = fs::weakly_canonical(fs::path(inner), ec);
    if (ec) a = fs::path(inner);
    fs::path b = fs::weakly_canonical(fs::path(outer), ec);
    if (ec) b = fs::path(outer);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue; // a trailing separator
        if (ai == a.end() || *ai != *bi) return false;
    }
    return true;
}

// rename(2) that never replaces an existing target. Falls back to a test before the rename on file
// systems that cannot do it atomically.
int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (pathExists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves across file systems: copies the whole item (links stay links), then removes the source.
// A copy that fails half-way is removed again so that nothing is left twice or half.
std::string copyThenRemove(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(fs::path(from), fs::path(to),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(fs::path(to), ignored);
        return errorText("Cannot move", from, ec);
    }
    fs::remove_all(fs::path(from), ec);
    if (ec) return errorText("Moved, but cannot remove the original", from, ec);
    return {};
}

std::string moveItem(const std::string& from, const std::string& to) {
    const int error = renameNoReplace(from, to);
    if (error == 0) return {};
    if (error == EXDEV) {
        if (pathExists(to)) return errorText("Cannot move to", to, EEXIST);
        return copyThenRemove(from, to);
    }
    return errorText("Cannot move", from, error);
}

struct Overrides {
    std::mutex mutex;
    std::map<SpecialFolderKind, std::string> folders;
    std::string applicationFolder;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

std::string overrideFor(SpecialFolderKind kind) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    auto it = o.folders.find(kind);
    return it == o.folders.end() ? std::string() : it->second;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    return QDir::homePath().toStdString();
}

// An XDG base folder variable counts only when it holds an absolute path.
std::string xdgFolder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    return fallback;
}

// A folder of the user's desktop as xdg-user-dir names it ("DESKTOP", "DOCUMENTS").
std::string userFolder(const char* key, const std::string& fallback) {
    QProcess process;
    process.start(QStringLiteral("xdg-user-dir"), {QString::fromLatin1(key)});
    if (process.waitForStarted(2000)) {
        process.closeWriteChannel();
        if (process.waitForFinished(2000) && process.exitStatus() == QProcess::NormalExit &&
            process.exitCode() == 0) {
            const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
            if (out.startsWith(QLatin1Char('/'))) return out.toStdString();
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    return fallback;
}

// The root of the trash: the one holding files/ and info/.
std::string trashRoot() {
    std::string root = overrideFor(SpecialFolderKind::Trash);
    if (root.empty())
        root = specialFolder(SpecialFolderKind::ApplicationData).nativePath() + "/Trash";
    return root;
}

// Path= of a .trashinfo: the absolute path with every byte outside the unreserved set and "/"
// percent-encoded, as the trash's readers decode it.
std::string trashInfoPath(const std::string& absolutePath) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = absolutePath.find('/', start);
        out += encodeURLComponent(absolutePath.substr(start, end - start));
        if (end == std::string::npos) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

// Claims a free name in the trash by creating its info file exclusively: two trashings at once can
// never pick the same name.
bool claimTrashName(const std::string& infoFolder, const std::string& filesFolder,
                    const std::string& name, const std::string& content) {
    if (pathExists(filesFolder + "/" + name)) return false;
    const std::string infoFile = infoFolder + "/" + name + ".trashinfo";
    const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        written += std::size_t(n);
    }
    const bool ok = written == content.size() && ::close(fd) == 0;
    if (!ok) ::unlink(infoFile.c_str());
    return ok;
}

// The length of the valid UTF-8 sequence at the start of the bytes, 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

} // namespace

FolderItem::FolderItem(std::string nativePath) : path_(normalisedPath(nativePath)) {}

std::string FolderItem::name() const {
    if (path_.empty() || path_ == "/") return {};
    const std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string FolderItem::displayName() const {
    const std::string bytes = name();
    std::string text;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t n = utf8SequenceLength(rest);
        if (n == 0) {
            text += "\xEF\xBF\xBD"; // U+FFFD
            rest.remove_prefix(1);
        } else {
            text.append(rest.substr(0, n));
            rest.remove_prefix(n);
        }
    }
    return text;
}

bool FolderItem::pathIsText() const {
    std::string_view rest(path_);
    while (!rest.empty()) {
        const std::size_t n = utf8SequenceLength(rest);
        if (n == 0) return false;
        rest.remove_prefix(n);
    }
    return true;
}

FolderItem FolderItem::parent() const {
    if (path_.empty() || path_ == "/" || path_ == ".") return {};
    const std::size_t slash = path_.rfind('/');
    if (slash == std::string::npos) return FolderItem(".");
    if (slash == 0) return FolderItem("/");
    return FolderItem(path_.substr(0, slash));
}

FolderItem FolderItem::child(const std::string& childName) const {
    if (path_.empty()) return {};
    FolderItem item;
    item.path_ = path_ == "/" ? "/" + childName : path_ + "/" + childName;
    item.path_ = normalisedPath(item.path_);
    return item;
}

bool FolderItem::exists() const {
    if (path_.empty()) return false;
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0;
}

bool FolderItem::isFolder() const {
    if (path_.empty()) return false;
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FolderItem::length() const {
    if (path_.empty()) return 0;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return std::int64_t(st.st_size);
}

std::vector<FolderItem> FolderItem::children() const {
    std::vector<FolderItem> items;
    if (!isFolder()) return items;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(path_), ec), end; !ec && it != end; it.increment(ec))
        items.push_back(child(it->path().filename().string()));
    std::sort(items.begin(), items.end(),
              [](const FolderItem& a, const FolderItem& b) { return a.name() < b.name(); });
    return items;
}

std::string FolderItem::createAsFolder() const {
    if (path_.empty()) return "No item to create";
    if (isFolder()) return {};
    if (pathExists(path_)) return errorText("Cannot create the folder", path_, EEXIST);
    std::error_code ec;
    fs::create_directories(fs::path(path_), ec);
    if (ec) return errorText("Cannot create the folder", path_, ec);
    return {};
}

std::string FolderItem::remove() const {
    if (path_.empty()) return "No item to remove";
    if (!pathExists(path_)) return errorText("Cannot remove", path_, ENOENT);
    std::error_code ec;
    // remove_all takes a link away without following it.
    fs::remove_all(fs::path(path_), ec);
    if (ec) return errorText("Cannot remove", path_, ec);
    return {};
}

std::string FolderItem::moveTo(const FolderItem& destination) const {
    if (path_.empty() || destination.isNull()) return "No item to move";
    if (!pathExists(path_)) return errorText("Cannot move", path_, ENOENT);
    if (!destination.isFolder()) return errorText("Cannot move to", destination.path_, ENOTDIR);
    // Moving into the trash's files folder is a trashing: it must leave its info record.
    if (destination == specialFolder(SpecialFolderKind::Trash)) return moveToTrash();
    if (isSameOrInside(destination.path_, path_))
        return errorText("Cannot move a folder into itself", path_, EINVAL);
    const FolderItem target = destination.child(name());
    if (target == *this) return {};
    return moveItem(path_, target.path_);
}

std::string FolderItem::moveToTrash() const {
    if (path_.empty()) return "No item to move to the Trash";
    if (!pathExists(path_)) return errorText("Cannot move to the Trash", path_, ENOENT);
    const std::string root = trashRoot();
    const std::string files = root + "/files";
    const std::string info = root + "/info";
    if (isSameOrInside(root, path_))
        return errorText("Cannot move the Trash into itself", path_, EINVAL);
    std::error_code ec;
    for (const std::string& folder : {files, info}) {
        fs::create_directories(fs::path(folder), ec);
        if (ec) return errorText("Cannot prepare the Trash", folder, ec);
        ::chmod(folder.c_str(), 0700);
    }
    ::chmod(root.c_str(), 0700);

    std::string absolute = path_;
    if (absolute.front() != '/')
        absolute = normalisedPath(QDir::currentPath().toStdString() + "/" + path_);
    const std::string content =
        "[Trash Info]\nPath=" + trashInfoPath(absolute) + "\nDeletionDate=" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() +
        "\n";

    const std::string base = name();
    std::string chosen;
    for (int n = 1; n < 100000 && chosen.empty(); ++n) {
        const std::string candidate = n == 1 ? base : base + "." + std::to_string(n);
        if (claimTrashName(info, files, candidate, content)) chosen = candidate;
    }
    if (chosen.empty()) return errorText("Cannot find a free name in the Trash for", path_, EEXIST);

    const std::string result = moveItem(path_, files + "/" + chosen);
    if (!result.empty()) ::unlink((info + "/" + chosen + ".trashinfo").c_str());
    return result;
}

std::string FolderItem::renameTo(const std::string& newName) const {
    if (path_.empty()) return "No item to rename";
    // A name, not a path: the item stays in its folder.
    if (newName.empty() || newName == "." || newName == ".." ||
        newName.find('/') != std::string::npos)
        return "Not a file name: \"" + newName + "\"";
    if (!pathExists(path_)) return errorText("Cannot rename", path_, ENOENT);
    const FolderItem target = parent().child(newName);
    if (target == *this) return {};
    if (::rename(path_.c_str(), target.path_.c_str()) != 0)
        return errorText("Cannot rename", path_, errno);
    return {};
}

int FolderItem::recoverInterruptedPackageSaves() const {
    return richtext::recoverPackageSaves(path_);
}

std::string FolderItem::launch() const {
    if (path_.empty()) return "No item to open";
    if (!exists()) return errorText("Cannot open", path_, ENOENT);
    // A program is started; anything else goes to the desktop's handler for its type.
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(path_.c_str(), X_OK) == 0) {
        const QString program = QString::fromStdString(path_);
        if (!QProcess::startDetached(program, {}, QFileInfo(program).absolutePath()))
            return "Cannot start \"" + path_ + "\"";
        return {};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path_))))
        return "Cannot open \"" + path_ + "\"";
    return {};
}

FolderItem specialFolder(SpecialFolderKind kind) {
    const std::string overridden = overrideFor(kind);
    switch (kind) {
    case SpecialFolderKind::ApplicationData:
        if (!overridden.empty()) return FolderItem(overridden);
        return FolderItem(xdgFolder("XDG_DATA_HOME", homeFolder() + "/.local/share"));
    case SpecialFolderKind::Desktop:
        if (!overridden.empty()) return FolderItem(overridden);
        return FolderItem(userFolder("DESKTOP", homeFolder() + "/Desktop"));
    case SpecialFolderKind::Trash:
        return FolderItem(trashRoot() + "/files");
    case SpecialFolderKind::Documents:
        if (!overridden.empty()) return FolderItem(overridden);
        return FolderItem(userFolder("DOCUMENTS", homeFolder() + "/Documents"));
    case SpecialFolderKind::Temporary:
        if (!overridden.empty()) return FolderItem(overridden);
        return FolderItem(QDir::tempPath().toStdString());
    }
    return {};
}

void overrideSpecialFolder(SpecialFolderKind kind, const std::string& path) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    if (path.empty())
        o.folders.erase(kind);
    else
        o.folders[kind] = normalisedPath(path);
}

void clearSpecialFolderOverrides() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.folders.clear();
    o.applicationFolder.clear();
}

void overrideApplicationFolder(const std::string& path) {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    o.applicationFolder = normalisedPath(path);
}

std::string overriddenApplicationFolder() {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    return o.applicationFolder;
}

} // namespace rt
