#include "helpviewer/HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A regular file's bytes, at most limit of them; a device or pipe is refused before a byte is read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* why) {
    const auto refuse = [why](const QString& reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(QStringLiteral("ファイルを開けません。"));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("通常のファイルではありません。"));
    }
    const QString tooLarge =
        QStringLiteral("ファイルが大きすぎます (%1 KB を超えています)。").arg(limit / 1024);
    if (st.st_size > limit) {
        ::close(fd);
        return refuse(tooLarge);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(QStringLiteral("ファイルを開けません。"));
    }
    QByteArray data = file.read(limit + 1); // a file that grew since is still held to the bound
    if (data.size() > limit) return refuse(tooLarge);
    return data;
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
    canonicalFolder_ = QFileInfo(folder).canonicalFilePath();
    pages_.clear();
    searchTexts_.clear();
    const std::optional<QByteArray> contents =
        fileInBook(QDir(folder).filePath("contents.txt"), kPageLimit);
    if (!contents) return fail(QStringLiteral("目次 (contents.txt) がありません: ") + folder);
    for (const QString& raw : QString::fromUtf8(*contents).split('\n')) {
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
        const QString path = QDir(folder).filePath(page.file);
        if (!QFileInfo::exists(path))
            return fail(QStringLiteral("ページがありません: ") + page.file);
        // A page that cannot be read stays in the contents and shows why when it is chosen.
        if (const std::optional<QByteArray> html = fileInBook(path, kPageLimit, &page.unreadable))
            page.text = visibleText(QString::fromUtf8(*html));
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

int HelpBook::pageNamed(const QString& path) const {
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder != canonicalFolder_) return -1;
    const QString name = info.fileName();
    for (int i = 0; i < pages_.size(); ++i)
        if (pages_[i].file == name) return i;
    return -1;
}

QString HelpBook::pageHtml(int page) const {
    if (page < 0 || page >= pages_.size()) return {};
    QString why = pages_[page].unreadable;
    if (why.isEmpty())
        if (const std::optional<QByteArray> html = fileInBook(pathOf(page), kPageLimit, &why))
            return QString::fromUtf8(*html);
    return messagePage(pages_[page].title, why);
}

std::optional<QByteArray> HelpBook::fileInBook(const QString& path, qint64 limit,
                                               QString* why) const {
    // Links resolved: what the path finally names must lie in the book's folder.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) {
        if (why) *why = QStringLiteral("ファイルがありません。");
        return std::nullopt;
    }
    if (canonicalFolder_.isEmpty() || !real.startsWith(canonicalFolder_ + '/')) {
        if (why) *why = QStringLiteral("ヘルプブックの外にあるファイルです。");
        return std::nullopt;
    }
    return readRegularFile(real, limit, why);
}

QString HelpBook::messagePage(const QString& title, const QString& why) {
    return QStringLiteral("<html><body><h1>%1</h1><p>このページは表示できません。</p><p>%2</p>"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), why.toHtmlEscaped());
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
