#pragma once
// A help book: a folder of HTML pages with a contents file that orders them.
//
// contents.txt holds one page a line, "file.html<TAB>title"; two leading blanks per level nest a
// page under the one above it. The first line is the book's front page. Search looks for a text in
// every page's visible text, ignoring letter case and the difference between full-width and
// half-width forms, so "ｒｔｆ" finds "RTF" and "縦書き" finds 縦書き wherever it stands.
//
// Only regular files inside the book's folder (links resolved) are read, each up to a bound: a
// page that is too large, a device or pipe, or a link out of the book is shown as a page that
// says so.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct HelpPage {
    QString file;       // file name inside the book's folder
    QString title;      // as the contents show it
    int level = 0;      // 0 for a top-level entry
    QString text;       // the page's visible text, for searching
    QString unreadable; // why the page cannot be shown; empty when it can
};

struct HelpSearchHit {
    int page = -1;       // index into pages()
    QString excerpt;     // the words around the first match
    int matches = 0;     // how often the page holds the text
};

class HelpBook {
public:
    // The most one page (or the contents) and one picture or style sheet may hold.
    static constexpr qint64 kPageLimit = 2 << 20;
    static constexpr qint64 kPictureLimit = 16 << 20;

    // Reads the book in `folder`. Returns false with a reason in `error` when it has no contents
    // or names a page that is missing.
    bool load(const QString& folder, QString* error = nullptr);

    const QString& folder() const { return folder_; }
    const QVector<HelpPage>& pages() const { return pages_; }
    QString pathOf(int page) const;
    // The page at a path: a file of the book's own folder that the contents name; -1 for anything
    // else, a file of the same name in another folder included.
    int pageNamed(const QString& path) const;

    // The page's HTML as the book holds it now, or a page that says why it cannot be shown.
    QString pageHtml(int page) const;
    // The bytes of a file inside the book (a picture, a style sheet), if it is a regular file of
    // at most limit bytes; why not, otherwise.
    std::optional<QByteArray> fileInBook(const QString& path, qint64 limit,
                                         QString* why = nullptr) const;
    // A page that says the named page cannot be shown, and why.
    static QString messagePage(const QString& title, const QString& why);

    // Pages holding `text`, those with most matches first; ties keep the contents' order.
    QVector<HelpSearchHit> search(const QString& text) const;

    // The form searches compare: case folded and full-width letters/digits made half-width.
    static QString searchForm(const QString& text);

private:
    QString folder_;
    QString canonicalFolder_;
    QVector<HelpPage> pages_;
    QVector<QString> searchTexts_;
};
