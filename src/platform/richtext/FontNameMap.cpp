#include "platform/richtext/FontNameMap.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

#include <mutex>

namespace richtext {

namespace {

const QString kMincho = QStringLiteral("Noto Serif CJK JP");
const QString kGothic = QStringLiteral("Noto Sans CJK JP");

// The names of the settings dialog's font table and the faces Cocoa writes for them, exactly.
const QHash<QString, QString>& exactNames() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")},
        {QStringLiteral("Helvetica Neue"), QStringLiteral("Nimbus Sans")},
        {QStringLiteral("HelveticaNeue"), QStringLiteral("Nimbus Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Nimbus Sans")},
        {QStringLiteral("Times"), QStringLiteral("Nimbus Roman")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman")},
        {QStringLiteral("Times-Roman"), QStringLiteral("Nimbus Roman")},
        {QStringLiteral("Courier"), QStringLiteral("Nimbus Mono PS")},
        {QStringLiteral("Courier New"), QStringLiteral("Nimbus Mono PS")},
        {QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("Monaco"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("Osaka"), kGothic},
        {QStringLiteral("Osaka-Mono"), QStringLiteral("Noto Sans Mono CJK JP")},
        {QStringLiteral("クレー"), kGothic},
        {QStringLiteral("Klee"), kGothic},
        {QStringLiteral("ヒラギノ角ゴ StdN"), kGothic},
        {QStringLiteral("ヒラギノ角ゴシック"), kGothic},
        {QStringLiteral("ヒラギノ丸ゴ ProN"), kGothic},
        {QStringLiteral("ヒラギノ明朝 ProN"), kMincho},
        {QStringLiteral("筑紫A丸ゴシック"), kGothic},
        {QStringLiteral("筑紫B丸ゴシック"), kGothic},
        {QStringLiteral("凸版文久ゴシック"), kGothic},
        {QStringLiteral("凸版文久見出しゴシック"), kGothic},
        {QStringLiteral("凸版文久見出し明朝"), kMincho},
        {QStringLiteral("凸版文久明朝"), kMincho},
        {QStringLiteral("游ゴシック体"), kGothic},
        {QStringLiteral("游教科書体"), kMincho},
        {QStringLiteral("游教科書体 横用"), kMincho},
        {QStringLiteral("游明朝体"), kMincho},
        {QStringLiteral("游明朝体+36ポかな"), kMincho},
    };
    return map;
}

// Names not in the table are judged by what they say of themselves: PostScript names of the
// Japanese families (HiraMinProN-W3, YuGo-Medium) and the Windows ones (ＭＳ 明朝, MS Gothic).
QString byKeyword(const QString& name) {
    static const char* const minchoWords[] = {"明朝", "Mincho", "Min", "教科書", "Kyokasho",
                                              "Serif", "Ming", "宋", "Song"};
    static const char* const gothicWords[] = {"ゴシック", "角ゴ", "丸ゴ", "Gothic", "Kaku",
                                              "Maru", "Gyo", "Sans", "Meiryo", "メイリオ",
                                              "Osaka", "Tsukushi", "Klee", "YuGo", "Hiragino"};
    for (const char* w : minchoWords)
        if (name.contains(QString::fromUtf8(w), Qt::CaseSensitive)) return kMincho;
    for (const char* w : gothicWords)
        if (name.contains(QString::fromUtf8(w), Qt::CaseSensitive)) return kGothic;
    if (name.startsWith(QLatin1String("Helvetica"))) return QStringLiteral("Nimbus Sans");
    if (name.startsWith(QLatin1String("Times"))) return QStringLiteral("Nimbus Roman");
    if (name.startsWith(QLatin1String("Courier"))) return QStringLiteral("Nimbus Mono PS");
    return {};
}

constexpr qsizetype kCachedNames = 4096;

bool fontDatabaseUsable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Whether a family is installed, from the font database's list read once: asking the database
// each time costs a search through the platform's aliases.
bool isInstalled(const QString& family) {
    static const QSet<QString> installed = [] {
        QSet<QString> folded;
        for (const QString& f : QFontDatabase::families()) folded.insert(f.toCaseFolded());
        return folded;
    }();
    return installed.contains(family.toCaseFolded());
}

} // namespace

QString FontNameMap::installedFace(const QString& documentName) {
    if (documentName.isEmpty()) return documentName;
    static std::mutex lock;
    static QHash<QString, QString> cache;
    static QHash<QString, bool> installed; // of the faces names are mapped to
    std::lock_guard guard(lock);
    auto it = cache.constFind(documentName);
    if (it != cache.constEnd()) return *it;

    // A name that maps to nothing stands for itself whether it is installed or not, so only
    // the names that map to a face cost a question to the font database (each one a search
    // through the installed families and the platform's aliases).
    const bool known = exactNames().contains(documentName);
    QString face = known ? exactNames().value(documentName) : byKeyword(documentName);
    if (!face.isEmpty() && fontDatabaseUsable()) {
        if (!known && isInstalled(documentName)) {
            face = documentName;
        } else {
            if (!installed.contains(face)) installed.insert(face, isInstalled(face));
            if (!installed.value(face)) face = documentName;
        }
    }
    if (face.isEmpty()) face = documentName;
    // Documents name few fonts; one that names thousands does not keep them all for the session.
    if (cache.size() >= kCachedNames) cache.clear();
    cache.insert(documentName, face);
    return face;
}

QStringList FontNameMap::fontFamilies(const QString& documentName) {
    const QString face = installedFace(documentName);
    if (face.isEmpty() || face == documentName) return {documentName};
    return {documentName, face};
}

QStringList FontNameMap::renderingFamilies(const QString& documentName) {
    if (documentName.isEmpty() || !fontDatabaseUsable() || isInstalled(documentName))
        return {documentName};
    const QString face = installedFace(documentName);
    if (face != documentName && isInstalled(face)) return {face};
    static std::mutex lock;
    static QSet<QString> matched;
    {
        std::lock_guard guard(lock);
        if (matched.contains(documentName)) return {documentName};
        if (matched.size() < kMatchedNames) {
            matched.insert(documentName);
            return {documentName};
        }
    }
    const QString kind = byKeyword(documentName);
    if (!kind.isEmpty() && isInstalled(kind)) return {kind};
    return {};
}

QString FontNameMap::documentName(const QStringList& families) {
    return families.isEmpty() ? QString() : families.first();
}

} // namespace richtext
