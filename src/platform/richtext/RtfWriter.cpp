#include "platform/richtext/RtfWriter.h"

#include "platform/richtext/CharacterKinds.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/TableChain.h"
#include "platform/richtext/TableGrid.h"
#include "platform/richtext/TextLengths.h"
#include "platform/richtext/TextSizeRange.h"

#include <QBuffer>
#include <QColor>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>
#include <variant>
#include <vector>

namespace richtext {

namespace {

constexpr double kTextWidthTwips = 9360; // A4 less 1-inch margins: the width automatic columns share

struct Written {
    int font = -1, size = -1, fg = -1, bg = -1, ulColor = -1;
    int bold = -1, italic = -1, strike = -1, underline = -1, valign = -1, caps = -1;
    // What \dbch\af and \afs last said: readers that give CJK text the associated font and size
    // take these for it.
    int cjkFont = -1, cjkSize = -1;
};

// Appends a word of the reader's table: a toggle bare when on, as the reader takes it bare, and
// with 0 when off; a value word with its number; any other word bare.
void appendWord(QByteArray& out, const ControlWord& word, int value = 0) {
    out += '\\';
    out.append(word.name.data(), static_cast<qsizetype>(word.name.size()));
    if (word.kind == WordKind::Value || (word.kind == WordKind::Toggle && value != word.value))
        out += QByteArray::number(value);
}

const ControlWord& underlineWord(int style) {
    switch (style) {
    case QTextCharFormat::NoUnderline: return controlWordNamed("ulnone");
    case QTextCharFormat::DotLine: return controlWordNamed("uld");
    case QTextCharFormat::DashUnderline: return controlWordNamed("uldash");
    case QTextCharFormat::DashDotLine: return controlWordNamed("uldashd");
    case QTextCharFormat::DashDotDotLine: return controlWordNamed("uldashdd");
    case QTextCharFormat::WaveUnderline: return controlWordNamed("ulwave");
    default: return controlWordNamed("ul");
    }
}

bool hasDoubleByteText(QStringView text) {
    for (QChar c : text)
        if (charKindOf(c.unicode()) == CharKind::Double) return true;
    return false;
}

struct ListFamily {
    int id;
    std::vector<QTextListFormat> levels; // by level, invalid where unused
};

class Writer {
  public:
    Writer(const QTextDocument* doc, const RtfWriteOptions& o) : doc_(doc), opt_(o) {
        const int end = doc_->characterCount() - 1;
        from_ = std::clamp(o.from, 0, std::max(0, end));
        to_ = o.to < 0 ? end : std::clamp(o.to, from_, end);
        defaultFamily_ = FontNameMap::documentName(doc_->defaultFont().families());
        if (defaultFamily_.isEmpty()) defaultFamily_ = doc_->defaultFont().family();
        // A generic name ("Sans Serif") reads back as whatever another machine makes of it: the
        // family that showed the text is written instead.
        if (isGenericFamily(defaultFamily_) &&
            qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            defaultFamily_ = QFontInfo(doc_->defaultFont()).family();
        if (defaultFamily_.isEmpty() || isGenericFamily(defaultFamily_))
            defaultFamily_ = QStringLiteral("Helvetica");
        defaultSize_ = doc_->defaultFont().pointSizeF() > 0 ? doc_->defaultFont().pointSizeF() : 12;
        fontIndex(defaultFamily_);
    }

    QByteArray run() {
        writeFrame(doc_->rootFrame()->begin(), 0);
        QByteArray out;
        out.reserve(body_.size() + 4096);
        out += "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n"
               "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl";
        for (int i = 0; i < fonts_.size(); ++i) {
            const QString& name = fonts_[i];
            bool wide = false;
            for (QChar c : name) wide = wide || c.unicode() > 0xFF;
            out += "\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (wide ? "128 " : "0 ");
            appendText(out, name);
            out += ';';
        }
        out += "}\n{\\colortbl;";
        QByteArray expanded = "{\\*\\expandedcolortbl;;";
        for (const QColor& c : colors_) {
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
            auto part = [](int v) { return QByteArray::number(std::lround(v * 100000.0 / 255)); };
            expanded += "\\csgenericrgb\\c" + part(c.red()) + "\\c" + part(c.green()) + "\\c" +
                        part(c.blue()) + ';';
        }
        out += "}\n" + expanded + "}\n";
        writeListTable(out);
        out += "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400"
               "\\viewkind0\\deftab" +
               QByteArray::number(twips(defaultTabDistance())) + "\n";
        out += body_;
        out += "}";
        return out;
    }

  private:
    double defaultTabDistance() const {
        const double distance = doc_->defaultTextOption().tabStopDistance();
        return distance > 0 ? distance : kDefaultTabDistance;
    }

    // A length of the document in twips.
    int twips(double units) const { return scale_.toTwips(units); }
    static bool isGenericFamily(const QString& name) {
        static const char* const generic[] = {"Sans Serif", "sans-serif", "Sans", "Serif",
                                              "serif", "Monospace", "monospace", "system-ui"};
        for (const char* g : generic)
            if (name.compare(QLatin1StringView(g), Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    // --- tables of the header

    int fontIndex(const QString& name) {
        auto it = fontIndex_.constFind(name);
        if (it != fontIndex_.constEnd()) return *it;
        const int i = static_cast<int>(fonts_.size());
        fonts_.append(name);
        fontIndex_.insert(name, i);
        return i;
    }

    int colorIndex(const QColor& c) {
        const QRgb key = c.rgb();
        auto it = colorIndex_.constFind(key);
        if (it != colorIndex_.constEnd()) return *it;
        colors_.append(QColor(key));
        const int i = static_cast<int>(colors_.size()); // 0 is "automatic"
        colorIndex_.insert(key, i);
        return i;
    }

    static QString markerName(const QTextListFormat& f) {
        const QString own = f.property(ListMarkerName).toString();
        if (!own.isEmpty()) return own;
        switch (f.style()) {
        case QTextListFormat::ListCircle: return QStringLiteral("circle");
        case QTextListFormat::ListSquare: return QStringLiteral("square");
        case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
        case QTextListFormat::ListLowerAlpha: return QStringLiteral("lower-alpha");
        case QTextListFormat::ListUpperAlpha: return QStringLiteral("upper-alpha");
        case QTextListFormat::ListLowerRoman: return QStringLiteral("lower-roman");
        case QTextListFormat::ListUpperRoman: return QStringLiteral("upper-roman");
        default: return QStringLiteral("disc");
        }
    }

    static bool isNumbered(const QTextListFormat& f) { return isNumberedStyle(f.style()); }

    static QString bulletOf(const QTextListFormat& f) { return listMarkerText(f, 1); }

    static int nfcOf(const QTextListFormat& f) {
        switch (f.style()) {
        case QTextListFormat::ListDecimal: return 0;
        case QTextListFormat::ListUpperRoman: return 1;
        case QTextListFormat::ListLowerRoman: return 2;
        case QTextListFormat::ListUpperAlpha: return 3;
        case QTextListFormat::ListLowerAlpha: return 4;
        default: return 23;
        }
    }

    void writeListTable(QByteArray& out) {
        if (families_.empty()) return;
        out += "{\\*\\listtable";
        int templateId = 1;
        for (const ListFamily& fam : families_) {
            out += "{\\list\\listtemplateid" + QByteArray::number(fam.id) + "\\listhybrid";
            for (size_t level = 0; level < fam.levels.size(); ++level) {
                QTextListFormat f = fam.levels[level];
                if (f.style() == QTextListFormat::ListStyleUndefined) f.setStyle(QTextListFormat::ListDisc);
                const QByteArray nfc = QByteArray::number(nfcOf(f));
                const int start = f.hasProperty(ListStartNumber)
                                      ? f.property(ListStartNumber).toInt()
                                      : 1;
                out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc +
                       "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" +
                       QByteArray::number(start) + "\\levelspace360\\levelindent0";
                // A marker of the level's own is only in the level text.
                if (!hasMarkerOfItsOwn(f)) {
                    out += "{\\*\\levelmarker ";
                    if (isNumbered(f)) appendText(out, f.numberPrefix());
                    out += "\\{";
                    appendText(out, markerName(f));
                    out += "\\}";
                    if (isNumbered(f)) appendText(out, listNumberSuffix(f));
                    out += '}';
                }
                out += "{\\leveltext\\leveltemplateid" + QByteArray::number(templateId++);
                if (isNumbered(f) && f.hasProperty(ListLevelText)) {
                    writeLevelText(out, f.stringProperty(ListLevelText));
                } else if (isNumbered(f)) {
                    const QString pre = f.numberPrefix(), post = listNumberSuffix(f);
                    out += "\\'" + QByteArray::number(pre.size() + post.size() + 1, 16)
                                       .rightJustified(2, '0');
                    appendText(out, pre);
                    out += "\\'" + QByteArray::number(static_cast<int>(level), 16)
                                       .rightJustified(2, '0');
                    appendText(out, post);
                    out += ";}{\\levelnumbers\\'" +
                           QByteArray::number(pre.size() + 1, 16).rightJustified(2, '0') + ";}";
                } else {
                    out += "\\'01";
                    appendText(out, bulletOf(f));
                    out += ";}{\\levelnumbers;}";
                }
                const int li = 720 * static_cast<int>(level + 1);
                out += "\\fi-360\\li" + QByteArray::number(li) + "\\lin" + QByteArray::number(li) +
                       " }";
            }
            out += "{\\listname ;}\\listid" + QByteArray::number(fam.id) + "}\n";
        }
        out += "}\n{\\*\\listoverridetable";
        for (const ListFamily& fam : families_)
            out += "{\\listoverride\\listid" + QByteArray::number(fam.id) +
                   "\\listoverridecount0\\ls" + QByteArray::number(fam.id) + "}";
        out += "}\n";
    }

    // A level text from its ListLevelText: the length, the text with a byte below 9 for each
    // level's number, and the places of those numbers in \levelnumbers.
    static void writeLevelText(QByteArray& out, const QString& pattern) {
        auto hexByte = [](int v) { return "\\'" + QByteArray::number(v, 16).rightJustified(2, '0'); };
        QByteArray text, places;
        int length = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            const int level = c == QLatin1Char('%') && i + 1 < pattern.size()
                                  ? pattern[i + 1].digitValue() - 1
                                  : -2;
            if (level >= 0 && level <= 8) {
                text += hexByte(level);
                places += hexByte(length + 1);
                ++i;
            } else {
                if (c == QLatin1Char('%') && i + 1 < pattern.size()) ++i; // %%
                appendText(text, QStringView(pattern).mid(i, 1));
            }
            ++length;
        }
        out += hexByte(std::min(length, 255)) + text + ";}{\\levelnumbers" + places + ";}";
    }

    // --- text

    // ASCII as is, RTF's specials escaped, everything else as \uc0\uN (pairs for non-BMP).
    static void appendText(QByteArray& out, QStringView text) {
        bool inUnicode = false;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x20 && u < 0x7F) {
                if (u == '\\' || u == '{' || u == '}') out += '\\';
                out += static_cast<char>(u);
                inUnicode = false;
            } else if (u == '\t') {
                out += "\\tab ";
                inUnicode = false;
            } else if (u == QChar::LineSeparator || u == '\n' || u == '\r') {
                out += "\\line ";
                inUnicode = false;
            } else if (u < 0x20) {
                continue;
            } else {
                if (!inUnicode) out += "\\uc0";
                // Digits straight into the output: Japanese text is mostly these, and a
                // temporary QByteArray per character costs more than the rest of the writer.
                char digits[8];
                char* d = digits + sizeof digits;
                *--d = ' ';
                unsigned v = u;
                do {
                    *--d = static_cast<char>('0' + v % 10);
                    v /= 10;
                } while (v);
                out += "\\u";
                out.append(d, digits + sizeof digits - d);
                inUnicode = true;
            }
        }
    }

    // `text`: what follows in this state; its CJK characters take the associated font and size.
    void setState(QByteArray& out, const QTextCharFormat& f, QStringView text = {}) {
        QString family = fontFamilyOf(f);
        if (family.isEmpty()) family = defaultFamily_;
        const double own = boundedTextSize(f.fontPointSize());
        const double pt = own > 0 ? own : boundedTextSize(defaultSize_);
        Written w;
        w.font = fontIndex(family);
        w.size = std::max(1, static_cast<int>(std::lround(pt * 2)));
        w.bold = f.fontWeight() >= QFont::DemiBold;
        w.italic = f.fontItalic();
        w.strike = f.fontStrikeOut();
        w.underline = f.underlineStyle();
        w.valign = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                   : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                               : 0;
        w.caps = f.fontCapitalization() == QFont::SmallCaps      ? 1
                 : f.fontCapitalization() == QFont::AllUppercase ? 2
                                                                 : 0;
        w.fg = f.foreground().style() != Qt::NoBrush ? colorIndex(f.foreground().color()) : 0;
        w.bg = f.background().style() != Qt::NoBrush ? colorIndex(f.background().color()) : 0;
        w.ulColor = f.underlineColor().isValid() && w.underline ? colorIndex(f.underlineColor()) : 0;

        w.cjkFont = cur_.cjkFont;
        w.cjkSize = cur_.cjkSize;
        QByteArray words;
        // Looked at only when the associated ones differ: most runs need no look at their text.
        if ((w.font != cur_.cjkFont || w.size != cur_.cjkSize) && hasDoubleByteText(text)) {
            // The same font and size as associated ones, and \loch after them, so that \f
            // names the Latin letters' font for every reader.
            appendWord(words, controlWordNamed("dbch"));
            appendWord(words, controlWordNamed("af"), w.font);
            appendWord(words, controlWordNamed("afs"), w.size);
            appendWord(words, controlWordNamed("loch"));
            w.cjkFont = w.font;
            w.cjkSize = w.size;
        }
        if (w.font != cur_.font) appendWord(words, controlWordNamed("f"), w.font);
        if (w.size != cur_.size) appendWord(words, controlWordNamed("fs"), w.size);
        if (w.bold != cur_.bold) appendWord(words, controlWordNamed("b"), w.bold);
        if (w.italic != cur_.italic) appendWord(words, controlWordNamed("i"), w.italic);
        if (w.strike != cur_.strike) {
            appendWord(words, controlWordNamed("strike"), w.strike);
            if (w.strike) appendWord(words, controlWordNamed("strikec"), 0);
        }
        if (w.underline != cur_.underline) appendWord(words, underlineWord(w.underline), 1);
        if (w.ulColor != cur_.ulColor) appendWord(words, controlWordNamed("ulc"), w.ulColor);
        if (w.valign != cur_.valign)
            appendWord(words, w.valign == 1   ? controlWordNamed("super")
                              : w.valign == 2 ? controlWordNamed("sub")
                                              : controlWordNamed("nosupersub"));
        if (w.caps != cur_.caps) {
            if (w.caps != 2) appendWord(words, controlWordNamed("scaps"), w.caps == 1);
            if (w.caps != 1) appendWord(words, controlWordNamed("caps"), w.caps == 2);
        }
        if (w.fg != cur_.fg) appendWord(words, controlWordNamed("cf"), w.fg);
        if (w.bg != cur_.bg) appendWord(words, controlWordNamed("cb"), w.bg);
        if (!words.isEmpty()) {
            out += words;
            out += ' ';
        }
        cur_ = w;
    }

    // --- paragraphs

    void paragraphProperties(QByteArray& out, const QTextBlock& block, int level) {
        const QTextBlockFormat f = block.blockFormat();
        out += "\\pard";
        if (level > 0) out += "\\intbl\\itap" + QByteArray::number(level);
        const auto tabs = f.tabPositions();
        for (const QTextOption::Tab& t : tabs) {
            if (t.type == QTextOption::RightTab) out += "\\tqr";
            else if (t.type == QTextOption::CenterTab) out += "\\tqc";
            else if (t.type == QTextOption::DelimiterTab) out += "\\tqdec";
            out += "\\tx" + QByteArray::number(twips(t.position));
        }
        QTextList* list = block.textList();
        if (list) {
            // Where the item's text starts, with the marker a quarter inch before it unless the
            // item places its marker itself.
            const double listIndent = doc_->indentWidth() * std::max(1, list->format().indent());
            const int li = twips(f.leftMargin() + listIndent);
            const int fi = f.hasProperty(ListMarkerOffset)
                               ? twips(f.doubleProperty(ListMarkerOffset))
                               : -360;
            out += "\\li" + QByteArray::number(li) + "\\fi" + QByteArray::number(fi);
        } else {
            if (twips(f.leftMargin())) out += "\\li" + QByteArray::number(twips(f.leftMargin()));
            if (twips(f.textIndent())) out += "\\fi" + QByteArray::number(twips(f.textIndent()));
        }
        if (twips(f.rightMargin())) out += "\\ri" + QByteArray::number(twips(f.rightMargin()));
        if (twips(f.topMargin())) out += "\\sb" + QByteArray::number(twips(f.topMargin()));
        if (twips(f.bottomMargin())) out += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
        if (f.hasProperty(QTextFormat::LineHeightType)) {
            const double h = f.lineHeight();
            switch (f.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                if (std::lround(h) != 100 && h > 0)
                    out += "\\sl" + QByteArray::number(std::lround(h * 240 / 100)) + "\\slmult1";
                break;
            case QTextBlockFormat::FixedHeight:
                out += "\\sl-" + QByteArray::number(twips(h)) + "\\slmult0";
                break;
            case QTextBlockFormat::MinimumHeight:
                out += "\\sl" + QByteArray::number(twips(h)) + "\\slmult0";
                break;
            case QTextBlockFormat::LineDistanceHeight:
                out += "\\slleading" + QByteArray::number(twips(h));
                break;
            default: break;
            }
        }
        if (f.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
            if (a & Qt::AlignHCenter) out += "\\qc";
            else if (a & Qt::AlignJustify) out += "\\qj";
            else if (a & Qt::AlignRight) out += "\\qr";
            else out += "\\ql";
        } else {
            out += "\\ql\\qnatural";
        }
        if (f.layoutDirection() == Qt::RightToLeft) out += "\\rtlpar";
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += "\\pagebb";
        if (f.headingLevel() > 0)
            out += "\\outlinelevel" + QByteArray::number(f.headingLevel() - 1);
        if (hasParagraphBorders(f)) out += paragraphBorderWords(paragraphBorders(f));
        out += "\\pardirnatural\\partightenfactor0\n";
        if (list) writeListMarks(out, block, list);
    }

    // Each side's line, with the space between it and the text.
    QByteArray paragraphBorderWords(const ParagraphBorders& b) {
        const std::pair<const char*, const BorderLine*> sides[] = {
            {"\\brdrt", &b.top}, {"\\brdrl", &b.left}, {"\\brdrb", &b.bottom}, {"\\brdrr", &b.right}};
        QByteArray words;
        for (const auto& [word, line] : sides) {
            if (!line->drawn()) continue;
            words += word + borderStyleWord(line->style) + "\\brdrw" +
                     QByteArray::number(std::max(1, twips(line->width)));
            if (line->color.isValid()) words += "\\brdrcf" + QByteArray::number(colorIndex(line->color));
            if (twips(b.spacing)) words += "\\brsp" + QByteArray::number(twips(b.spacing));
        }
        return words;
    }

    ListFamily& familyFor(QTextList* list) {
        auto it = listFamily_.constFind(list);
        if (it == listFamily_.constEnd()) {
            const QTextListFormat format = list->format();
            const int level = std::clamp(format.indent() - 1, 0, 8);
            const int chain = format.hasProperty(ListChain) ? format.intProperty(ListChain) : 0;
            auto part = chain ? chains_.find(chain) : chains_.end();
            int fam = -1;
            if (part != chains_.end()) {
                // A later part of a long list: the same RTF list, numbered on.
                fam = part->family;
                listOffset_.insert(list, Part{part->first, part->items});
                part->items += list->count();
            } else {
                // A nested list joins the family of the list whose item it follows.
                if (level > 0 && lastFamily_ >= 0 &&
                    static_cast<int>(families_[lastFamily_].levels.size()) <= level + 8)
                    fam = lastFamily_;
                if (fam < 0 || (level == 0)) {
                    fam = static_cast<int>(families_.size());
                    families_.push_back(ListFamily{fam + 1, {}});
                }
                if (chain) chains_.insert(chain, Chain{fam, list->count(), format});
            }
            auto& levels = families_[fam].levels;
            if (static_cast<int>(levels.size()) <= level) levels.resize(level + 1);
            if (levels[level].style() == QTextListFormat::ListStyleUndefined) levels[level] = format;
            it = listFamily_.insert(list, fam);
        }
        lastFamily_ = *it;
        return families_[*it];
    }

    void writeListMarks(QByteArray& out, const QTextBlock& block, QTextList* list) {
        const ListFamily& fam = familyFor(list);
        const int level = std::clamp(list->format().indent() - 1, 0, 8);
        out += "\\ls" + QByteArray::number(fam.id) + "\\ilvl" + QByteArray::number(level);
        // Readers that know no lists still see the marker.
        const QTextListFormat f = list->format();
        QString marker;
        if (isNumbered(f)) {
            // Later parts of a long list count on from the first part written: their own
            // ListStartNumber may be stale once items were added or removed.
            const auto part = listOffset_.constFind(list);
            const QTextListFormat& numbering = part != listOffset_.constEnd() ? part->first : f;
            const int start = numbering.hasProperty(ListStartNumber)
                                  ? numbering.property(ListStartNumber).toInt()
                                  : 1;
            const int offset = part != listOffset_.constEnd() ? part->items : 0;
            const int n = offset + list->itemNumber(block) + start;
            marker = f.hasProperty(ListLevelText) ? numbering_.marker(block) : listMarkerText(f, n);
        } else {
            marker = bulletOf(f);
        }
        cur_.font = -1; // the group below may change the font for readers that show it
        out += "{\\listtext\t";
        appendText(out, marker);
        out += "\t}";
        cur_ = Written();
    }

    void writeImage(QByteArray& out, const QTextImageFormat& f) {
        // A picture kept as an image is encoded once, however often the text shows it; the one
        // array then also tells the package its references apart from new pictures.
        auto cached = imageBytes_.find(f.name());
        if (cached == imageBytes_.end()) cached = imageBytes_.insert(f.name(), imageBytes(doc_, f));
        QByteArray bytes = cached.value();
        if (bytes.isEmpty()) return;
        QString type = imageTypeOf(bytes);
        if (opt_.attachments) {
            QString name = f.property(AttachmentFileName).toString();
            if (name.isEmpty()) name = QStringLiteral("image.") + (type.isEmpty() ? "png" : type);
            name = opt_.attachments(name, bytes);
            if (name.isEmpty()) return;
            out += "{{\\NeXTGraphic ";
            appendText(out, name);
            if (f.width() > 0) out += " \\width" + QByteArray::number(twips(f.width()));
            if (f.height() > 0) out += " \\height" + QByteArray::number(twips(f.height()));
            out += " \\appleattachmentpadding0 \\appleembedtype0 \\appleaqc\n}\\'ac}";
            return;
        }
        if (type != QLatin1String("png") && type != QLatin1String("jpeg")) {
            QImage image = QImage::fromData(bytes);
            if (image.isNull()) return;
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            type = QStringLiteral("png");
        }
        const QSize px = imagePixelSize(bytes);
        out += type == QLatin1String("png") ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        out += "\\picw" + QByteArray::number(px.width()) + "\\pich" + QByteArray::number(px.height());
        if (f.width() > 0) out += "\\picwgoal" + QByteArray::number(twips(f.width()));
        if (f.height() > 0) out += "\\pichgoal" + QByteArray::number(twips(f.height()));
        out += '\n';
        const QByteArray hex = bytes.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            out += hex.mid(i, 128);
            out += '\n';
        }
        out += '}';
    }

    void writeBlockText(QByteArray& out, const QTextBlock& block) {
        QString link;
        Written outside;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int start = std::max(frag.position(), from_);
            const int end = std::min(frag.position() + frag.length(), to_);
            if (start >= end) continue;
            const QTextCharFormat f = frag.charFormat();
            const QString href = f.isAnchor() ? f.anchorHref() : QString();
            if (href != link) {
                if (!link.isEmpty()) {
                    out += "}}";
                    cur_ = outside;
                }
                link = href;
                if (!link.isEmpty()) {
                    outside = cur_;
                    out += "{\\field{\\*\\fldinst{HYPERLINK \"";
                    QString escaped = link;
                    escaped.replace(QLatin1Char('"'), QLatin1String("%22"));
                    appendText(out, escaped);
                    out += "\"}}{\\fldrslt ";
                }
            }
            if (f.isImageFormat()) {
                setState(out, f);
                const int n = end - start;
                for (int i = 0; i < n; ++i) writeImage(out, f.toImageFormat());
                continue;
            }
            const QString text = frag.text();
            const QStringView part = QStringView(text).mid(start - frag.position(), end - start);
            setState(out, f, part);
            if (f.hasProperty(RubyText)) writeRuby(out, f, part);
            else appendText(out, part);
        }
        if (!link.isEmpty()) {
            out += "}}";
            cur_ = outside;
        }
    }

    // A ruby as the EQ field that files keep it in (see RubyText); the field shows nothing of its
    // own but the ruby.
    void writeRuby(QByteArray& out, const QTextCharFormat& f, QStringView base) {
        auto escaped = [](QStringView text) {
            QString e;
            for (QChar c : text) {
                if (c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                    c == QLatin1Char('\\'))
                    e += QLatin1Char('\\');
                e += c;
            }
            return e;
        };
        QString inst = QStringLiteral("EQ ");
        const QString switches = f.stringProperty(RubySwitches).trimmed();
        if (!switches.isEmpty()) inst += switches + QLatin1Char(' ');
        inst += QStringLiteral("\\o");
        const QString alignment = f.stringProperty(RubyAlignment);
        if (!alignment.isEmpty()) inst += QLatin1Char('\\') + alignment;
        inst += QStringLiteral("(\\s\\up ") + QString::number(f.intProperty(RubyRaise)) +
                QLatin1Char('(') + escaped(f.stringProperty(RubyText)) + QStringLiteral("),") +
                escaped(base) + QLatin1Char(')');
        out += "{\\field{\\*\\fldinst ";
        appendText(out, inst);
        out += "}{\\fldrslt }}";
    }

    struct Item {
        QTextBlock block;
        QTextTable* table = nullptr;
    };

    bool inRange(const QTextBlock& b) const {
        return b.position() + b.length() > from_ && b.position() <= to_;
    }
    bool inRange(QTextFrame* f) const {
        return f->lastPosition() >= from_ && f->firstPosition() <= to_;
    }

    void writeFrame(QTextFrame::iterator it, int level, const char* endMark = nullptr) {
        std::vector<Item> items;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* t = qobject_cast<QTextTable*>(child); t && inRange(child))
                    items.push_back({QTextBlock(), t});
            } else if (it.currentBlock().isValid() && (level > 0 || inRange(it.currentBlock()))) {
                items.push_back({it.currentBlock(), nullptr});
            }
        }
        QByteArray& out = body_;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            const bool last = i + 1 == items.size();
            const bool nextIsTable = !last && items[i + 1].table;
            if (item.table) {
                writeTable(item.table, level + 1);
                if (last && endMark) {
                    // the cell still needs its mark at its own level
                    out += "\\pard\\intbl\\itap" + QByteArray::number(level) + ' ';
                    out += endMark;
                }
                continue;
            }
            const QTextBlock& b = item.block;
            // Qt keeps an empty block before a table that opens a frame; it is not text.
            if (i == 0 && nextIsTable && b.length() <= 1) continue;
            const bool afterTable = i > 0 && items[i - 1].table;
            if (last && afterTable && b.length() <= 1 && level == 0) continue;
            // The empty paragraph between two parts of one long table: the rows go on.
            if (afterTable && nextIsTable && b.length() <= 1 &&
                samePartsChain(items[i - 1].table, items[i + 1].table))
                continue;
            paragraphProperties(out, b, level);
            writeBlockText(out, b);
            // An empty paragraph shows its mark's size: the state of the text before must not
            // pass for it.
            if (b.length() <= 1) setState(out, b.charFormat());
            if (last) {
                if (endMark) out += endMark;
            } else if (level == 0) {
                // the mark belongs to the range only when the range goes past the block's end
                if (b.position() + b.length() - 1 < to_) out += "\\par\n";
            } else {
                out += "\\par\n";
            }
        }
        if (items.empty() && endMark) {
            out += "\\pard\\intbl\\itap" + QByteArray::number(level) + ' ';
            out += endMark;
        }
    }

    // A cell as a written row holds it: the grid columns it covers in the row, whether it
    // continues the cell above (a vertical merge) and whether it is written as cells merged side
    // by side. Filler cells (grid positions the row had no cell for) are left out.
    struct RowCell {
        QTextTableCell cell;
        int column = 0, columns = 1;
        bool continued = false;
        bool mergedCells = false;
    };

    static std::vector<RowCell> rowCells(QTextTable* t, int row) {
        std::vector<RowCell> cells;
        for (int c = 0; c < t->columns();) {
            const QTextTableCell cell = t->cellAt(row, c);
            const int columns = std::max(1, cell.column() + cell.columnSpan() - c);
            const QTextCharFormat f = cell.format();
            if (!f.boolProperty(TableCellFiller))
                cells.push_back({cell, c, columns, cell.row() != row,
                                 columns > 1 && f.boolProperty(TableCellMergedCells)});
            c += columns;
        }
        return cells;
    }

    // The table's columns in twips: fixed ones as they are, shares of the text width of the
    // usual text width, and those without a width of their own sharing what is left.
    struct Columns {
        std::vector<double> edges;  // from the table's left edge, one more than columns
        std::vector<int> shareOf;   // per column: its share of the text in 1/50 %, 0 none
        bool shareOfText = false;   // the table is as wide as a share of the text
    };

    Columns columnsOf(QTextTable* t) const {
        const QTextTableFormat tf = t->format();
        const int columns = t->columns();
        Columns result;
        // A table as wide as a share of the text: its columns without widths of their own share
        // it equally, so that the table comes back as wide as it was.
        result.shareOfText =
            tf.width().type() == QTextLength::PercentageLength && tf.width().rawValue() > 0;
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        auto typeOf = [&](int c) {
            return c < widths.size() ? widths[c].type() : QTextLength::VariableLength;
        };
        double fixedSum = 0;
        int autoCount = 0;
        for (int c = 0; c < columns; ++c) {
            if (typeOf(c) == QTextLength::FixedLength) fixedSum += twips(widths[c].rawValue());
            else if (typeOf(c) == QTextLength::PercentageLength)
                fixedSum += widths[c].rawValue() * kTextWidthTwips / 100;
            else ++autoCount;
        }
        const double share =
            autoCount ? std::max(720.0, (kTextWidthTwips - fixedSum) / autoCount) : 0;
        result.edges.push_back(0);
        for (int c = 0; c < columns; ++c) {
            double width = share;
            int shareOf = 0;
            if (typeOf(c) == QTextLength::FixedLength) {
                width = twips(widths[c].rawValue());
            } else if (typeOf(c) == QTextLength::PercentageLength) {
                width = widths[c].rawValue() * kTextWidthTwips / 100;
                shareOf = int(std::lround(widths[c].rawValue() * 50));
            } else if (result.shareOfText) {
                shareOf = int(std::lround(5000.0 / autoCount));
            } else {
                shareOf = -1; // automatic
            }
            result.edges.push_back(result.edges.back() + width);
            result.shareOf.push_back(shareOf);
        }
        return result;
    }

    // Where the table's left edge stands, in twips from the text's.
    int tableLeft(QTextTable* t) const {
        const QTextTableFormat tf = t->format();
        return twips(tf.hasProperty(TableLeftEdge) ? tf.doubleProperty(TableLeftEdge)
                                                   : tf.leftMargin());
    }

    QByteArray rowDefinition(QTextTable* t, int level, const Columns& columns,
                             const std::vector<RowCell>& cells) {
        const QTextTableFormat tf = t->format();
        const int left = tableLeft(t);
        // \pard puts a top-level row back at level 1 after nested rows; nested rows take the level
        // of the paragraphs just written.
        QByteArray d = level == 1 ? "\\pard\\trowd\\taflags1" : "\\trowd\\taflags1";
        if (!cells.empty()) {
            const QTextTableCellFormat first = cells.front().cell.format().toTableCellFormat();
            if (first.hasProperty(QTextFormat::TableCellLeftPadding))
                d += "\\trgaph" + QByteArray::number(twips(first.leftPadding()));
            else if (tf.cellPadding() > 0)
                d += "\\trgaph" + QByteArray::number(twips(tf.cellPadding()));
        }
        // The table's padding on every side of its cells; a cell's own padding follows it.
        if (tf.cellPadding() > 0) {
            const QByteArray pad = QByteArray::number(twips(tf.cellPadding()));
            for (const char* side : {"l", "t", "r", "b"})
                d += QByteArray("\\trpaddf") + side + "3\\trpadd" + side + pad;
        }
        const int rowLeft =
            left + (cells.empty() ? 0 : int(std::lround(columns.edges[cells.front().column])));
        d += "\\trleft" + QByteArray::number(rowLeft);
        // The table's own border; each cell below names its sides for readers that take only
        // cell borders.
        if (tf.border() > 0) {
            const QByteArray line = "\\brdrs\\brdrw" +
                                    QByteArray::number(std::max(1, twips(tf.border()))) +
                                    borderColorWord(tf.borderBrush());
            d += "\\trbrdrt" + line + "\\trbrdrl" + line + "\\trbrdrb" + line + "\\trbrdrr" + line;
        }
        const Qt::Alignment a = tf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) d += "\\trqc";
        else if (a & Qt::AlignRight) d += "\\trqr";
        d += '\n';
        if (columns.shareOfText)
            d += "\\trftsWidth2\\trwWidth" +
                 QByteArray::number(std::lround(std::min(100.0, tf.width().rawValue()) * 50));
        const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(twips(tf.border())) +
                                  borderColorWord(tf.borderBrush());
        for (const RowCell& rc : cells) {
            const QTextTableCellFormat cf = rc.cell.format().toTableCellFormat();
            QByteArray properties;
            if (rc.continued) properties += "\\clvmrg";
            else if (rc.cell.rowSpan() > 1) properties += "\\clvmgf";
            switch (cf.verticalAlignment()) {
            case QTextCharFormat::AlignMiddle: properties += "\\clvertalc"; break;
            case QTextCharFormat::AlignBottom: properties += "\\clvertalb"; break;
            case QTextCharFormat::AlignTop:
                if (cf.hasProperty(QTextFormat::TextVerticalAlignment)) properties += "\\clvertalt";
                break;
            default: break;
            }
            if (cf.background().style() != Qt::NoBrush)
                properties += "\\clcbpat" + QByteArray::number(colorIndex(cf.background().color()));
            properties += cellPadding(cf);
            if (hasOwnBorders(cf))
                properties += cellBorders(cf);
            else if (tf.border() > 0)
                properties += "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border +
                              "\\clbrdrr" + border;
            // Cells merged side by side are written as the cells they were; any other cell that
            // spans columns as one cell as wide as them.
            const int parts = rc.mergedCells ? rc.columns : 1;
            for (int part = 0; part < parts; ++part) {
                const int first = rc.column + part;
                const int count = rc.mergedCells ? 1 : rc.columns;
                if (rc.mergedCells) d += part == 0 ? "\\clmgf" : "\\clmrg";
                d += properties + widthWords(columns, first, count);
                const double right = left + columns.edges[first + count];
                d += "\\cellx" + QByteArray::number(std::lround(right)) + '\n';
            }
        }
        return d;
    }

    // How a cell over columns [first, first + count) is as wide: a share of the text, automatic,
    // or (nothing said) as its edges.
    static QByteArray widthWords(const Columns& columns, int first, int count) {
        int share = 0;
        for (int c = first; c < first + count; ++c) {
            if (columns.shareOf[c] < 0) return "\\clftsWidth1";
            if (columns.shareOf[c] == 0) return {};
            share += columns.shareOf[c];
        }
        return "\\clftsWidth2\\clwWidth" + QByteArray::number(share);
    }

    static bool hasOwnBorders(const QTextTableCellFormat& f) {
        return f.hasProperty(QTextFormat::TableCellTopBorder) ||
               f.hasProperty(QTextFormat::TableCellLeftBorder) ||
               f.hasProperty(QTextFormat::TableCellBottomBorder) ||
               f.hasProperty(QTextFormat::TableCellRightBorder);
    }

    static QByteArray borderStyleWord(QTextFrameFormat::BorderStyle style) {
        QByteArray word;
        appendWord(word, [style]() -> const ControlWord& {
            switch (style) {
            case QTextFrameFormat::BorderStyle_Double: return controlWordNamed("brdrdb");
            case QTextFrameFormat::BorderStyle_Dotted: return controlWordNamed("brdrdot");
            case QTextFrameFormat::BorderStyle_Dashed: return controlWordNamed("brdrdash");
            case QTextFrameFormat::BorderStyle_DotDash: return controlWordNamed("brdrdashd");
            case QTextFrameFormat::BorderStyle_DotDotDash: return controlWordNamed("brdrdashdd");
            case QTextFrameFormat::BorderStyle_Inset: return controlWordNamed("brdrinset");
            case QTextFrameFormat::BorderStyle_Outset: return controlWordNamed("brdroutset");
            case QTextFrameFormat::BorderStyle_Groove: return controlWordNamed("brdrengrave");
            case QTextFrameFormat::BorderStyle_Ridge: return controlWordNamed("brdremboss");
            default: return controlWordNamed("brdrs");
            }
        }());
        return word;
    }

    // A line's colour; black, the colour of a line that names none, goes without.
    QByteArray borderColorWord(const QBrush& brush) {
        if (brush.style() == Qt::NoBrush || brush.color() == Qt::black) return {};
        return "\\brdrcf" + QByteArray::number(colorIndex(brush.color()));
    }

    // The padding the cell has of its own, side by side, in twips (left as \clpadt, top as
    // \clpadl, as office programs write them).
    QByteArray cellPadding(const QTextTableCellFormat& f) const {
        const std::pair<const char*, QTextFormat::Property> sides[] = {
            {"t", QTextFormat::TableCellLeftPadding},
            {"l", QTextFormat::TableCellTopPadding},
            {"r", QTextFormat::TableCellRightPadding},
            {"b", QTextFormat::TableCellBottomPadding}};
        QByteArray d;
        for (const auto& [side, property] : sides)
            if (f.hasProperty(property))
                d += QByteArray("\\clpadf") + side + "3\\clpad" + side +
                     QByteArray::number(twips(f.doubleProperty(property)));
        return d;
    }

    // Each side that the cell draws: its width, style and colour.
    QByteArray cellBorders(const QTextTableCellFormat& f) {
        struct Side {
            const char* word;
            qreal width;
            QTextFrameFormat::BorderStyle style;
            QBrush brush;
        };
        const Side sides[] = {
            {"\\clbrdrt", f.topBorder(), f.topBorderStyle(), f.topBorderBrush()},
            {"\\clbrdrl", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush()},
            {"\\clbrdrb", f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush()},
            {"\\clbrdrr", f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush()},
        };
        QByteArray d;
        for (const Side& side : sides) {
            if (side.width <= 0 || side.style == QTextFrameFormat::BorderStyle_None) continue;
            d += side.word + borderStyleWord(side.style) + "\\brdrw" +
                 QByteArray::number(std::max(1, twips(side.width)));
            d += borderColorWord(side.brush);
        }
        return d;
    }

    void writeTable(QTextTable* t, int level) {
        const char* cellMark = level == 1 ? "\\cell \n" : "\\nestcell \n";
        const QByteArray emptyCell = "\\pard\\intbl\\itap" + QByteArray::number(level) + ' ' + cellMark;
        const Columns columns = columnsOf(t);
        for (int r = 0; r < t->rows(); ++r) {
            const std::vector<RowCell> cells = rowCells(t, r);
            const QByteArray def = rowDefinition(t, level, columns, cells);
            if (level == 1) body_ += def;
            for (const RowCell& rc : cells) {
                // A cell continuing the one above is empty; so are the later ones of cells
                // merged side by side.
                if (rc.continued) body_ += emptyCell;
                else writeFrame(rc.cell.begin(), level, cellMark);
                for (int part = 1; rc.mergedCells && part < rc.columns; ++part) body_ += emptyCell;
            }
            if (level == 1) body_ += "\\row\n";
            else body_ += "{\\*\\nesttableprops " + def + "\\nestrow}\n";
        }
    }

    const QTextDocument* doc_;
    RtfWriteOptions opt_;
    const LengthScale scale_ = LengthScale::current();
    int from_ = 0, to_ = 0;
    QString defaultFamily_;
    double defaultSize_ = 12;
    QByteArray body_;
    Written cur_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QHash<QString, QByteArray> imageBytes_;
    QList<QColor> colors_;
    QHash<QRgb, int> colorIndex_;
    std::vector<ListFamily> families_;
    QHash<QTextList*, int> listFamily_;
    struct Chain {
        int family;
        int items;             // in the parts met so far
        QTextListFormat first; // of the first part met: where the numbering starts
    };
    QHash<int, Chain> chains_; // by ListChain
    struct Part {
        QTextListFormat first;
        int items; // of the chain's parts before this one
    };
    QHash<QTextList*, Part> listOffset_; // the later parts of chains
    int lastFamily_ = -1;
    ListNumbering numbering_{doc_};
};

} // namespace

QByteArray writeRtf(const QTextDocument* document, const RtfWriteOptions& options) {
    if (!document) return {};
    return Writer(document, options).run();
}

} // namespace richtext
