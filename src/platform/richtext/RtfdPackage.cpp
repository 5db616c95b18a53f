#include "platform/richtext/RtfdPackage.h"

#include "platform/richtext/PackageFiles.h"
#include "platform/richtext/PackageRecovery.h"
#include "platform/richtext/PackageWorkFolder.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QSet>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace richtext {

namespace {

// Bounds on what one package may make the editor load.
constexpr qint64 kMaxTextBytes = 1LL << 30;
constexpr qint64 kMaxAttachmentBytes = 256LL << 20;

const QString kTextName = QStringLiteral("TXT.rtf");

bool safeName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    return true;
}

// Whether the system gives memory 2 MB pages where asked to (it may give them always, on request,
// or never).
bool hugePagesOnRequest() {
    static const bool granted = [] {
        char mode[128] = {};
        const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const ssize_t n = ::read(fd, mode, sizeof mode - 1);
        ::close(fd);
        return n > 0 && !std::strstr(mode, "[never]");
    }();
    return granted;
}

// Memory for the text of a large file, read once and dropped after its document is built: on
// 2 MB pages where the system grants them, so that filling 10 MB of fresh memory costs a few
// page faults instead of thousands, each of them dear on a virtual machine. Smaller texts, and
// every text where there are no such pages, take the allocator's memory, which it reuses.
class TextBuffer {
  public:
    TextBuffer() = default;
    TextBuffer(TextBuffer&& other) noexcept { swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        TextBuffer gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~TextBuffer() {
        if (mappedSize_ > 0) ::munmap(bytes_, mappedSize_);
        else std::free(bytes_);
    }

    char* data() { return bytes_; }
    qsizetype size() const { return size_; }
    QByteArrayView view() const { return {bytes_, size_}; }
    void truncate(qsizetype size) { size_ = std::min(size_, size); }

    // Keeps the bytes it held, up to the new size; fails only when memory does.
    bool resize(qsizetype size) {
        if (size <= capacity_) {
            size_ = size;
            return true;
        }
        TextBuffer grown;
        if (!grown.reserve(size)) return false;
        if (size_ > 0) std::memcpy(grown.bytes_, bytes_, static_cast<size_t>(size_));
        grown.size_ = size;
        swap(grown);
        return true;
    }

  private:
    static constexpr size_t kHugePage = size_t(2) << 20;

    bool reserve(qsizetype size) {
        if (size_t(size) < kHugePage || !hugePagesOnRequest()) {
            bytes_ = static_cast<char*>(std::malloc(std::max<size_t>(size_t(size), 1)));
            capacity_ = bytes_ ? size : 0;
            return bytes_ != nullptr;
        }
        const size_t wanted = (size_t(size) + kHugePage - 1) / kHugePage * kHugePage;
        // Room to start on a huge page's boundary, handed back once the start is chosen.
        const size_t asked = wanted + kHugePage;
        void* at = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) return false;
        char* start = static_cast<char*>(at);
        char* aligned = reinterpret_cast<char*>(
            (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        if (aligned > start) ::munmap(start, size_t(aligned - start));
        const size_t tail = asked - size_t(aligned - start) - wanted;
        if (tail > 0) ::munmap(aligned + wanted, tail);
        ::madvise(aligned, wanted, MADV_HUGEPAGE); // a request: refused, the pages stay small
        bytes_ = aligned;
        mappedSize_ = wanted;
        capacity_ = static_cast<qsizetype>(wanted);
        return true;
    }

    void swap(TextBuffer& other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(mappedSize_, other.mappedSize_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    char* bytes_ = nullptr;
    size_t mappedSize_ = 0; // mapped for itself when not 0, else from the allocator
    qsizetype size_ = 0, capacity_ = 0;
};

// Grows a buffer; a QByteArray throws where memory fails, a TextBuffer answers.
bool grow(QByteArray& data, qsizetype size) {
    data.resize(size);
    return true;
}
bool grow(TextBuffer& data, qsizetype size) {
    return data.resize(size);
}

// Reads what a regular file holds, up to limit bytes; devices, pipes and folders are refused
// before a byte is read. The buffer grows with the data: reserving the limit (a gigabyte for a
// text) for every file opened would cost that much memory each time.
template <typename Buffer>
std::optional<Buffer> readBounded(const QString& path, qint64 limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) return std::nullopt;
    Buffer data;
    // One more byte than announced, so that a file as large as it says ends in one read.
    if (!grow(data, static_cast<qsizetype>(std::max<qint64>(st.st_size, 0) + 1))) return std::nullopt;
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > limit) return std::nullopt; // the file grew past the limit while read
            if (!grow(data, static_cast<qsizetype>(
                                std::min<qint64>(limit + 1, qint64(used) * 2 + 4096))))
                return std::nullopt;
        }
        const ssize_t n = ::read(fd, data.data() + used, static_cast<size_t>(data.size() - used));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        used += static_cast<qsizetype>(n);
    }
    if (used > limit) return std::nullopt;
    data.truncate(used);
    return data;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A file of the package by its name: links may lead to another file of the package only, and
// only a regular file is read.
template <typename Buffer>
std::optional<Buffer> readInside(const QDir& dir, const QString& canonicalDir,
                                 const QString& name, qint64 limit) {
    if (!safeName(name)) return std::nullopt;
    const QFileInfo file(dir.filePath(name));
    if (!file.exists() || !file.isFile()) return std::nullopt;
    const QFileInfo real(file.canonicalFilePath());
    if (real.absolutePath() != canonicalDir) return std::nullopt;
    return readBounded<Buffer>(real.absoluteFilePath(), limit);
}

// The package's text file, chosen and judged as saving judges a package (PackageFiles.h).
QString textNameOf(const QString& folder) {
    const std::optional<std::string> name =
        packagefiles::packageTextName(QFile::encodeName(folder).toStdString());
    return name ? QFile::decodeName(QByteArray::fromStdString(*name)) : QString();
}

// What the path names before a package is written there: nothing, or a package that may be
// replaced; else the reason it must stay.
QString whyNotReplaceable(const std::string& path) {
    using namespace packagefiles;
    switch (kindOf(path)) {
    case Kind::Missing: return {};
    case Kind::Folder:
    case Kind::Link: break;
    case Kind::Other: return QStringLiteral("a file that is not a package has that name");
    case Kind::Unknown: return QStringLiteral("cannot look at the old package");
    }
    // Only a package is replaced: any other folder of that name holds what is not ours.
    // Judged as reading judges it: a folder that cannot be opened as a package is none.
    const std::optional<std::string> textName = packageTextName(path);
    if (!textName) return QStringLiteral("a folder that is not a package has that name");
    if (kindOf(path) == Kind::Folder) {
        const std::string text = join(path, *textName);
        if (!writable(path) || !writable(text)) return QStringLiteral("the package is read-only");
    }
    return {};
}

// Distinct attachments get a file each, identical bytes share one. Names keep what the picture
// was called, numbered on (" 2", " 3", ...) from the last number that stem took, so that n
// pictures of one name cost n look-ups in all.
class AttachmentNames {
  public:
    explicit AttachmentNames(PackageWorkFolder& work) : work_(work) {
        used_.insert(kTextName.toLower());
    }

    QString store(const QString& wanted, const QByteArray& bytes) {
        // The same array again (many references to one picture) is known by its data alone.
        if (const auto same = byData_.constFind({bytes.constData(), bytes.size()});
            same != byData_.constEnd())
            return same.value();
        if (const auto equal = byBytes_.constFind(bytes); equal != byBytes_.constEnd()) {
            remember(bytes, equal.value());
            return equal.value();
        }
        const QString name = freeName(wanted);
        if (!work_.addFile(name, bytes)) {
            failed_ = true;
            return {};
        }
        byBytes_.insert(bytes, name);
        remember(bytes, name);
        return name;
    }

    bool failed() const { return failed_; }

  private:
    void remember(const QByteArray& bytes, const QString& name) {
        kept_.push_back(bytes); // keeps the data, and so its address, alive while it is a key
        byData_.insert({bytes.constData(), bytes.size()}, name);
    }

    QString freeName(const QString& wanted) {
        QString name = wanted;
        name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        name.remove(QChar(0));
        while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
        if (name.isEmpty()) name = QStringLiteral("image");
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        QString stem = dot > 0 ? name.left(dot) : name;
        QString ext = dot > 0 ? name.mid(dot) : QString();
        // Room for " NNNNNNN" within the file system's 255 bytes of a name; an ending that
        // long is no ending.
        const auto fits = [](const QString& s) { return s.toUtf8().size() <= 255 - 8; };
        if (!fits(ext)) {
            stem = name;
            ext.clear();
        }
        while (!stem.isEmpty() && !fits(stem + ext))
            stem.chop(stem.back().isLowSurrogate() ? 2 : 1);
        if (stem.isEmpty()) stem = QStringLiteral("image");
        name = stem + ext;
        const QString key = name.toLower();
        int& next = nextNumber_[key];
        if (next == 0) next = 2;
        while (used_.contains(name.toLower()))
            name = stem + QLatin1Char(' ') + QString::number(next++) + ext;
        used_.insert(name.toLower());
        return name;
    }

    PackageWorkFolder& work_;
    QSet<QString> used_;
    QHash<QString, int> nextNumber_;
    QHash<QByteArray, QString> byBytes_;
    QHash<std::pair<const char*, qsizetype>, QString> byData_;
    QList<QByteArray> kept_;
    bool failed_ = false;
};

} // namespace

ReadResult readRtfdPackage(const QString& packagePath, QTextDocument* document) {
    const QFileInfo info(packagePath);
    if (!info.isDir()) return {false, QStringLiteral("not a package folder")};
    const QDir dir(info.absoluteFilePath());
    const QString canonicalDir = QFileInfo(dir.absolutePath()).canonicalFilePath();
    const QString text = textNameOf(dir.absolutePath());
    if (text.isEmpty()) return {false, QStringLiteral("the package has no readable TXT.rtf")};
    // The text is found as attachments are: inside the package, a regular file.
    const std::optional<TextBuffer> data =
        readInside<TextBuffer>(dir, canonicalDir, text, kMaxTextBytes);
    if (!data) return {false, QStringLiteral("cannot read TXT.rtf")};

    AttachmentResolver resolver = [&](const QString& name) -> std::optional<QByteArray> {
        return readInside<QByteArray>(dir, canonicalDir, name, kMaxAttachmentBytes);
    };
    return readRtf(data->view(), document, resolver);
}

ReadResult writeRtfdPackage(const QTextDocument* document, const QString& packagePath,
                            PackageSwap swap) {
    if (!document) return {false, QStringLiteral("no document")};
    const QFileInfo target(QFileInfo(packagePath).absoluteFilePath());
    if (target.fileName().isEmpty() || !QFileInfo(target.absolutePath()).isDir())
        return {false, QStringLiteral("the folder for the package does not exist")};
    const std::string parent = QFile::encodeName(target.absolutePath()).toStdString();
    const std::string name = QFile::encodeName(target.fileName()).toStdString();
    const std::string path = packagefiles::join(parent, name);
    // What earlier saves into this folder left behind goes first: the package in question may be
    // among what comes back.
    recoverPackageSaves(parent);
    if (const QString why = whyNotReplaceable(path); !why.isEmpty()) return {false, why};
    PackageWorkFolder work(parent, name);
    if (!work.ok()) return {false, work.error()};

    AttachmentNames names(work);
    RtfWriteOptions options;
    options.attachments = [&](const QString& wanted, const QByteArray& bytes) {
        return names.store(wanted, bytes);
    };
    const QByteArray rtf = writeRtf(document, options);
    if (names.failed()) return {false, QStringLiteral("cannot write an attachment")};
    if (!work.addFile(kTextName, rtf)) return {false, QStringLiteral("cannot write TXT.rtf")};
    if (!work.commit(swap)) return {false, work.error()};
    return {true, QString()};
}

ReadResult readRtfOrRtfd(const QString& path, QTextDocument* document) {
    const QFileInfo info(path);
    if (info.isDir()) return readRtfdPackage(path, document);
    if (!info.isFile()) return {false, QStringLiteral("no such file")};
    const std::optional<TextBuffer> data = readBounded<TextBuffer>(path, kMaxTextBytes);
    if (!data) return {false, QStringLiteral("cannot read the file")};
    return readRtf(data->view(), document);
}

ReadResult writeRtfFile(const QTextDocument* document, const QString& path) {
    if (!document) return {false, QStringLiteral("no document")};
    if (!writeFile(path, writeRtf(document))) return {false, QStringLiteral("cannot write the file")};
    return {true, QString()};
}

} // namespace richtext
