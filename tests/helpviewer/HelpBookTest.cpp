// The help book shipped in Resources, the viewer's contents and search, and what it reads: only
// bounded regular files inside the book.

#include "helpviewer/HelpBook.h"
#include "helpviewer/HelpViewerWindow.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/ShortcutText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include <sys/stat.h>

namespace {

QString shippedBook() {
    return QStringLiteral(VELMARIN_SOURCE_DIR "/resources/Tarnwick.help");
}

QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void write(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(HelpBook, TheShippedBookLoadsAndEveryLinkAndPictureLeadsSomewhere) {
    HelpBook book;
    QString error;
    ASSERT_TRUE(book.load(shippedBook(), &error)) << error.toStdString();
    EXPECT_EQ(book.pages().front().file, "index.html");
    // Every page the contents name, and every page or picture a page points at, is in the book.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#:]+)(?:#[^\"]*)?\""));
    for (const HelpPage& page : book.pages()) {
        EXPECT_FALSE(page.text.trimmed().isEmpty()) << page.file.toStdString();
        const QString html = readAll(QDir(shippedBook()).filePath(page.file));
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(QDir(shippedBook()).filePath(target)))
                << page.file.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(HelpBook, SearchFindsJapaneseAndIgnoresCaseAndWidth) {
    HelpBook book;
    ASSERT_TRUE(book.load(shippedBook()));
    struct Case { QString query; QString firstPage; };
    const Case cases[] = {
        {QStringLiteral("縦書き"), QStringLiteral("vertical.html")},
        {QStringLiteral("ｐｄｆ"), QStringLiteral("saving.html")},   // full-width, lower case
        {QStringLiteral("  コピー履歴 "), QStringLiteral("clipboard.html")},
    };
    for (const Case& c : cases) {
        const auto hits = book.search(c.query);
        ASSERT_FALSE(hits.isEmpty()) << c.query.toStdString();
        EXPECT_EQ(book.pages()[hits.front().page].file, c.firstPage) << c.query.toStdString();
        EXPECT_FALSE(hits.front().excerpt.isEmpty());
    }
    EXPECT_TRUE(book.search(QStringLiteral("存在しない言葉xyz")).isEmpty());
    EXPECT_TRUE(book.search(QStringLiteral("   ")).isEmpty());
}

TEST(HelpBook, ABookWithoutContentsOrWithPagesOutsideItIsRefused) {
    QTemporaryDir dir;
    HelpBook book;
    QString error;
    EXPECT_FALSE(book.load(dir.path(), &error));
    EXPECT_FALSE(error.isEmpty());

    write(dir.filePath("contents.txt"), "index.html\tHome\n  ../secret.html\tOut\n");
    write(dir.filePath("index.html"), "<p>home</p>");
    EXPECT_FALSE(book.load(dir.path(), &error));
    EXPECT_TRUE(error.contains("../secret.html")) << error.toStdString();

    write(dir.filePath("contents.txt"), "index.html\tHome\n  missing.html\tGone\n");
    EXPECT_FALSE(book.load(dir.path(), &error));
    EXPECT_TRUE(error.contains("missing.html"));
}

namespace {

// A book in <dir>/book with a front page and a second page made by the case, and a folder
// <dir>/other outside it holding pages and a picture of the same names as the book's.
struct SmallBook {
    QTemporaryDir dir;
    QString book = dir.filePath("book");
    QString other = dir.filePath("other");
    SmallBook(const std::function<void(const QString& page, const SmallBook&)>& makeSecond) {
        QDir().mkpath(book + "/images");
        QDir().mkpath(other + "/images");
        write(book + "/contents.txt", "index.html\tHome\n  second.html\tSecond\n");
        write(book + "/index.html",
              "<p>home</p><a href=\"../other/index.html\">out</a><img src=\"images/in.png\">");
        write(book + "/images/in.png", "picture in the book");
        write(other + "/index.html", "<p>outside secret</p>");
        write(other + "/second.html", "<p>outside secret</p>");
        write(other + "/images/in.png", "picture outside");
        makeSecond(book + "/second.html", *this);
    }
};

} // namespace

// A page that is a device, a pipe, larger than a help page can be or a link out of the book is
// never read whole: the book loads, and the page says why it cannot be shown.
TEST(HelpBook, APageThatCannotBeShownSaysWhyAndNothingIsReadWhole) {
    const struct {
        const char* what;
        std::function<void(const QString& page, const SmallBook&)> make;
    } cases[] = {
        {"a link to an endless device",
         [](const QString& p, const SmallBook&) { QFile::link("/dev/zero", p); }},
        {"a pipe",
         [](const QString& p, const SmallBook&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0);
         }},
        {"larger than a help page",
         [](const QString& p, const SmallBook&) {
             write(p, "<p>" + QByteArray(HelpBook::kPageLimit, 'x') + "</p>");
         }},
        {"a link to a page outside the book",
         [](const QString& p, const SmallBook& b) { QFile::link(b.other + "/second.html", p); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const SmallBook small(test.make);
        HelpBook book;
        QString error;
        ASSERT_TRUE(book.load(small.book, &error)) << error.toStdString();
        ASSERT_EQ(book.pages().size(), 2);
        EXPECT_FALSE(book.pages()[1].unreadable.isEmpty());
        EXPECT_TRUE(book.pages()[1].text.isEmpty());
        EXPECT_TRUE(book.search(QStringLiteral("secret")).isEmpty());
        HelpViewerWindow viewer(book);
        viewer.showPage(1);
        EXPECT_EQ(viewer.currentPage(), 1);
        const QString shown = viewer.browser()->toPlainText();
        EXPECT_TRUE(shown.contains(QStringLiteral("このページは表示できません")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(book.pages()[1].unreadable));
        EXPECT_LT(shown.size(), 1000);
    }
}

// Links, pictures and back-and-forth never leave the book, whatever a page's link spells: a file
// outside named like a page of the book is not that page.
TEST(HelpViewer, LinksAndPicturesOutOfTheBookStayOut) {
    const SmallBook small([](const QString& p, const SmallBook&) { write(p, "<p>second</p>"); });
    HelpBook book;
    ASSERT_TRUE(book.load(small.book));
    EXPECT_EQ(book.pageNamed(small.other + "/index.html"), -1);
    EXPECT_EQ(book.pageNamed(small.book + "/../book/second.html"), 1);
    HelpViewerWindow viewer(book);
    ASSERT_EQ(viewer.currentPage(), 0);
    const QString title = viewer.windowTitle();
    for (const char* link : {"../other/index.html", "../other/second.html",
                             "../../../../../../../../../tmp/../etc/passwd"}) {
        SCOPED_TRACE(link);
        emit viewer.browser()->anchorClicked(QUrl(link));
        EXPECT_EQ(viewer.currentPage(), 0);
        EXPECT_EQ(viewer.windowTitle(), title);
        EXPECT_FALSE(viewer.browser()->toPlainText().contains(QStringLiteral("secret")));
    }
    QTextBrowser& view = *viewer.browser();
    EXPECT_EQ(view.loadResource(QTextDocument::ImageResource, QUrl("images/in.png")).toByteArray(),
              "picture in the book");
    EXPECT_FALSE(
        view.loadResource(QTextDocument::ImageResource, QUrl("../other/images/in.png")).isValid());
    EXPECT_FALSE(view.loadResource(QTextDocument::HtmlResource, QUrl("../other/index.html"))
                     .toString()
                     .contains(QStringLiteral("secret")));
}

TEST(HelpViewer, OpensOnTheFrontPageAndFollowsContentsSearchAndLinks) {
    HelpBook book;
    ASSERT_TRUE(book.load(shippedBook()));
    HelpViewerWindow viewer(book);
    EXPECT_EQ(viewer.currentPage(), 0);
    EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("目次")));
    // The contents page carries the viewer's name as its title: named once.
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Velmarinヘルプ"));
    EXPECT_EQ(viewer.contents()->topLevelItemCount(), 1);
    // Every title of the contents is seen whole.
    viewer.show();
    QApplication::processEvents();
    QTreeWidget* contents = viewer.contents();
    const int shown = contents->viewport()->width();
    contents->header()->setStretchLastSection(false);
    contents->resizeColumnToContents(0);
    EXPECT_GE(shown, contents->columnWidth(0));

    // Search lists the vertical-writing page; choosing the hit shows it and marks it in the contents.
    viewer.searchField()->setText(QStringLiteral("縦書き"));
    ASSERT_GT(viewer.results()->count(), 0);
    EXPECT_TRUE(viewer.results()->isVisibleTo(&viewer));
    emit viewer.results()->itemClicked(viewer.results()->item(0));
    EXPECT_EQ(book.pages()[viewer.currentPage()].file, "vertical.html");
    EXPECT_EQ(viewer.contents()->currentItem()->text(0), book.pages()[viewer.currentPage()].title);
    EXPECT_EQ(viewer.windowTitle(),
              QStringLiteral("Velmarinヘルプ - ") + book.pages()[viewer.currentPage()].title);

    // A link between pages stays in the viewer; back returns.
    emit viewer.browser()->anchorClicked(QUrl("books.html"));
    EXPECT_EQ(book.pages()[viewer.currentPage()].file, "books.html");
    viewer.browser()->backward();
    EXPECT_EQ(book.pages()[viewer.currentPage()].file, "vertical.html");
    // A link out of the book does not replace the page.
    emit viewer.browser()->anchorClicked(QUrl::fromLocalFile("/etc/passwd"));
    EXPECT_EQ(book.pages()[viewer.currentPage()].file, "vertical.html");
}

// The shortcuts page lists every shortcut of the menu bar with the keys the menus show.
TEST(HelpBook, TheShortcutsPageShowsTheMenusOwnKeys) {
    std::map<std::string, std::string> expected; // caption -> keys, in the platform's notation
    std::function<void(const rt::MenuItem&)> walk = [&](const rt::MenuItem& item) {
        for (std::size_t i = 0; i < item.count(); ++i) {
            const rt::MenuItem* child = item.child(i);
            if (!child->shortcut().empty())
                expected[child->text()] =
                    rt::platform::shortcutDisplayText(child->shortcut()).toStdString();
            walk(*child);
        }
    };
    walk(TheMainMenuBar());
    ASSERT_FALSE(expected.empty());

    const QString html = readAll(QDir(shippedBook()).filePath("shortcuts.html"));
    const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    std::map<std::string, std::string> shown;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        shown[match.captured(1).toStdString()] = match.captured(2).toStdString();
    }
    std::string rows;
    for (const auto& [caption, keys] : expected)
        rows += "<tr><td>" + caption + "</td><td>" + keys + "</td></tr>\n";
    EXPECT_EQ(shown, expected) << "the page's rows should read:\n" << rows;
}

// The book's pictures are shown at their own size, never scaled down until the small print in
// them breaks up: a viewer narrower than a picture scrolls sideways instead.
TEST(HelpViewer, PicturesShowAtTheirOwnSizeWithAScrollBar) {
    HelpBook book;
    ASSERT_TRUE(book.load(shippedBook()));
    HelpViewerWindow viewer(book);
    viewer.resize(700, 600);
    viewer.show();
    int pictures = 0;
    for (int page = 0; page < int(book.pages().size()); ++page) {
        viewer.showPage(page);
        QApplication::processEvents();
        for (QTextBlock block = viewer.browser()->document()->begin(); block.isValid();
             block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat()) continue;
                ++pictures;
                const QTextImageFormat image = format.toImageFormat();
                SCOPED_TRACE(image.name().toStdString());
                const QImage picture(QDir(book.folder()).filePath(image.name()));
                ASSERT_FALSE(picture.isNull());
                const qreal shown = image.width() > 0 ? image.width() : picture.width();
                EXPECT_EQ(std::fmod(picture.width(), shown), 0.0)
                    << "drawn " << shown << " wide, the picture is " << picture.width();
                EXPECT_GT(viewer.browser()->horizontalScrollBar()->maximum(), 0);
            }
    }
    EXPECT_GT(pictures, 0);
}
