// Text and binary streams: UTF-8 text, the atomic replace (a failed write leaves the old file
// whole), and the errors for missing files, folders and what is no regular file.

#include "platform/runtime/files/Streams.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using rt::BinaryStream;
using rt::FolderItem;
using rt::IOException;
using rt::TextInputStream;
using rt::TextOutputStream;

namespace {

class Streams : public TestFolders {
protected:
    FolderItem file(const std::string& name) const { return FolderItem(root() + "/" + name); }
    QStringList entries() const {
        return QDir(QString::fromStdString(root())).entryList(QDir::Files | QDir::Hidden);
    }
};

// Lowers the largest file size this process may write, so that a write really fails (even for
// root, which permissions would not stop); restored when it goes away.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool active_ = false;
};

} // namespace

TEST_F(Streams, TextRoundTripsAsUtf8AndDropsAByteOrderMark) {
    const std::string text = "設定\n{\"sysFontName\":\"ヒラギノ明朝 ProN\"}\r\nend";
    auto out = TextOutputStream::create(file("a.json"));
    out->write(text.substr(0, 7));
    out->write(text.substr(7));
    out->close();
    EXPECT_EQ(readFile(root() + "/a.json"), text);

    auto in = TextInputStream::open(file("a.json"));
    EXPECT_EQ(in->readAll(), text);
    in->close();

    writeFile(root() + "/bom.txt", "\xEF\xBB\xBFテキスト");
    EXPECT_EQ(TextInputStream::open(file("bom.txt"))->readAll(), "テキスト");
}

TEST_F(Streams, AtomicReplaceShowsTheNewTextOnlyAfterClose) {
    writeFile(root() + "/s.json", "old settings");
    auto out = TextOutputStream::create(file("s.json"), true);
    out->write("new settings");
    EXPECT_EQ(readFile(root() + "/s.json"), "old settings");
    out->close();
    EXPECT_EQ(readFile(root() + "/s.json"), "new settings");
    EXPECT_EQ(entries(), QStringList{"s.json"}); // no temporary file left

    // Without atomic the file is truncated at once.
    auto direct = TextOutputStream::create(file("s.json"), false);
    EXPECT_EQ(readFile(root() + "/s.json"), "");
    direct->write("direct");
    direct->close();
    EXPECT_EQ(readFile(root() + "/s.json"), "direct");
}

TEST_F(Streams, AFailedAtomicWriteThrowsAndLeavesTheOldFileWhole) {
    const std::string old = "old settings that must survive";
    writeFile(root() + "/s.json", old);
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        auto out = TextOutputStream::create(file("s.json"), true);
        out->write(std::string(64 * 1024, 'x'));
        EXPECT_THROW(out->close(), IOException);
    }
    EXPECT_EQ(readFile(root() + "/s.json"), old);
    EXPECT_EQ(entries(), QStringList{"s.json"});

    // Dropped without close after a failed write: still the old file.
    {
        FileSizeLimit limit(4096);
        auto out = TextOutputStream::create(file("s.json"), true);
        out->write(std::string(64 * 1024, 'y'));
    }
    EXPECT_EQ(readFile(root() + "/s.json"), old);
}

TEST_F(Streams, MissingFilesAndFoldersThrow) {
    EXPECT_THROW(TextInputStream::open(file("missing.txt")), IOException);
    // What is no regular file is refused before a byte is read: a pipe with no writer would wait
    // for ever, a device never end.
    ASSERT_EQ(::mkfifo((root() + "/pipe.txt").c_str(), 0644), 0);
    EXPECT_THROW(TextInputStream::open(file("pipe.txt")), IOException);
    QFile::link("/dev/zero", QString::fromStdString(root() + "/endless.txt"));
    EXPECT_THROW(TextInputStream::open(file("endless.txt")), IOException);
    EXPECT_THROW(TextInputStream::open(FolderItem(root())), IOException);
    EXPECT_THROW(TextInputStream::open(FolderItem()), IOException);
    EXPECT_THROW(TextOutputStream::create(file("no/such/folder/x.txt")), IOException);
    EXPECT_THROW(TextOutputStream::create(FolderItem(root())), IOException);
    EXPECT_THROW(BinaryStream::open(file("missing.bin"), true), IOException);
    EXPECT_FALSE(exists(root() + "/missing.bin")); // opening never creates
    EXPECT_THROW(BinaryStream::create(file("no/such/folder/x.bin")), IOException);
}

TEST_F(Streams, BinaryStreamReadsWritesAndSetsTheLength) {
    const std::string bytes("\x00\x01\xFFRTFD\x00", 8);
    auto out = BinaryStream::create(file("b.bin"));
    out->write(bytes);
    EXPECT_EQ(out->length(), 8);
    out->close();
    EXPECT_EQ(readFile(root() + "/b.bin"), bytes);

    auto io = BinaryStream::open(file("b.bin"), true);
    EXPECT_EQ(io->read(3), bytes.substr(0, 3));
    EXPECT_EQ(io->read(100), bytes.substr(3));
    EXPECT_EQ(io->read(1), "");
    io->setLength(4);
    EXPECT_EQ(io->length(), 4);
    io->close();
    EXPECT_THROW(io->read(1), IOException);
    EXPECT_EQ(readFile(root() + "/b.bin"), bytes.substr(0, 4));

    auto readOnly = BinaryStream::open(file("b.bin"), false);
    EXPECT_THROW(readOnly->write("x"), IOException);
}
