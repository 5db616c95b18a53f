// The office corpus (tests/corpus/office): documents that an office suite wrote as RTF, each beside
// that suite's own text export of the same RTF. The editor's text export must say what the suite
// says, as closely as each file's figure holds today, and RTF written back must read as the same
// text. scripts/compare-office-corpus adds the drawn pages, where the suite is installed.

#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace richtext;

namespace {

const QString kOffice = QStringLiteral(VELMARIN_SOURCE_DIR "/tests/corpus/office");

// Files whose text is known to differ from the suite's, with the least similarity they keep and
// why; every other file keeps 0.97.
const std::map<QString, std::pair<double, const char*>> kKnownDifferences = {
    {QStringLiteral("mammoth-endnotes"), {0.25, "notes are kept, after the text"}},
    {QStringLiteral("mammoth-footnotes"), {0.25, "notes are kept, after the text"}},
    {QStringLiteral("mammoth-footnote-hyperlink"), {0.0, "notes are kept, after the text"}},
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blanks and line breaks folded to one blank, the byte-order mark and picture marks left out.
QString folded(QString text) {
    text.remove(QChar(0xfeff)).remove(QChar::ObjectReplacementCharacter);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" ")).trimmed();
}

// 2 × the longest common subsequence of the two texts over their summed length.
double similarity(const QString& a, const QString& b) {
    if (a.isEmpty() && b.isEmpty()) return 1.0;
    std::vector<int> row(b.size() + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = 0;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = a[i - 1] == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return 2.0 * row[b.size()] / double(a.size() + b.size());
}

QString editorText(const QByteArray& rtf) {
    QTextDocument doc;
    if (!readRtf(rtf, &doc).ok) return QStringLiteral("(not read)");
    return plainTextWithListMarkers(&doc);
}

} // namespace

TEST(OfficeCorpus, TextAsTheSuiteExportsItAndTheSameAfterAWrite) {
    const QStringList files = QDir(kOffice + "/rtf").entryList({"*.rtf"}, QDir::Files);
    ASSERT_GE(files.size(), 40) << kOffice.toStdString();
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        SCOPED_TRACE(name.toStdString());
        const QByteArray rtf = bytesOf(kOffice + "/rtf/" + file);
        const QString theirs = QString::fromUtf8(bytesOf(kOffice + "/text/" + name + ".txt"));
        const QString ours = editorText(rtf);
        const auto known = kKnownDifferences.find(name);
        const double least = known == kKnownDifferences.end() ? 0.97 : known->second.first;
        EXPECT_GE(similarity(folded(ours), folded(theirs)), least)
            << "ours:   " << folded(ours).toStdString() << "\ntheirs: "
            << folded(theirs).toStdString();

        QTextDocument doc;
        ASSERT_TRUE(readRtf(rtf, &doc).ok);
        EXPECT_EQ(folded(editorText(writeRtf(&doc))).toStdString(), folded(ours).toStdString())
            << "written back";
    }
}
