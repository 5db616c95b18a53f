#include "helpviewer/HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

QString readUtf8(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

QString visibleText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

bool HelpBook::load(const QString& folder, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        pages_.clear();
        searchTexts_.clear();
        return false;
    };
    folder_ = folder;
    pages_.clear();
    searchTexts_.clear();
    bool ok = false;
    const QString contents = readUtf8(QDir(folder).filePath("contents.txt"), &ok);
    if (!ok) return fail(QStringLiteral("目次 (contents.txt) がありません: ") + folder);
    for (const QString& raw : contents.split('\n')) {
        QString line = raw;
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) continue;
        int blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ') ++blanks;
        const QStringList fields = line.mid(blanks).split('\t');
        if (fields.size() < 2) return fail(QStringLiteral("目次の行が読めません: ") + line);
        HelpPage page;
        page.file = fields[0].trimmed();
        page.title = fields[1].trimmed();
        page.level = blanks / 2;
        // A page name is a file of the book, never a path out of it.
        if (page.file.contains('/') || page.file.startsWith('.'))
            return fail(QStringLiteral("目次のページ名が正しくありません: ") + page.file);
        const QString html = readUtf8(QDir(folder).filePath(page.file), &ok);
        if (!ok) return fail(QStringLiteral("ページがありません: ") + page.file);
        page.text = visibleText(html);
        searchTexts_.push_back(searchForm(page.title + '\n' + page.text));
        pages_.push_back(page);
    }
    if (pages_.isEmpty()) return fail(QStringLiteral("目次にページがありません: ") + folder);
    return true;
}

QString HelpBook::pathOf(int page) const {
    if (page < 0 || page >= pages_.size()) return {};
    return QDir(folder_).filePath(pages_[page].file);
}

int HelpBook::pageNamed(const QString& file) const {
    const QString name = QFileInfo(file).fileName();
    for (int i = 0; i < pages_.size(); ++i)
        if (pages_[i].file == name) return i;
    return -1;
}

QString HelpBook::searchForm(const QString& text) {
    // NFKC makes full-width Latin and digits half-width (and half-width kana full-width) without
    // touching kanji or kana; the case fold comes after so that "Ｒ" meets "r".
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QVector<HelpSearchHit> HelpBook::search(const QString& text) const {
    QVector<HelpSearchHit> hits;
    const QString needle = searchForm(text.trimmed());
    if (needle.isEmpty()) return hits;
    for (int i = 0; i < pages_.size(); ++i) {
        const QString& haystack = searchTexts_[i];
        qsizetype at = haystack.indexOf(needle);
        if (at < 0) continue;
        HelpSearchHit hit;
        hit.page = i;
        for (qsizetype from = at; from >= 0; from = haystack.indexOf(needle, from + needle.size()))
            ++hit.matches;
        // The excerpt comes from the page as written where the text stands there as typed, else
        // from the folded form that matched.
        const QString& source = pages_[i].text;
        QString from = source;
        qsizetype shown = source.indexOf(text.trimmed(), 0, Qt::CaseInsensitive);
        if (shown < 0) {
            from = haystack;
            shown = at;
        }
        const qsizetype start = std::max<qsizetype>(0, shown - 20);
        hit.excerpt = from.mid(start, needle.size() + 40).simplified();
        if (start > 0) hit.excerpt.prepend(QStringLiteral("…"));
        hits.push_back(hit);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const HelpSearchHit& a, const HelpSearchHit& b) {
        return a.matches > b.matches;
    });
    return hits;
}
