#pragma once
// A help book: a folder of HTML pages with a contents file that orders them.
//
// contents.txt holds one page a line, "file.html<TAB>title"; two leading blanks per level nest a
// page under the one above it. The first line is the book's front page. Search looks for a text in
// every page's visible text, ignoring letter case and the difference between full-width and
// half-width forms, so "ｒｔｆ" finds "RTF" and "縦書き" finds 縦書き wherever it stands.
#include <QString>
#include <QStringList>
#include <QVector>

struct HelpPage {
    QString file;   // file name inside the book's folder
    QString title;  // as the contents show it
    int level = 0;  // 0 for a top-level entry
    QString text;   // the page's visible text, for searching
};

struct HelpSearchHit {
    int page = -1;       // index into pages()
    QString excerpt;     // the words around the first match
    int matches = 0;     // how often the page holds the text
};

class HelpBook {
public:
    // Reads the book in `folder`. Returns false with a reason in `error` when it has no contents
    // or names a page that is missing.
    bool load(const QString& folder, QString* error = nullptr);

    const QString& folder() const { return folder_; }
    const QVector<HelpPage>& pages() const { return pages_; }
    QString pathOf(int page) const;
    int pageNamed(const QString& file) const;

    // Pages holding `text`, those with most matches first; ties keep the contents' order.
    QVector<HelpSearchHit> search(const QString& text) const;

    // The form searches compare: case folded and full-width letters/digits made half-width.
    static QString searchForm(const QString& text);

private:
    QString folder_;
    QVector<HelpPage> pages_;
    QVector<QString> searchTexts_;
};
