#include "platform/runtime/files/Streams.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

QString qtPath(const FolderItem& file) {
    return QString::fromStdString(file.nativePath());
}

std::string describe(const QFileDevice& device) {
    return device.errorString().toStdString();
}

[[noreturn]] void fail(const std::string& what, const FolderItem& file, const std::string& why) {
    throw IOException(what + " \"" + file.nativePath() + "\"" + (why.empty() ? "" : ": " + why));
}

void requireItem(const FolderItem& file) {
    if (file.isNull()) throw IOException("No file given");
}

// Refuses a folder, or a file whose folder does not exist, before anything is created.
void requireWritablePlace(const FolderItem& file) {
    requireItem(file);
    if (file.isFolder()) fail("Cannot write over the folder", file, {});
    const FolderItem parent = file.parent();
    if (parent && !parent.isFolder()) fail("There is no folder for", file, {});
}

class FileTextInput final : public TextInputStream {
public:
    // Only a regular file (links followed) is read: a pipe or a device would block the read, or
    // never end it. It is opened without waiting and looked at before a byte is read.
    explicit FileTextInput(const FolderItem& file) {
        if (file.isFolder()) fail("Cannot read the folder", file, {});
        const int fd = ::open(file.nativePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fail("Cannot open", file, std::strerror(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail("Cannot read", file, "Not a regular file");
        }
        if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail("Cannot open", file, describe(file_));
        }
        item_ = file;
    }

    std::string readAll() override {
        if (!file_.isOpen()) return {};
        const QByteArray bytes = file_.readAll();
        if (file_.error() != QFileDevice::NoError) fail("Cannot read", item_, describe(file_));
        std::string text(bytes.constData(), std::size_t(bytes.size()));
        // A byte-order mark is no part of the text.
        if (atStart_ && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        atStart_ = false;
        return text;
    }

    void close() override { file_.close(); }

private:
    QFile file_;
    FolderItem item_;
    bool atStart_ = true;
};

class FileTextOutput final : public TextOutputStream {
public:
    FileTextOutput(const FolderItem& file, bool atomic) : item_(file) {
        requireWritablePlace(file);
        if (atomic) {
            save_ = std::make_unique<QSaveFile>(qtPath(file));
            if (!save_->open(QIODevice::WriteOnly)) fail("Cannot create", file, describe(*save_));
        } else {
            plain_ = std::make_unique<QFile>(qtPath(file));
            if (!plain_->open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail("Cannot create", file, describe(*plain_));
        }
    }

    ~FileTextOutput() override {
        // Going away unclosed closes, as a stream that is dropped does; a failure can no longer be
        // reported here, and an atomic stream then leaves the old file as it was.
        try {
            close();
        } catch (const IOException&) {
        }
    }

    void write(const std::string& text) override {
        QFileDevice* device = save_ ? static_cast<QFileDevice*>(save_.get()) : plain_.get();
        if (!device || !device->isOpen()) throw IOException("The stream is closed");
        if (failed_ || text.empty()) return;
        const qint64 n = device->write(text.data(), qint64(text.size()));
        // The failure is kept and reported by close(): the target must not take a part of the text.
        if (n != qint64(text.size())) {
            failed_ = true;
            why_ = describe(*device);
            if (save_) save_->cancelWriting();
        }
    }

    void close() override {
        if (save_) {
            if (!save_->isOpen()) {
                save_.reset();
                if (failed_) reportFailure();
                return;
            }
            if (failed_) save_->cancelWriting();
            const bool committed = save_->commit();
            if (!committed && !failed_) {
                failed_ = true;
                why_ = describe(*save_);
            }
            save_.reset();
            if (failed_) reportFailure();
            return;
        }
        if (plain_) {
            bool ok = !failed_;
            if (plain_->isOpen()) ok = plain_->flush() && ok;
            if (!ok && why_.empty()) why_ = describe(*plain_);
            plain_->close();
            if (plain_->error() != QFileDevice::NoError && why_.empty()) {
                ok = false;
                why_ = describe(*plain_);
            }
            plain_.reset();
            if (!ok) {
                failed_ = true;
                reportFailure();
            }
        }
    }

private:
    void reportFailure() {
        const std::string why = why_;
        failed_ = false; // reported once
        fail("Cannot write", item_, why);
    }

    FolderItem item_;
    std::unique_ptr<QSaveFile> save_;
    std::unique_ptr<QFile> plain_;
    bool failed_ = false;
    std::string why_;
};

class FileBinaryStream final : public BinaryStream {
public:
    FileBinaryStream(const FolderItem& file, QIODevice::OpenMode mode)
        : file_(qtPath(file)), item_(file) {
        if (file.isFolder()) fail("Cannot open the folder", file, {});
        if (!file_.open(mode)) fail("Cannot open", file, describe(file_));
    }

    std::int64_t length() const override { return file_.isOpen() ? file_.size() : 0; }

    void setLength(std::int64_t length) override {
        requireOpen();
        if (length < 0 || !file_.resize(length))
            fail("Cannot change the length of", item_, describe(file_));
    }

    std::string read(std::int64_t count) override {
        requireOpen();
        if (count <= 0) return {};
        const QByteArray bytes = file_.read(count);
        if (file_.error() != QFileDevice::NoError && bytes.isEmpty())
            fail("Cannot read", item_, describe(file_));
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }

    void write(const std::string& bytes) override {
        requireOpen();
        if (!(file_.openMode() & QIODevice::WriteOnly)) fail("Opened for reading only:", item_, {});
        if (bytes.empty()) return;
        if (file_.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            fail("Cannot write", item_, describe(file_));
    }

    void close() override {
        if (!file_.isOpen()) return;
        const bool flushed = !(file_.openMode() & QIODevice::WriteOnly) || file_.flush();
        file_.close();
        if (!flushed) fail("Cannot write", item_, describe(file_));
    }

private:
    void requireOpen() const {
        if (!file_.isOpen()) throw IOException("The stream is closed");
    }

    QFile file_;
    FolderItem item_;
};

} // namespace

std::unique_ptr<TextInputStream> TextInputStream::open(const FolderItem& file) {
    requireItem(file);
    return std::make_unique<FileTextInput>(file);
}

std::unique_ptr<TextOutputStream> TextOutputStream::create(const FolderItem& file, bool atomic) {
    return std::make_unique<FileTextOutput>(file, atomic);
}

std::unique_ptr<BinaryStream> BinaryStream::open(const FolderItem& file, bool writable) {
    requireItem(file);
    // Opening never creates: that is create()'s business.
    if (!file.exists()) fail("Cannot open", file, "No such file");
    return std::make_unique<FileBinaryStream>(file, writable ? QIODevice::ReadWrite
                                                             : QIODevice::ReadOnly);
}

std::unique_ptr<BinaryStream> BinaryStream::create(const FolderItem& file) {
    requireWritablePlace(file);
    return std::make_unique<FileBinaryStream>(file, QIODevice::ReadWrite | QIODevice::Truncate);
}

} // namespace rt
