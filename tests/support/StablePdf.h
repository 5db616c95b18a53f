#pragma once
// PDF data without what differs from one writing to the next: the creation date, the file's id,
// and the byte offsets of its cross-reference table, so that two writings of the same pages
// compare equal.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

inline QByteArray stablePdf(const QByteArray& pdf) {
    QString text = QString::fromLatin1(pdf);
    text.remove(QRegularExpression(QStringLiteral("/CreationDate \\([^)]*\\)")));
    text.remove(QRegularExpression(QStringLiteral("/ID \\[[^\\]]*\\]")));
    text.remove(QRegularExpression(QStringLiteral("<xmp:CreateDate>[^<]*</xmp:CreateDate>")));
    text.remove(QRegularExpression(QStringLiteral("xmpMM:DocumentID>[^<]*<")));
    text.remove(QRegularExpression(QStringLiteral("startxref\\s+\\d+")));
    text.remove(QRegularExpression(QStringLiteral("\\d{10} 00000 n")));
    return text.toLatin1();
}
