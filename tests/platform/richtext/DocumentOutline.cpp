#include "DocumentOutline.h"

#include "platform/richtext/RichTextProperties.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace richtext::outline {

namespace {

QString norm(QString s) {
    s.replace(QChar::LineSeparator, QLatin1Char(' '));
    s.replace(QChar::Nbsp, QLatin1Char(' '));
    s.replace(QChar::ObjectReplacementCharacter, QStringLiteral("IMG"));
    return s.simplified();
}

struct Para {
    QString list;
    QString text;
    QStringList strong, emph, links;
    QString line() const {
        QString l = QStringLiteral("P|") + list + QLatin1Char('|') + norm(text);
        for (const QString& s : strong) l += QStringLiteral("|**") + norm(s) + QStringLiteral("**");
        for (const QString& s : emph) l += QStringLiteral("|_") + norm(s) + QStringLiteral("_");
        for (const QString& s : links) l += QLatin1Char('|') + s;
        return l;
    }
};

// ---- from a QTextDocument

struct Span {
    QString text;
    bool on = false;
};

void closeSpan(QStringList& list, QString& open) {
    if (!norm(open).isEmpty()) list << open;
    open.clear();
}

Para paraOf(const QTextBlock& block) {
    Para p;
    if (QTextList* l = block.textList()) {
        const auto st = l->format().style();
        const bool ordered = st == QTextListFormat::ListDecimal ||
                             st == QTextListFormat::ListLowerAlpha ||
                             st == QTextListFormat::ListUpperAlpha ||
                             st == QTextListFormat::ListLowerRoman ||
                             st == QTextListFormat::ListUpperRoman;
        p.list = QStringLiteral("L%1%2").arg(l->format().indent()).arg(ordered ? 'o' : 'b');
    }
    QString strong, emph, linkText, href;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat cf = f.charFormat();
        QString t = f.text();
        if (cf.fontCapitalization() == QFont::AllUppercase) t = t.toUpper();
        p.text += t;
        if (cf.fontWeight() >= QFont::DemiBold) strong += t;
        else closeSpan(p.strong, strong);
        if (cf.fontItalic()) emph += t;
        else closeSpan(p.emph, emph);
        const QString h = cf.isAnchor() ? cf.anchorHref() : QString();
        if (h != href) {
            if (!href.isEmpty()) p.links << QStringLiteral("[%1](%2)").arg(norm(linkText), href);
            linkText.clear();
            href = h;
        }
        if (!href.isEmpty()) linkText += t;
    }
    closeSpan(p.strong, strong);
    closeSpan(p.emph, emph);
    if (!href.isEmpty()) p.links << QStringLiteral("[%1](%2)").arg(norm(linkText), href);
    return p;
}

void outlineFrame(QTextFrame::iterator it, QStringList& out);

QString tableOf(QTextTable* t) {
    QStringList rows;
    for (int r = 0; r < t->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columns(); ++c) {
            QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            QStringList inner;
            outlineFrame(cell.begin(), inner);
            cells << inner.join(QLatin1Char(';'));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return QStringLiteral("T{") + rows.join(QLatin1Char('/')) + QLatin1Char('}');
}

void outlineFrame(QTextFrame::iterator it, QStringList& out) {
    for (; !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            out << tableOf(t);
        } else if (it.currentBlock().isValid()) {
            Para p = paraOf(it.currentBlock());
            if (!norm(p.text).isEmpty()) out << p.line();
        }
    }
}

// ---- from pandoc JSON

struct PandocWalker {
    int notes = 0;
    QList<QJsonArray> pendingNotes;

    void inlines(const QJsonArray& a, Para& p, bool strong, bool emph, const QString& href) {
        for (const QJsonValue& v : a) {
            const QJsonObject o = v.toObject();
            const QString t = o.value(QStringLiteral("t")).toString();
            const QJsonValue c = o.value(QStringLiteral("c"));
            auto text = [&](const QString& s) {
                p.text += s;
                if (strong) p.strong.last() += s;
                if (emph) p.emph.last() += s;
                if (!href.isEmpty()) p.links.last() += s;
            };
            if (t == QLatin1String("Str")) text(c.toString());
            else if (t == QLatin1String("Space") || t == QLatin1String("SoftBreak") ||
                     t == QLatin1String("LineBreak"))
                text(QStringLiteral(" "));
            else if (t == QLatin1String("Strong")) {
                if (!strong) p.strong << QString();
                inlines(c.toArray(), p, true, emph, href);
            } else if (t == QLatin1String("Emph")) {
                if (!emph) p.emph << QString();
                inlines(c.toArray(), p, strong, true, href);
            } else if (t == QLatin1String("Link")) {
                p.links << QString();
                const QString url = c.toArray()[2].toArray()[0].toString();
                inlines(c.toArray()[1].toArray(), p, strong, emph, url);
                p.links.last() = QStringLiteral("[%1](%2)").arg(norm(p.links.last()), url);
            } else if (t == QLatin1String("Image")) {
                text(QStringLiteral("IMG"));
            } else if (t == QLatin1String("Note")) {
                ++notes;
                text(QString::number(notes));
                pendingNotes << c.toArray();
            } else if (t == QLatin1String("Span")) {
                inlines(c.toArray()[1].toArray(), p, strong, emph, href);
            } else if (t == QLatin1String("Quoted")) {
                inlines(c.toArray()[1].toArray(), p, strong, emph, href);
            } else if (t == QLatin1String("Code")) {
                text(c.toArray()[1].toString());
            } else if (c.isArray()) {
                inlines(c.toArray(), p, strong, emph, href);
            }
        }
    }

    void finish(Para& p) {
        // Spans are compared trimmed and non-empty, as they come from the document side.
        auto clean = [](QStringList& l) {
            QStringList out;
            for (const QString& s : l)
                if (!norm(s).isEmpty()) out << s;
            l = out;
        };
        clean(p.strong);
        clean(p.emph);
    }

    void blocks(const QJsonArray& a, QStringList& out, const QString& list, int depth) {
        for (const QJsonValue& v : a) {
            const QJsonObject o = v.toObject();
            const QString t = o.value(QStringLiteral("t")).toString();
            const QJsonValue c = o.value(QStringLiteral("c"));
            if (t == QLatin1String("Para") || t == QLatin1String("Plain") ||
                t == QLatin1String("Header")) {
                Para p;
                p.list = list;
                inlines(t == QLatin1String("Header") ? c.toArray()[2].toArray() : c.toArray(), p,
                        false, false, QString());
                finish(p);
                if (!norm(p.text).isEmpty()) out << p.line();
            } else if (t == QLatin1String("BulletList") || t == QLatin1String("OrderedList")) {
                const bool ordered = t == QLatin1String("OrderedList");
                const QJsonArray items = ordered ? c.toArray()[1].toArray() : c.toArray();
                const QString mark = QStringLiteral("L%1%2").arg(depth + 1).arg(ordered ? 'o' : 'b');
                for (const QJsonValue& item : items) blocks(item.toArray(), out, mark, depth + 1);
            } else if (t == QLatin1String("Table")) {
                const QJsonArray arr = c.toArray();
                QStringList rows;
                auto addRows = [&](const QJsonArray& rs) {
                    for (const QJsonValue& r : rs) {
                        QStringList cells;
                        for (const QJsonValue& cell : r.toArray()[1].toArray()) {
                            QStringList inner;
                            blocks(cell.toArray()[4].toArray(), inner, QString(), 0);
                            cells << inner.join(QLatin1Char(';'));
                        }
                        rows << cells.join(QLatin1Char('|'));
                    }
                };
                addRows(arr[3].toArray()[1].toArray());
                for (const QJsonValue& body : arr[4].toArray()) {
                    addRows(body.toArray()[2].toArray());
                    addRows(body.toArray()[3].toArray());
                }
                addRows(arr[5].toArray()[1].toArray());
                out << QStringLiteral("T{") + rows.join(QLatin1Char('/')) + QLatin1Char('}');
            } else if (t == QLatin1String("Div")) {
                blocks(c.toArray()[1].toArray(), out, list, depth);
            } else if (t == QLatin1String("BlockQuote")) {
                blocks(c.toArray(), out, list, depth);
            }
        }
    }
};

} // namespace

QStringList outlineOf(const QTextDocument& document) {
    QStringList out;
    outlineFrame(document.rootFrame()->begin(), out);
    return out;
}

QStringList outlineOfPandocJson(const QByteArray& json) {
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    PandocWalker w;
    QStringList out;
    w.blocks(root.value(QStringLiteral("blocks")).toArray(), out, QString(), 0);
    for (int i = 0; i < w.pendingNotes.size(); ++i) {
        QStringList notes;
        w.blocks(w.pendingNotes[i], notes, QString(), 0);
        // the note's number leads its first paragraph, as \chftn puts it there
        if (!notes.isEmpty()) {
            const int bar = notes[0].indexOf(QLatin1Char('|'), 2);
            notes[0].insert(bar + 1, QString::number(i + 1));
        }
        out << notes;
    }
    return out;
}

QByteArray pandocJson(const QString& path, const QString& format) {
    QProcess p;
    p.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), format, QStringLiteral("-t"),
                                       QStringLiteral("json"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

namespace {

QString dumpChar(const QTextCharFormat& f) {
    QStringList parts;
    parts << fontFamilyOf(f) << QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold) parts << QStringLiteral("b");
    if (f.fontItalic()) parts << QStringLiteral("i");
    if (f.fontStrikeOut()) parts << QStringLiteral("s");
    if (f.underlineStyle()) parts << QStringLiteral("u%1").arg(f.underlineStyle());
    if (f.verticalAlignment()) parts << QStringLiteral("v%1").arg(f.verticalAlignment());
    if (f.fontCapitalization()) parts << QStringLiteral("caps%1").arg(f.fontCapitalization());
    if (f.foreground().style() != Qt::NoBrush) parts << f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush) parts << QStringLiteral("bg") + f.background().color().name();
    if (f.isAnchor()) parts << QStringLiteral("href=") + f.anchorHref();
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        parts << QStringLiteral("img %1x%2 %3")
                     .arg(img.width())
                     .arg(img.height())
                     .arg(img.property(AttachmentFileName).toString());
    }
    return parts.join(QLatin1Char(','));
}

QString dumpBlock(const QTextBlock& b, const QTextDocument& doc) {
    const QTextBlockFormat f = b.blockFormat();
    QString s = QStringLiteral("B[");
    if (f.hasProperty(QTextFormat::BlockAlignment)) s += QStringLiteral("a%1 ").arg(int(f.alignment()));
    s += QStringLiteral("m%1,%2,%3,%4,%5 ")
             .arg(f.leftMargin()).arg(f.rightMargin()).arg(f.textIndent())
             .arg(f.topMargin()).arg(f.bottomMargin());
    if (f.hasProperty(QTextFormat::LineHeightType))
        s += QStringLiteral("lh%1/%2 ").arg(f.lineHeight()).arg(f.lineHeightType());
    for (const auto& t : f.tabPositions()) s += QStringLiteral("tab%1/%2 ").arg(t.position).arg(t.type);
    if (f.headingLevel()) s += QStringLiteral("h%1 ").arg(f.headingLevel());
    if (f.pageBreakPolicy()) s += QStringLiteral("pb ");
    if (QTextList* l = b.textList()) {
        const QTextListFormat lf = l->format();
        s += QStringLiteral("list%1/%2/%3 ").arg(lf.style()).arg(lf.indent()).arg(l->itemNumber(b));
        if (lf.style() <= QTextListFormat::ListDecimal && lf.style() >= QTextListFormat::ListLowerAlpha)
            s += lf.numberPrefix() + QLatin1Char('#') + lf.numberSuffix() + QLatin1Char(' ');
        s += lf.property(ListMarkerName).toString();
    }
    s += QStringLiteral("] ");
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        s += QStringLiteral("{") + dumpChar(fr.charFormat()) + QStringLiteral("}") + fr.text();
        if (fr.charFormat().isImageFormat())
            s += QStringLiteral("<%1>").arg(imageBytes(&doc, fr.charFormat().toImageFormat()).size());
    }
    return s;
}

void dumpFrame(QTextFrame::iterator it, const QTextDocument& doc, QStringList& out) {
    for (; !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            const QTextTableFormat tf = t->format();
            QString head = QStringLiteral("TABLE %1x%2 border%3 align%4 widths")
                               .arg(t->rows()).arg(t->columns()).arg(tf.border()).arg(int(tf.alignment()));
            for (const QTextLength& l : tf.columnWidthConstraints())
                head += QStringLiteral(" %1:%2").arg(l.type()).arg(l.rawValue());
            out << head;
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    QTextTableCell cell = t->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c) continue;
                    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    out << QStringLiteral("CELL %1,%2 span%3x%4 va%5 bg%6 pad%7")
                               .arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan())
                               .arg(cf.verticalAlignment())
                               .arg(cf.background().style() != Qt::NoBrush ? cf.background().color().name() : QString())
                               .arg(cf.leftPadding());
                    dumpFrame(cell.begin(), doc, out);
                }
            out << QStringLiteral("END TABLE");
        } else if (it.currentBlock().isValid()) {
            out << dumpBlock(it.currentBlock(), doc);
        }
    }
}

} // namespace

QString dumpOf(const QTextDocument& document) {
    QStringList out;
    dumpFrame(document.rootFrame()->begin(), document, out);
    return out.join(QLatin1Char('\n'));
}

} // namespace richtext::outline
