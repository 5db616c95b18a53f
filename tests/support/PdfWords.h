#pragma once
// The words of a PDF's text layer with their boxes, as pdftotext reads them, for tests that check
// where text stands on the pages.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include <string>
#include <vector>

// The words of a PDF's text layer with their boxes (points, y down), page by page.
struct PdfWord {
    QString text;
    QRectF box;
};
inline std::vector<std::vector<PdfWord>> pdfWords(const QByteArray& pdf,
                                                  const std::string& folder) {
    const QString path = QString::fromStdString(folder + "/words.pdf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(pdf);
    file.close();
    QProcess p;
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", path, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::vector<PdfWord>> pages;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty()) continue;
        pages.back().push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return pages;
}

// The box of the first word holding the text, on the page.
inline QRectF boxOf(const std::vector<PdfWord>& page, const QString& text) {
    for (const PdfWord& w : page)
        if (w.text.contains(text)) return w.box;
    return {};
}

// Whether the tools that read PDFs back are there.
inline bool hasPdfTools() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}
