// Saving packages: only packages are replaced, any name a folder allows saves, a save killed at
// any moment leaves the old or the new package under its name, what interrupted saves leave is
// recovered or removed (and nothing else), TXT.rtf is read only from inside its package, and
// each distinct picture is written once.
#include "platform/richtext/PackageFiles.h"
#include "platform/richtext/PackageRecovery.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfdPackage.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

using namespace richtext;

namespace {

const auto kAll = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

QStringList entriesOf(const QString& folder) {
    QStringList names = QDir(folder).entryList(kAll);
    names.sort();
    return names;
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A small PNG of a colour of its own.
QByteArray png(quint32 colour) {
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(0xFF000000u | colour));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void addPicture(QTextDocument& doc, QTextCursor& cursor, const QString& url,
                const QVariant& resource, const QString& fileName = {}) {
    if (!doc.resource(QTextDocument::ImageResource, QUrl(url)).isValid())
        doc.addResource(QTextDocument::ImageResource, QUrl(url), resource);
    QTextImageFormat f;
    f.setName(url);
    if (!fileName.isEmpty()) f.setProperty(AttachmentFileName, fileName);
    cursor.insertImage(f);
}

// Every file under a folder by its relative path; a folder shows as "/".
std::map<QString, QByteArray> filesOf(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, kAll, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] =
            QFileInfo(path).isDir() ? QByteArray("/") : bytesOf(path);
    }
    return files;
}

// The pictures of a document in text order, as bytes.
QList<QByteArray> picturesOf(const QTextDocument& doc) {
    QList<QByteArray> pictures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.push_back(imageBytes(&doc, it.fragment().charFormat().toImageFormat()));
    return pictures;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

} // namespace

TEST(RtfdPackageSave, OnlyAWritablePackageIsReplaced) {
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        bool replaced;
    };
    const Case cases[] = {
        {"a package", [](const QString& p) { put(p + "/TXT.rtf", "{\\rtf1 old}"); }, true},
        {"a package whose text is named in other letters",
         [](const QString& p) { put(p + "/txt.RTF", "{\\rtf1 old}"); }, true},
        {"a folder of photos",
         [](const QString& p) {
             put(p + "/notes.txt", "keep me");
             put(p + "/sub/photo.jpg", "jpeg");
         },
         false},
        {"a plain file", [](const QString& p) { put(p, "not a folder"); }, false},
        {"a package with a read-only folder",
         [](const QString& p) {
             put(p + "/TXT.rtf", "{\\rtf1 old}");
             ::chmod(QFile::encodeName(p).constData(), 0555);
         },
         false},
        {"a package with a read-only text",
         [](const QString& p) {
             put(p + "/TXT.rtf", "{\\rtf1 old}");
             ::chmod(QFile::encodeName(p + "/TXT.rtf").constData(), 0444);
         },
         false},
    };
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("新しい本文"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Photos.rtfd"));
        test.make(path);
        const auto before = filesOf(path);
        const ReadResult wrote = writeRtfdPackage(&doc, path);
        EXPECT_EQ(wrote.ok, test.replaced) << utf8(wrote.error);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("Photos.rtfd")});
        if (test.replaced) {
            QTextDocument back;
            ASSERT_TRUE(readRtfdPackage(path, &back).ok);
            EXPECT_EQ(back.toPlainText(), doc.toPlainText());
        } else {
            EXPECT_FALSE(wrote.error.isEmpty());
            EXPECT_EQ(filesOf(path), before);
        }
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
}

TEST(RtfdPackageSave, NamesUpToTheFileSystemsLimitSaveAndReplace) {
    const QString kanji(QChar(0x6587)); // three bytes in UTF-8
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"241 bytes", QString(236, QLatin1Char('a')) + ".rtfd"},
        {"255 bytes", QString(250, QLatin1Char('b')) + ".RTFD"},
        {"250 bytes of Japanese", kanji.repeated(81) + "x.rtfd"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_LE(test.name.toUtf8().size(), 255);
        ASSERT_GE(test.name.toUtf8().size(), 241);
        QTemporaryDir dir;
        const QString path = dir.filePath(test.name);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("first"));
        // An attachment named as long as the package itself still gets a file.
        addPicture(doc, cursor, QStringLiteral("p:1"), png(1), test.name.chopped(5) + ".png");
        // And one whose ending alone is nearly that long.
        addPicture(doc, cursor, QStringLiteral("p:2"), png(2), "x." + QString(252, u'e'));
        ASSERT_TRUE(writeRtfdPackage(&doc, path).ok);
        EXPECT_EQ(entriesOf(path).size(), 3);
        QTextDocument first;
        ASSERT_TRUE(readRtfdPackage(path, &first).ok);
        EXPECT_EQ(picturesOf(first), picturesOf(doc));
        doc.setPlainText(QStringLiteral("second"));
        ASSERT_TRUE(writeRtfdPackage(&doc, path).ok);
        QTextDocument back;
        ASSERT_TRUE(readRtfdPackage(path, &back).ok);
        EXPECT_EQ(back.toPlainText(), QStringLiteral("second"));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{test.name});
    }
}

TEST(RtfdPackageSave, TextIsReadOnlyAsARegularFileInsideThePackageAndOnlySuchAPackageIsReplaced) {
    const struct {
        const char* what;
        std::function<void(const QString& pkg, const QString& outside)> make;
        bool readable;
    } cases[] = {
        {"a link to a file inside",
         [](const QString& p, const QString&) {
             put(p + "/real.rtf", "{\\rtf1 inside}");
             QFile::link(p + "/real.rtf", p + "/TXT.rtf");
         },
         true},
        {"a link to a file outside",
         [](const QString& p, const QString& outside) {
             put(outside, "{\\rtf1 secret}");
             QFile::link(outside, p + "/TXT.rtf");
         },
         false},
        {"a link to an endless device",
         [](const QString& p, const QString&) { QFile::link("/dev/zero", p + "/TXT.rtf"); }, false},
        {"a pipe",
         [](const QString& p, const QString&) {
             QDir().mkpath(p);
             ::mkfifo(QFile::encodeName(p + "/TXT.rtf").constData(), 0644);
         },
         false},
        {"a folder", [](const QString& p, const QString&) { QDir().mkpath(p + "/TXT.rtf"); },
         false},
        {"a link outside beside the user's files",
         [](const QString& p, const QString& outside) {
             put(outside, "{\\rtf1 secret}");
             put(p + "/photos/keep.jpg", "jpeg");
             put(p + "/notes.txt", "mine");
             QFile::link(outside, p + "/txt.RTF");
         },
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir dir;
        const QString pkg = dir.filePath(QStringLiteral("p.rtfd"));
        QDir().mkpath(pkg);
        test.make(pkg, dir.filePath(QStringLiteral("secret.rtf")));
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("before"));
        QElapsedTimer clock;
        clock.start();
        const ReadResult read = readRtfOrRtfd(pkg, &doc);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(read.ok, test.readable) << utf8(read.error);
        EXPECT_EQ(doc.toPlainText(), test.readable ? "inside" : "before");
        // A save over it replaces exactly what reading takes for a package; anything else stays
        // as it was, what it leads to included.
        const QStringList before = entriesOf(pkg);
        const QByteArray secret = bytesOf(dir.filePath(QStringLiteral("secret.rtf")));
        EXPECT_EQ(writeRtfdPackage(&doc, pkg).ok, test.readable);
        if (!test.readable) {
            EXPECT_EQ(entriesOf(pkg), before);
        }
        EXPECT_EQ(bytesOf(dir.filePath(QStringLiteral("secret.rtf"))), secret);
    }
}

TEST(RtfdPackageSave, EachDistinctPictureIsWrittenOnce) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QImage pasted(5, 5, QImage::Format_RGB32);
    pasted.fill(Qt::red);
    for (int i = 0; i < 300; ++i) {
        addPicture(doc, cursor, QStringLiteral("one:"), png(7), QStringLiteral("logo.png"));
        addPicture(doc, cursor, QStringLiteral("pasted:"), pasted); // kept as an image
        // The same bytes under another resource and name: still the one file of the logo.
        if (i % 100 == 0) addPicture(doc, cursor, QStringLiteral("copy:%1").arg(i), png(7));
        // Distinct pictures that all had one name get numbered names of their own.
        if (i % 3 == 0)
            addPicture(doc, cursor, QStringLiteral("many:%1").arg(i), png(100 + i),
                       QStringLiteral("image.png"));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pictures.rtfd"));
    ASSERT_TRUE(writeRtfdPackage(&doc, path).ok);
    const QStringList files = entriesOf(path);
    EXPECT_EQ(files.size(), 1 + 1 + 1 + 100) << utf8(files.join(' '));
    EXPECT_TRUE(files.contains(QStringLiteral("logo.png")));
    EXPECT_TRUE(files.contains(QStringLiteral("image.png")));
    EXPECT_TRUE(files.contains(QStringLiteral("image 100.png")));

    QTextDocument back;
    ASSERT_TRUE(readRtfdPackage(path, &back).ok);
    EXPECT_EQ(picturesOf(back), picturesOf(doc));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

namespace {

// A working folder as an interrupted save leaves it: its mark, the package's name when given,
// and the packages named.
void workFolder(const QString& book, const char* suffix, const QByteArray& name,
                const QStringList& packages) {
    const QString entry = QStringLiteral(".rtfd-save-") + suffix;
    const QString work = book + '/' + entry;
    put(work + "/made-by", QByteArray::fromStdString(packagefiles::workMark(utf8(entry))));
    if (!name.isNull()) put(work + "/name", name);
    for (const QString& p : packages)
        put(work + '/' + p + "/TXT.rtf", "{\\rtf1 " + p.toUtf8() + "}");
}

QString textOf(const QString& package) {
    QTextDocument doc;
    return readRtfdPackage(package, &doc).ok ? doc.toPlainText() : QStringLiteral("(none)");
}

} // namespace

TEST(RtfdPackageRecovery, LeftoversOfInterruptedSavesAreRecoveredOrRemovedAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(const QString& book)> make;
        QStringList after; // the book's entries afterwards
        const char* text;  // the text of A.rtfd afterwards
    };
    const QStringList onlyA{QStringLiteral("A.rtfd")};
    const auto withA = [](const QString& book) { put(book + "/A.rtfd/TXT.rtf", "{\\rtf1 A}"); };
    const Case cases[] = {
        {"a half-built package beside its package",
         [&](const QString& b) {
             withA(b);
             workFolder(b, "aaaaaa", "A.rtfd", {});
             put(b + "/.rtfd-save-aaaaaa/new/picture.png", "half");
         },
         onlyA, "A"},
        {"the old package after the swap",
         [&](const QString& b) {
             withA(b);
             workFolder(b, "bbbbbb", "A.rtfd", {"ready"});
         },
         onlyA, "A"},
        {"the old package between two renames",
         [](const QString& b) { workFolder(b, "cccccc", "A.rtfd", {"old"}); }, onlyA, "old"},
        {"both packages between two renames: the new one wins",
         [](const QString& b) {
             workFolder(b, "dddddd", "A.rtfd", {"old", "ready"});
         },
         onlyA, "ready"},
        {"a first save killed before its package was ready",
         [](const QString& b) {
             workFolder(b, "eeeeee", "A.rtfd", {});
             put(b + "/.rtfd-save-eeeeee/new/TXT.rtf", "{\\rtf1 cut");
         },
         {},
         "(none)"},
        {"a working folder without a name",
         [&](const QString& b) {
             withA(b);
             workFolder(b, "ffffff", QByteArray(), {});
         },
         onlyA, "A"},
        {"a save killed while it made its folder",
         [&](const QString& b) {
             withA(b);
             QDir().mkpath(b + "/.rtfd-save-iiiiii");
             put(b + "/.rtfd-save-jjjjjj/made-by", "Velmarin package");
         },
         onlyA, "A"},
        {"a name that leads elsewhere is not followed",
         [](const QString& b) { workFolder(b, "gggggg", "../A.rtfd", {"ready"}); },
         {},
         "(none)"},
        {"what is not ours stays",
         [&](const QString& b) {
             withA(b);
             put(b + "/.hidden/notes.txt", "mine");
             put(b + "/.rtfd-save-notes", "a file");
             workFolder(b + "/elsewhere", "link00", "B.rtfd", {"ready"});
             QFile::link(b + "/elsewhere/.rtfd-save-link00", b + "/.rtfd-save-link00");
         },
         {".hidden", ".rtfd-save-link00", ".rtfd-save-notes", "A.rtfd", "elsewhere"},
         "A"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir dir;
        test.make(dir.path());
        recoverPackageSaves(QFile::encodeName(dir.path()).toStdString());
        EXPECT_EQ(entriesOf(dir.path()), test.after);
        EXPECT_EQ(utf8(textOf(dir.filePath("A.rtfd"))), test.text);
    }
}

// Folders that look like what a save leaves, each with something of the user's or no mark of this
// program's own: neither the listing's recovery nor a save beside them changes a thing in them.
TEST(RtfdPackageRecovery, FoldersItDidNotMakeAreLeftUntouched) {
    const auto mark = [](const char* entry) {
        return QByteArray::fromStdString(packagefiles::workMark(entry));
    };
    const struct {
        const char* what;
        const char* entry;
        std::map<QString, QByteArray> files;
    } cases[] = {
        {"a backup of an earlier save's form",
         ".notes.rtfd.old-backup",
         {{"photos/keep.txt", "keep"}, {"TXT.rtf", "{\\rtf1 backup}"}}},
        {"a draft of an earlier save's form", ".notes.rtfd.new-draft", {{"TXT.rtf", "{\\rtf1 d}"}}},
        {"a working folder's name with the user's photos",
         ".rtfd-save-abc123",
         {{"photos/keep.txt", "keep"}}},
        {"a working folder's layout without a mark",
         ".rtfd-save-abc123",
         {{"name", "notes.rtfd"}, {"ready/TXT.rtf", "{\\rtf1 r}"}}},
        {"the mark of another folder (a copy)",
         ".rtfd-save-abc123",
         {{"made-by", mark(".rtfd-save-xyz789")}, {"name", "notes.rtfd"}}},
        {"a mark that only begins like one",
         ".rtfd-save-abc123",
         {{"made-by", "Velmarin package save .rtfd-save-abc123 and more"}}},
        {"marked, with the user's photos put in",
         ".rtfd-save-abc123",
         {{"made-by", mark(".rtfd-save-abc123")}, {"photos/keep.txt", "keep"}}},
        {"marked, with a folder where the name goes",
         ".rtfd-save-abc123",
         {{"made-by", mark(".rtfd-save-abc123")}, {"name/keep.txt", "keep"}}},
        {"marked, a part of the mark beside a file of the user's",
         ".rtfd-save-abc123",
         {{"made-by", "Velmarin"}, {"keep.txt", "keep"}}},
        {"marked, one letter too many",
         ".rtfd-save-abc1234",
         {{"made-by", mark(".rtfd-save-abc1234")}}},
        {"marked, a sign in the name",
         ".rtfd-save-abc-12",
         {{"made-by", mark(".rtfd-save-abc-12")}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir dir;
        put(dir.filePath("notes.rtfd/TXT.rtf"), "{\\rtf1 notes}");
        const QString folder = dir.filePath(test.entry);
        for (const auto& [file, bytes] : test.files)
            put(folder + '/' + file, bytes);
        const auto before = filesOf(folder);
        EXPECT_EQ(recoverPackageSaves(QFile::encodeName(dir.path()).toStdString()), 0);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("saved beside it"));
        EXPECT_TRUE(writeRtfdPackage(&doc, dir.filePath("notes.rtfd")).ok);
        EXPECT_EQ(filesOf(folder), before);
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{test.entry, "notes.rtfd"}));
        EXPECT_EQ(utf8(textOf(dir.filePath("notes.rtfd"))), "saved beside it");
    }
}

TEST(RtfdPackageRecovery, ASaveUnderWayIsLeftAloneAndTheNextSaveCleansUp) {
    QTemporaryDir dir;
    workFolder(dir.path(), "hhhhhh", "A.rtfd", {"old"});
    workFolder(dir.path(), "kkkkkk", "B.rtfd", {});
    const QByteArray busy = QFile::encodeName(dir.filePath(".rtfd-save-hhhhhh"));
    const int fd = ::open(busy.constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0); // as the save under way holds it
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("B"));
    ASSERT_TRUE(writeRtfdPackage(&doc, dir.filePath("B.rtfd")).ok);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{".rtfd-save-hhhhhh", "B.rtfd"}));
    ::close(fd);
    EXPECT_EQ(recoverPackageSaves(QFile::encodeName(dir.path()).toStdString()), 1);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"A.rtfd", "B.rtfd"}));
}

namespace {

// Ends the child however the test leaves.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

void fillVersion(QTextDocument& doc, int version, int pictures) {
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("版 %1 ").arg(version).repeated(200));
    for (int i = 0; i < pictures; ++i)
        addPicture(doc, cursor, QStringLiteral("v%1:%2").arg(version).arg(i),
                   png(quint32(version * 1000 + i)));
}

} // namespace

class KilledPackageReplace : public ::testing::TestWithParam<PackageSwap> {};

TEST_P(KilledPackageReplace, LeavesTheOldOrTheNewPackageWholeUnderItsName) {
    const PackageSwap swap = GetParam();
    QTextDocument versions[2];
    fillVersion(versions[0], 1, 3);
    fillVersion(versions[1], 2, 6);
    QTemporaryDir dir;
    std::map<QString, QByteArray> expected[2];
    for (int v = 0; v < 2; ++v) {
        const QString reference = dir.filePath(QStringLiteral("ref%1/Doc.rtfd").arg(v));
        QDir().mkpath(QFileInfo(reference).absolutePath());
        ASSERT_TRUE(writeRtfdPackage(&versions[v], reference, swap).ok);
        expected[v] = filesOf(reference);
    }
    const QString book = dir.filePath(QStringLiteral("book"));
    const QString path = book + "/Doc.rtfd";
    QDir().mkpath(book);
    ASSERT_TRUE(writeRtfdPackage(&versions[0], path, swap).ok);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(writeRtfdPackage(&versions[1], path, swap).ok);
    ASSERT_TRUE(writeRtfdPackage(&versions[0], path, swap).ok);
    const qint64 writeMicros = std::max<qint64>(clock.nsecsElapsed() / 2000, 200);

    const auto standsWhole = [&]() {
        const auto files = filesOf(path);
        return files == expected[0] || files == expected[1];
    };
    int leftovers = 0;
    int nameMissing = 0; // times the watch found no package under the name
    constexpr int kKills = 48;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(i);
        Child child;
        child.pid = ::fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            ::alarm(20); // a child the parent lost ends by itself
            for (int n = 1;; ++n)
                writeRtfdPackage(&versions[n % 2], path, swap);
        }
        // From the first instant of a write to a few writes in, in steps of a tenth of one,
        // watching the name all the while.
        const QByteArray watched = QFile::encodeName(path);
        QElapsedTimer wait;
        wait.start();
        while (wait.nsecsElapsed() < writeMicros * 100 * i)
            if (::access(watched.constData(), F_OK) != 0) ++nameMissing;
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        child.pid = -1;
        // Swapped in one step, the package never lacks its name, even before recovery.
        if (swap == PackageSwap::Exchange) {
            EXPECT_TRUE(standsWhole());
        }
        if (entriesOf(book).size() > 1) ++leftovers;
        recoverPackageSaves(QFile::encodeName(book).toStdString());
        EXPECT_TRUE(standsWhole());
        EXPECT_EQ(entriesOf(book), QStringList{QStringLiteral("Doc.rtfd")});
    }
    RecordProperty("kills_during_a_save", leftovers);
    RecordProperty("name_missing", nameMissing);
    if (swap == PackageSwap::Exchange) {
        EXPECT_EQ(nameMissing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, KilledPackageReplace,
                         ::testing::Values(PackageSwap::Exchange, PackageSwap::TwoRenames),
                         [](const auto& info) {
                             return info.param == PackageSwap::Exchange ? "Exchange" : "TwoRenames";
                         });
