#include "platform/richtext/ListNumbering.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TableChain.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace richtext {

namespace {

int startOf(const QTextListFormat& f) {
    return f.hasProperty(ListStartNumber) ? f.intProperty(ListStartNumber) : 1;
}

QString bulletOf(const QTextListFormat& f) {
    const QString text = f.stringProperty(ListBulletText);
    if (!text.isEmpty()) return text;
    const QString own = f.property(ListMarkerName).toString();
    if (own == QLatin1String("hyphen")) return QString(QChar(0x2043));
    if (own == QLatin1String("check")) return QString(QChar(0x2713));
    if (own == QLatin1String("diamond")) return QString(QChar(0x25C6));
    if (own == QLatin1String("circle") || f.style() == QTextListFormat::ListCircle)
        return QString(QChar(0x25E6));
    if (own == QLatin1String("square") || f.style() == QTextListFormat::ListSquare)
        return QString(QChar(0x25AA));
    return QString(QChar(0x2022));
}

} // namespace

bool isNumberedStyle(QTextListFormat::Style style) {
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
           style == QTextListFormat::ListUpperRoman;
}

QString listNumberText(const QTextListFormat& f, int n) {
    QString num;
    switch (f.style()) {
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        int v = std::max(1, n);
        while (v > 0) {
            --v;
            num.prepend(QChar('a' + v % 26));
            v /= 26;
        }
        if (f.style() == QTextListFormat::ListUpperAlpha) num = num.toUpper();
        break;
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        static const std::pair<int, const char*> r[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        int v = std::clamp(n, 1, 3999);
        for (const auto& [val, s] : r)
            while (v >= val) {
                num += QLatin1String(s);
                v -= val;
            }
        if (f.style() == QTextListFormat::ListUpperRoman) num = num.toUpper();
        break;
    }
    default: num = QString::number(n); break;
    }
    return num;
}

QString listNumberSuffix(const QTextListFormat& f) {
    return f.hasProperty(QTextFormat::ListNumberSuffix) ? f.numberSuffix() : QStringLiteral(".");
}

QString listMarkerText(const QTextListFormat& f, int number, const QStringList& levelNumbers) {
    if (!isNumberedStyle(f.style())) return bulletOf(f);
    const QString pattern = f.stringProperty(ListLevelText);
    if (pattern.isEmpty()) return f.numberPrefix() + listNumberText(f, number) + listNumberSuffix(f);
    const int own = std::clamp(f.indent() - 1, 0, 8);
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%') || i + 1 == pattern.size()) {
            text += c;
            continue;
        }
        const QChar next = pattern[++i];
        const int level = next.digitValue() - 1;
        if (level < 0 || level > 8) {
            text += next; // %% and what is no placeholder
        } else if (level == own) {
            text += listNumberText(f, number);
        } else {
            text += level < levelNumbers.size() ? levelNumbers[level] : QStringLiteral("1");
        }
    }
    return text;
}

bool hasMarkerOfItsOwn(const QTextListFormat& f) {
    return f.hasProperty(ListLevelText) || f.hasProperty(ListBulletText);
}

ListNumbering::Part ListNumbering::partOf(QTextList* list) {
    const auto known = parts_.constFind(list);
    if (known != parts_.constEnd()) return *known;
    Part part;
    const QTextListFormat f = list->format();
    if (!f.hasProperty(ListChain)) {
        part.start = startOf(f);
    } else {
        if (!chainsRead_) {
            // Each list once, in the order of its first item.
            QList<QTextList*> lists = document_->findChildren<QTextList*>();
            lists.erase(std::remove_if(lists.begin(), lists.end(),
                                       [](QTextList* l) { return l->count() == 0; }),
                        lists.end());
            std::sort(lists.begin(), lists.end(), [](QTextList* a, QTextList* b) {
                return a->item(0).position() < b->item(0).position();
            });
            for (QTextList* l : lists)
                if (l->format().hasProperty(ListChain))
                    chains_[l->format().intProperty(ListChain)].append(l);
            chainsRead_ = true;
        }
        const QList<QTextList*>& chain = chains_.value(f.intProperty(ListChain));
        int next = chain.isEmpty() ? 1 : startOf(chain.front()->format());
        for (QTextList* l : chain) {
            if (l == list) break;
            next += l->count();
        }
        part.start = next;
    }
    parts_.insert(list, part);
    return part;
}

int ListNumbering::number(const QTextBlock& block) {
    QTextList* list = block.textList();
    if (!list) return 0;
    return partOf(list).start + list->itemNumber(block);
}

QString ListNumbering::marker(const QTextBlock& block) {
    QTextList* list = block.textList();
    if (!list) return {};
    const QTextListFormat f = list->format();
    if (!f.hasProperty(ListLevelText)) return listMarkerText(f, number(block));
    return listMarkerText(f, number(block), levelNumbers(block, f));
}

QStringList ListNumbering::levelNumbers(const QTextBlock& block, const QTextListFormat& format) {
    // The nearest item of each level above, back to the list's first level: a level's item ends
    // the numbering of the deeper levels before it.
    const int own = std::clamp(format.indent() - 1, 0, 8);
    QStringList numbers(own, QStringLiteral("1"));
    if (!format.hasProperty(ListFamily)) return numbers;
    const int family = format.intProperty(ListFamily);
    int wanted = own - 1;
    int steps = 0;
    constexpr int kMostSteps = 100000; // an item far from its parents: their numbers as 1
    for (QTextBlock b = block.previous(); b.isValid() && wanted >= 0 && steps < kMostSteps;
         b = b.previous(), ++steps) {
        QTextList* list = b.textList();
        if (!list) continue;
        const QTextListFormat f = list->format();
        if (!f.hasProperty(ListFamily) || f.intProperty(ListFamily) != family) continue;
        const int level = std::clamp(f.indent() - 1, 0, 8);
        if (level > wanted) continue;
        numbers[level] = listNumberText(f, number(b));
        wanted = level - 1;
    }
    return numbers;
}

bool qtNumbersListRight(QTextList* list) {
    const QTextListFormat f = list->format();
    if (hasMarkerOfItsOwn(f)) return false;
    return !isNumberedStyle(f.style()) ||
           (!f.hasProperty(ListChain) && startOf(f) == 1);
}

void takeOverListMarkers(QTextList* list) {
    for (int i = 0; i < list->count(); ++i) {
        const QTextBlock block = list->item(i);
        QTextBlockFormat format = block.blockFormat();
        if (drawsOwnListMarker(block)) continue;
        format.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
        QTextCursor(block).setBlockFormat(format);
    }
}

bool drawsOwnListMarker(const QTextBlock& block) {
    const QTextBlockFormat f = block.blockFormat();
    return block.textList() && f.hasProperty(QTextFormat::ListStyle) &&
           f.intProperty(QTextFormat::ListStyle) == QTextListFormat::ListStyleUndefined;
}

QString plainTextWithListMarkers(const QTextDocument* document, int from, int to) {
    const int end = document->characterCount() - 1;
    if (to < 0 || to > end) to = end;
    from = std::clamp(from, 0, to);
    ListNumbering numbering(document);
    const QList<int> joints = tableJointPositions(document);
    QString text;
    bool first = true;
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        // The joint between two parts of a long table is no paragraph of the text.
        if (!first && std::binary_search(joints.cbegin(), joints.cend(), start)) continue;
        if (!first) text += QLatin1Char('\n');
        first = false;
        // A range that ends where a paragraph begins takes its break, not its marker.
        if (start >= to && start > from) break;
        if (block.textList() && start >= from) text += numbering.marker(block) + QLatin1Char('\t');
        const int last = start + block.length() - 1; // the paragraph's end, before its break
        const int a = std::max(from, start) - start;
        const int b = std::min(to, last) - start;
        if (b > a) text += block.text().mid(a, b - a);
        if (last >= to) break;
    }
    // As toPlainText writes them; a picture is no text.
    for (QChar& c : text) {
        if (c == QChar::Nbsp) c = QLatin1Char(' ');
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace richtext
