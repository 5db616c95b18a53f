#include "platform/richtext/RtfReader.h"

#include "platform/richtext/CharacterKinds.h"
#include "platform/richtext/DocumentBuilder.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfTokenizer.h"
#include "platform/richtext/TextLengths.h"
#include "platform/richtext/TextSizeRange.h"
#include "platform/richtext/TextEncodings.h"

#include <QBrush>
#include <QColor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace richtext {

namespace {

using namespace model;

// Groups nested deeper than this are read as text-less: no real document comes near it, and
// each level costs a copy of the state.
constexpr size_t kMaxDepth = 512;
// Table nesting beyond this is flattened into the deepest allowed level.
constexpr int kMaxTableLevel = 16;
// The size of text that names none (12 pt).
constexpr int kDefaultHalfPoints = controlWordNamed("fs").value;

enum class Dest : uint8_t {
    Body,
    Skip,
    FontTable,
    ColorTable,
    FieldInst,
    Pict,
    NeXTGraphic,
    ListTable,
    ListLevel,
    LevelText,
    LevelMarker,
    ListOverrideTable,
    Pn,
    PnTextBefore,
    PnTextAfter,
    NestTableProps,
    Object,
    Upr,
    Shape,      // \shp and \shpinst: their properties and text
    ShapeProp,  // \sp: one property's name and value
    ShapeName,  // \sn
    ShapeValue, // \sv
};

struct CharState {
    int font = -1;
    int size = kDefaultHalfPoints;
    bool bold = false, italic = false, strike = false, hidden = false;
    uint8_t caps = 0;      // 0, 1 small caps, 2 all caps
    uint8_t underline = 0; // QTextCharFormat::UnderlineStyle
    uint8_t valign = 0;    // 0 normal, 1 super, 2 sub
    int fg = 0, bg = 0, ulColor = 0;
    int link = -1;
    int ruby = -1; // index into the reader's rubies: the text is a ruby's base
    bool operator==(const CharState&) const = default;
};

// The properties RTF gives one kind of characters apart from the run's own (\af, \afs, \ab,
// \ai, and \f under \dbch); -1 where the run's own apply.
struct KindProps {
    int font = -1, size = -1;
    int8_t bold = -1, italic = -1;
};

// Which kind the associated properties name is the last of \loch, \hich, \dbch (low, high and
// double-byte characters) and \rtlch, \ltrch (right-to-left scripts) seen: in
// {\dbch\af1\afs56\loch\f0\fs24 大きい} the kanji and kana are 28 pt in font 1.
struct KindState {
    CharKind target = CharKind::Complex;
    bool any = false; // some kind has properties of its own
    KindProps kinds[kCharKinds];
};

struct Ruby {
    QString reading, alignment, switches;
    int raise = 0;
    bool operator==(const Ruby&) const = default;
};

struct CharStateHash {
    size_t operator()(const CharState& s) const {
        size_t h = static_cast<size_t>(s.font) * 1000003u;
        h ^= static_cast<size_t>(s.size) * 7919u;
        h ^= (s.bold << 1) | (s.italic << 2) | (s.strike << 3) | (s.hidden << 4) |
             (s.caps << 5) | (s.underline << 8) | (s.valign << 12);
        h ^= static_cast<size_t>(s.fg) * 31337u ^ static_cast<size_t>(s.bg) * 65599u;
        h ^= static_cast<size_t>(s.ulColor) * 131u ^ static_cast<size_t>(s.link + 1) * 2654435761u;
        h ^= static_cast<size_t>(s.ruby + 1) * 40503u;
        return h;
    }
};

struct Tab {
    int position; // twips
    QTextOption::TabType type;
    bool operator==(const Tab&) const = default;
};

struct ParaState {
    int align = -1; // -1 natural, else Qt::Alignment
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    int sl = 0, slmult = 0, slleading = 0;
    std::vector<Tab> tabs;
    QTextOption::TabType nextTab = QTextOption::LeftTab;
    bool intbl = false;
    int itap = 0;
    int ls = 0, ilvl = 0;
    int pnStyle = 0; // QTextListFormat::Style of a legacy \pn paragraph (styles are negative), 0 none
    int pnLevel = 0;
    bool rtl = false, pageBreak = false;
    int outline = -1;
    // Lines around the paragraph, top, left, bottom, right (twips), and the side that border
    // words describe now: 0 to 3, 4 every side (\box), 5 one kept for no side, -1 none.
    struct Border {
        bool on = false;
        int width = 10, style = QTextFrameFormat::BorderStyle_Solid, color = 0, spacing = 0;
        bool operator==(const Border&) const = default;
    };
    Border borders[4];
    int borderSide = -1;
    bool operator==(const ParaState&) const = default;
};

struct CellDef {
    QTextTableCellFormat format;
    int hMerge = 0, vMerge = 0;
    int widthType = 0, width = 0;
    int padding[4] = {-1, -1, -1, -1}; // its own: left, top, right, bottom (twips)
};

// The side of a cell that \brdrw, \brdrs, \brdrcf and the like describe: the last \clbrdrX named.
enum class BorderSide { None, Top, Left, Bottom, Right, Row };

struct RowDef {
    std::vector<CellDef> cells;
    std::vector<int> edges; // twips
    CellDef pending;
    int gaph = -1, padding = -1; // \trgaph, \trpaddl
    int paddingTop = -1, paddingRight = -1, paddingBottom = -1;
    int left = 0; // twips: where the first cell begins
    int align = 0;
    double border = 0;
    bool bordered = false;
    int borderColor = 0; // of the row's own border; 0 is automatic
    BorderSide side = BorderSide::None;
    int widthType = 0, width = 0; // \trftsWidth, \trwWidth: the table's own width
};

struct State {
    Dest dest = Dest::Body;
    CharState ch;
    KindState kinds;
    ParaState para;
    int uc = 1;
    bool placeholder = false; // the next character stands for an attachment just read
    bool footnote = false;
    bool shapeText = false; // in a text box's \shptxt
};

struct FontDef {
    QString name;
    int charset = -1;
};

struct ListLevelDef {
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    QString marker;    // Cocoa marker name when Qt has no style for it
    QString prefix, suffix = QStringLiteral(".");
    int start = 1;
    bool hasMarker = false;
    QString levelText;
    bool symbolFont = false; // the level's text is in a symbol font (Wingdings' "l" is a disc)
};

struct ListDef {
    int id = 0;
    std::vector<ListLevelDef> levels;
};

struct Field {
    size_t depth = 0;
    QString instruction;
    int link = -1;
    bool finished = false;
    bool ruby = false; // the field shows a ruby: its result is a picture of it, and not read
    // The state of the instruction's text: a ruby's base is in its font and size.
    CharState ch;
    KindState kinds;
};

struct Pict {
    QByteArray bytes;
    int nibble = -1;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    bool usable = true;
};

struct Graphic {
    QString name;
    int width = 0, height = 0;
};

struct OpenTable {
    OpenTable() = default;
    OpenTable(OpenTable&&) noexcept = default;
    OpenTable& operator=(OpenTable&&) noexcept = default;
    Table table;
    Row row;
    Cell cell;
};

// The line style a border word names; nothing for the other words.
std::optional<QTextFrameFormat::BorderStyle> borderStyleOf(WordAction action) {
    switch (action) {
    case WordAction::BorderSolid: return QTextFrameFormat::BorderStyle_Solid;
    case WordAction::BorderDouble: return QTextFrameFormat::BorderStyle_Double;
    case WordAction::BorderDotted: return QTextFrameFormat::BorderStyle_Dotted;
    case WordAction::BorderDashed: return QTextFrameFormat::BorderStyle_Dashed;
    case WordAction::BorderDotDash: return QTextFrameFormat::BorderStyle_DotDash;
    case WordAction::BorderDotDotDash: return QTextFrameFormat::BorderStyle_DotDotDash;
    case WordAction::BorderInset: return QTextFrameFormat::BorderStyle_Inset;
    case WordAction::BorderOutset: return QTextFrameFormat::BorderStyle_Outset;
    case WordAction::BorderGroove: return QTextFrameFormat::BorderStyle_Groove;
    case WordAction::BorderRidge: return QTextFrameFormat::BorderStyle_Ridge;
    default: return std::nullopt;
    }
}

// What a word the table does not list does: words that begin as border words are read as
// their kind (a newer or unusual border style draws a solid line); others are ignored.
WordAction actionOfUnlisted(std::string_view name) {
    if (name.starts_with("brdr")) return WordAction::BorderSolid;
    if (name.starts_with("trbrdr")) return WordAction::RowBorder;
    if (name.starts_with("clbrdr")) return WordAction::CellBorderOther;
    return WordAction::Ignored;
}

// Sets what is given of one side's border in a cell format. Qt numbers the sides' width, style
// and brush properties top, bottom, left, right in steps of one from the top's.
void setCellBorder(QTextTableCellFormat& f, BorderSide side, std::optional<double> width,
                   std::optional<QTextFrameFormat::BorderStyle> style, const QColor& color) {
    int offset = 0;
    switch (side) {
    case BorderSide::Top: offset = 0; break;
    case BorderSide::Bottom: offset = 1; break;
    case BorderSide::Left: offset = 2; break;
    case BorderSide::Right: offset = 3; break;
    case BorderSide::None:
    case BorderSide::Row: return;
    }
    if (width) f.setProperty(QTextFormat::TableCellTopBorder + offset, *width);
    if (style) f.setProperty(QTextFormat::TableCellTopBorderStyle + offset, int(*style));
    if (color.isValid()) f.setProperty(QTextFormat::TableCellTopBorderBrush + offset, QBrush(color));
}

QTextListFormat::Style styleForNfc(int nfc) {
    switch (nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: return QTextListFormat::ListDisc;
    }
}

// A list level as Cocoa writes it ({\*\levelmarker \{decimal\}.}) or as Word does (\levelnfc
// with a \leveltext template whose bytes below 9 stand for level numbers).
// Whether a bullet character of a level text is one of those Qt's styles draw (Symbol and
// Wingdings bullets, in the private use area, are discs too).
bool isPlainBullet(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x2022 || u == 0x25E6 || u == 0x25AA || u == 0x25A0 || u == 0xB7 || u == 0x2219 ||
           u == 'o' || u == 0xA7 || u < 0x20 || (u >= 0xE000 && u < 0xF900);
}

// A \leveltext's numbers as ListLevelText spells them ("%1.%2."), when it shows the number of
// another level than its own; empty otherwise.
QString levelTextPattern(const QString& text, int level) {
    QString pattern;
    bool others = false;
    for (QChar c : text) {
        if (c.unicode() < 9) {
            others = others || c.unicode() != level;
            pattern += QLatin1Char('%') + QString::number(c.unicode() + 1);
        } else if (c == QLatin1Char('%')) {
            pattern += QStringLiteral("%%");
        } else {
            pattern += c;
        }
    }
    return others ? pattern : QString();
}

void applyLevel(QTextListFormat& lf, const ListLevelDef& lv, int level) {
    QTextListFormat::Style style = lv.style;
    QString prefix, suffix;
    QString markerName;
    QString levelText = lv.levelText;
    if (levelText.endsWith(QLatin1Char(';'))) levelText.chop(1);
    if (!levelText.isEmpty()) levelText.remove(0, 1); // the length byte
    const QString pattern = levelTextPattern(levelText, level);
    if (lv.hasMarker) {
        const int open = lv.marker.indexOf(QLatin1Char('{'));
        const int close = lv.marker.indexOf(QLatin1Char('}'), open + 1);
        if (open >= 0 && close > open) {
            prefix = lv.marker.left(open);
            suffix = lv.marker.mid(close + 1);
            const QString name = lv.marker.mid(open + 1, close - open - 1);
            static const std::pair<const char*, QTextListFormat::Style> names[] = {
                {"disc", QTextListFormat::ListDisc},
                {"circle", QTextListFormat::ListCircle},
                {"square", QTextListFormat::ListSquare},
                {"decimal", QTextListFormat::ListDecimal},
                {"lower-alpha", QTextListFormat::ListLowerAlpha},
                {"lower-latin", QTextListFormat::ListLowerAlpha},
                {"upper-alpha", QTextListFormat::ListUpperAlpha},
                {"upper-latin", QTextListFormat::ListUpperAlpha},
                {"lower-roman", QTextListFormat::ListLowerRoman},
                {"upper-roman", QTextListFormat::ListUpperRoman}};
            bool known = false;
            for (const auto& [n, st] : names) {
                if (name == QLatin1String(n)) {
                    style = st;
                    known = true;
                }
            }
            if (!known) {
                // Markers Qt cannot draw (hyphen, check, diamond...) show as discs and keep
                // their name for the writer.
                style = QTextListFormat::ListDisc;
                markerName = name;
            }
        }
    } else {
        const QString& text = levelText;
        int firstNumber = -1, lastNumber = -1;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 9) {
                if (firstNumber < 0) firstNumber = i;
                lastNumber = i;
            }
        }
        const bool bullet = style == QTextListFormat::ListDisc;
        if (!bullet && firstNumber >= 0) {
            prefix = text.left(firstNumber);
            suffix = text.mid(lastNumber + 1);
        } else if (bullet) {
            const QChar c = text.isEmpty() ? QChar(0x2022) : text[0];
            if (c == QChar(0x25E6) || c == QLatin1Char('o')) style = QTextListFormat::ListCircle;
            else if (c == QChar(0x25AA) || c == QChar(0x25A0) || c == QChar(0xA7))
                style = QTextListFormat::ListSquare;
            else if (!isPlainBullet(c) && !lv.symbolFont)
                lf.setProperty(ListBulletText, text.trimmed());
        } else {
            suffix = QStringLiteral(".");
        }
    }
    lf.setStyle(style);
    lf.setNumberPrefix(prefix);
    lf.setNumberSuffix(suffix);
    if (lv.start != 1) lf.setProperty(ListStartNumber, lv.start);
    if (!markerName.isEmpty()) lf.setProperty(ListMarkerName, markerName);
    if (!pattern.isEmpty() && isNumberedStyle(style)) lf.setProperty(ListLevelText, pattern);
}

class Reader {
  public:
    // `scale` turns the file's twips into the document's units (taken on the GUI thread).
    Reader(QByteArrayView data, const AttachmentResolver& resolver, LengthScale scale)
        : tok_(std::string_view(data.data(), static_cast<size_t>(data.size()))),
          resolver_(resolver), scale_(scale) {}

    // Reads the data, handing the model over in parts: a part as soon as more than
    // `partBlocks` top-level blocks are finished (0: one part at the end). Nothing is handed
    // over when the data is not RTF.
    using PartSink = std::function<void(model::Document& part)>;
    ReadResult read(const PartSink& sink, size_t partBlocks);

  private:
    // The finished top-level blocks (all of them at the end; else all but the last, which the
    // end of the document may still look at), with the formats and pictures added since the
    // last part.
    void handOver(bool last);

    // --- state helpers
    int codePageOf(int font) {
        if (font == cachedFont_ && cachedCp_ > 0) return cachedCp_;
        int cp = 0;
        auto it = fonts_.find(font);
        if (it != fonts_.end() && it->second.charset >= 0) cp = codePageForCharset(it->second.charset);
        if (it != fonts_.end() && it->second.charset == 2) cp = 1252; // symbol fonts
        if (cp == 0) cp = ansiCp_;
        cachedFont_ = font;
        cachedCp_ = cp;
        return cp;
    }
    int currentCodePage() {
        if (st_.dest == Dest::FontTable && fontCharset_ >= 0) {
            int cp = codePageForCharset(fontCharset_);
            return cp ? cp : ansiCp_;
        }
        return codePageOf(st_.ch.font);
    }

    void pushGroup();
    void popGroup();
    void handleWord(std::string_view name, bool has, int p);
    // Whether the word opened its destination here.
    bool openDestination(WordAction action);
    // The words of each destination, `p` the word's parameter or default.
    void bodyWord(WordAction action, int character, int p);
    void fontTableWord(WordAction action, int p);
    void pictureWord(WordAction action, int p);
    void listLevelWord(WordAction action, int p);
    void pnWord(WordAction action, int p);
    void handleSymbol(char c);
    void handleBytes(std::string_view bytes);
    void flushBytes();
    // Views, so that a character of its own (\uN, \tab, ...) needs no string of its own.
    void handleText(QStringView text);
    void bodyText(QStringView text);
    void bodyChar(QChar c) { bodyText(QStringView(&c, 1)); }
    void appendRun(QStringView text, int format);
    CharState stateFor(CharKind kind) const;
    void setKindProps(const std::function<void(KindProps&)>& set);

    int formatFor(const CharState& ch);
    QTextCharFormat makeFormat(const CharState& ch);
    QTextBlockFormat makeBlock(const ParaState& p) const;
    // The format of the last paragraph again while its properties stay: paragraphs that share
    // one format object are stored in the document without a comparison of their properties.
    const QTextBlockFormat& blockFor(const ParaState& p);
    void setBordersOf(QTextBlockFormat& block, const ParaState& p) const;
    void setListOf(Paragraph& para, const ParaState& p);
    const ListDef* listDefOf(const ParaState& p) const; // null for none or a legacy \pn list
    int listLevelOf(const ParaState& p) const;

    void endParagraph();
    void endCell(int level);
    void endRow(int level);
    void endDocument();
    int paragraphLevel() const {
        if (st_.footnote) return 0;
        if (!st_.para.intbl && st_.para.itap == 0) return 0;
        return std::clamp(std::max(1, st_.para.itap), 1, kMaxTableLevel);
    }
    void closeTablesAbove(int level);
    // A paragraph can open one level below the deepest open table or defined row; deeper
    // \itap values (damaged files) are read as that level.
    int deepestAllowed() const {
        const int defined = rowDefs_.empty() ? 0 : static_cast<int>(rowDefs_.size()) - 1;
        return std::min(kMaxTableLevel, std::max(static_cast<int>(open_.size()), defined) + 1);
    }
    void ensureLevel(int level);
    void placeParagraph(Paragraph&& p, int level);
    std::vector<Block>& sinkFor(int level) {
        if (level == 0) return st_.footnote ? notes_ : body_;
        return open_[level - 1].cell.blocks;
    }
    Paragraph takeParagraph();
    RowDef& rowDefFor(bool nested) {
        int level = nested ? std::max(2, st_.para.itap) : std::max(1, st_.para.itap);
        level = std::min(level, kMaxTableLevel);
        if (static_cast<int>(rowDefs_.size()) < level + 1) rowDefs_.resize(level + 1);
        return rowDefs_[level];
    }
    void tableWord(WordAction action, int p, bool nested);
    bool paragraphBorderWord(WordAction action, int p);

    bool finishPict(); // whether the picture was taken
    void finishGraphic();
    void addImage(Image&& image);
    void finishFieldInstruction(Field& f);
    // Reads a ruby field (EQ \o): its base goes into the text, with the reading as its format's.
    bool finishRubyField(Field& f);
    void startFootnote();
    void endFootnote();
    // A text box's text: its paragraphs follow the paragraph the box is anchored in.
    void startShapeText();
    void endShapeText();
    void placeShapeParagraphs(int level);

    double twips(double value) const { return scale_.fromTwips(value); }

    RtfTokenizer tok_;
    const AttachmentResolver& resolver_;
    LengthScale scale_;
    TextDecoder decoder_;

    State st_;
    std::vector<State> stack_;
    size_t overflow_ = 0;
    bool star_ = false;
    int ucSkip_ = 0;
    std::string bytes_;
    int bytesCp_ = 0;

    int ansiCp_ = 1252;
    int defaultFont_ = -1;
    int cachedFont_ = INT_MIN, cachedCp_ = 0;

    std::unordered_map<int, FontDef> fonts_;
    int fontId_ = -1, fontCharset_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    int red_ = -1, green_ = -1, blue_ = -1;

    std::vector<ListDef> listDefs_;
    std::unordered_map<int, int> overrides_; // \ls -> \listid
    int overrideId_ = 0;
    QString pnBefore_, pnAfter_;

    std::vector<Field> fields_;
    std::vector<Ruby> rubies_;
    std::vector<QString> links_;
    std::unordered_map<QString, int> linkIndex_;
    Pict pict_;
    Graphic graphic_;

    Document doc_;
    std::unordered_map<CharState, int, CharStateHash> formatIndex_;
    CharState lastCh_;
    int lastFormat_ = -1;
    std::optional<ParaState> lastPara_;
    QTextBlockFormat lastBlock_;

    Paragraph para_;
    bool paraHasContent_ = false;
    std::vector<Block> body_, notes_;
    std::vector<OpenTable> open_;
    std::vector<RowDef> rowDefs_;
    bool nextPageBreak_ = false;
    bool sectionBreak_ = false; // a section ended, the next one on a page of its own

    int footnotes_ = 0;
    struct SavedParagraph {
        SavedParagraph(Paragraph&& p, bool c) : para(std::move(p)), hasContent(c) {}
        SavedParagraph(SavedParagraph&&) noexcept = default;
        Paragraph para;
        bool hasContent;
    };
    std::vector<SavedParagraph> savedParas_;
    std::vector<Paragraph> shapeParas_; // the text boxes' paragraphs waiting for their anchor's end
    QString shapeName_;                 // the \sn of the shape property being read
    bool shapeTaken_ = false;           // the shape's text or picture was read: not its \shprslt

    const PartSink* sink_ = nullptr;
    size_t partBlocks_ = 0;
    size_t formatsHanded_ = 0;
    size_t imagesHanded_ = 0;
};

// ---------------------------------------------------------------------------------------------

void Reader::pushGroup() {
    flushBytes();
    ucSkip_ = 0;
    if (overflow_ > 0 || stack_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    stack_.push_back(st_);
    st_.placeholder = false;
}

void Reader::popGroup() {
    flushBytes();
    ucSkip_ = 0;
    star_ = false;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    const Dest closing = st_.dest;
    const bool wasFootnote = st_.footnote;
    const bool wasShapeText = st_.shapeText;
    if (stack_.empty()) return;
    State parent = std::move(stack_.back());
    stack_.pop_back();
    const bool leavesDest = parent.dest != closing;
    if (leavesDest) {
        switch (closing) {
        case Dest::FontTable:
            if (fontId_ >= 0 && !fontName_.trimmed().isEmpty())
                fonts_[fontId_] = FontDef{fontName_.trimmed(), fontCharset_};
            fontId_ = -1;
            fontCharset_ = -1;
            fontName_.clear();
            cachedFont_ = INT_MIN;
            break;
        case Dest::Pict:
            // A shape whose picture was read needs no stand-in.
            if (finishPict() && parent.dest == Dest::ShapeValue) shapeTaken_ = true;
            break;
        case Dest::NeXTGraphic:
            finishGraphic();
            parent.placeholder = true;
            break;
        default: break;
        }
    } else if (closing == Dest::FontTable && fontId_ >= 0 && !fontName_.trimmed().isEmpty()) {
        // {\f1 Name;} entries inside the table.
        fonts_[fontId_] = FontDef{fontName_.trimmed(), fontCharset_};
        fontName_.clear();
        fontId_ = -1;
        fontCharset_ = -1;
        cachedFont_ = INT_MIN;
    }
    if (wasFootnote && !parent.footnote) {
        st_ = std::move(parent);
        endFootnote();
    } else if (wasShapeText && !parent.shapeText) {
        st_ = std::move(parent);
        endShapeText();
    } else {
        st_ = std::move(parent);
    }
    while (!fields_.empty() && fields_.back().depth > stack_.size()) {
        // A field without a result still shows what its instruction holds (a ruby's base).
        if (!fields_.back().finished && st_.dest == Dest::Body) finishFieldInstruction(fields_.back());
        fields_.pop_back();
    }
}

void Reader::flushBytes() {
    if (bytes_.empty()) return;
    QString text;
    decoder_.decode(bytesCp_, bytes_, text);
    bytes_.clear();
    handleText(text);
}

void Reader::handleBytes(std::string_view bytes) {
    if (ucSkip_ > 0) {
        const size_t n = std::min<size_t>(static_cast<size_t>(ucSkip_), bytes.size());
        ucSkip_ -= static_cast<int>(n);
        bytes.remove_prefix(n);
        if (bytes.empty()) return;
    }
    switch (st_.dest) {
    case Dest::Skip:
    case Dest::Object:
    case Dest::Upr:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::ListLevel:
    case Dest::NestTableProps:
    case Dest::Shape:
    case Dest::ShapeProp:
    case Dest::ShapeValue:
    case Dest::Pn: return;
    case Dest::ColorTable:
        for (char c : bytes) {
            if (c != ';') continue;
            colors_.push_back(red_ < 0 && green_ < 0 && blue_ < 0
                                  ? QColor()
                                  : QColor(std::clamp(red_, 0, 255), std::clamp(green_, 0, 255),
                                           std::clamp(blue_, 0, 255)));
            red_ = green_ = blue_ = -1;
        }
        return;
    case Dest::Pict:
        for (char c : bytes) {
            int v = -1;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            if (v < 0) continue;
            if (pict_.nibble < 0) {
                pict_.nibble = v;
            } else {
                pict_.bytes.append(static_cast<char>(pict_.nibble * 16 + v));
                pict_.nibble = -1;
            }
        }
        return;
    default: break;
    }
    const int cp = currentCodePage();
    if (!bytes_.empty() && cp != bytesCp_) flushBytes();
    bytesCp_ = cp;
    bytes_.append(bytes);
}

void Reader::handleText(QStringView text) {
    switch (st_.dest) {
    case Dest::Body: bodyText(text); break;
    case Dest::FontTable: {
        for (QChar c : text) {
            if (c == QLatin1Char(';')) {
                if (fontId_ >= 0 && !fontName_.trimmed().isEmpty())
                    fonts_[fontId_] = FontDef{fontName_.trimmed(), fontCharset_};
                fontName_.clear();
                cachedFont_ = INT_MIN;
            } else {
                fontName_ += c;
            }
        }
        break;
    }
    case Dest::FieldInst:
        if (!fields_.empty()) {
            Field& f = fields_.back();
            f.instruction += text;
            f.ch = st_.ch;
            f.kinds = st_.kinds;
        }
        break;
    case Dest::NeXTGraphic: graphic_.name += text; break;
    case Dest::ShapeName: shapeName_ += text; break;
    case Dest::LevelText:
        if (!listDefs_.empty() && !listDefs_.back().levels.empty())
            listDefs_.back().levels.back().levelText += text;
        break;
    case Dest::LevelMarker:
        if (!listDefs_.empty() && !listDefs_.back().levels.empty()) {
            auto& lv = listDefs_.back().levels.back();
            lv.marker += text;
            lv.hasMarker = true;
        }
        break;
    case Dest::PnTextBefore: pnBefore_ += text; break;
    case Dest::PnTextAfter: pnAfter_ += text; break;
    default: break;
    }
}

void Reader::bodyText(QStringView text) {
    if (st_.ch.hidden || text.isEmpty()) return;
    if (st_.placeholder) {
        // Cocoa writes one character after an attachment group in its place.
        st_.placeholder = false;
        text = text.mid(1);
        if (text.isEmpty()) return;
    }
    if (!st_.kinds.any) return appendRun(text, formatFor(st_.ch));
    // Each kind of characters in the format of its own properties, looked up once per call.
    int formats[kCharKinds] = {-1, -1, -1, -1};
    auto formatOf = [&](CharKind kind) {
        int& f = formats[static_cast<int>(kind)];
        if (f < 0) f = formatFor(stateFor(kind));
        return f;
    };
    qsizetype from = 0;
    int current = formatOf(charKindOf(text[0].unicode()));
    for (qsizetype i = 1; i < text.size(); ++i) {
        const int f = formatOf(charKindOf(text[i].unicode()));
        if (f == current) continue;
        appendRun(text.mid(from, i - from), current);
        from = i;
        current = f;
    }
    appendRun(text.mid(from), current);
}

void Reader::appendRun(QStringView text, int f) {
    if (para_.runs.empty() || para_.runs.back().format != f || para_.runs.back().image >= 0)
        para_.runs.push_back(Run{QString(), f, -1});
    para_.runs.back().text.append(text);
    paraHasContent_ = true;
}

CharState Reader::stateFor(CharKind kind) const {
    CharState ch = st_.ch;
    const KindProps& own = st_.kinds.kinds[static_cast<int>(kind)];
    if (own.font >= 0) ch.font = own.font;
    if (own.size > 0) ch.size = own.size;
    if (own.bold >= 0) ch.bold = own.bold;
    if (own.italic >= 0) ch.italic = own.italic;
    return ch;
}

void Reader::setKindProps(const std::function<void(KindProps&)>& set) {
    set(st_.kinds.kinds[static_cast<int>(st_.kinds.target)]);
    st_.kinds.any = true;
}

int Reader::formatFor(const CharState& ch) {
    if (lastFormat_ >= 0 && ch == lastCh_) return lastFormat_;
    auto it = formatIndex_.find(ch);
    int index;
    if (it != formatIndex_.end()) {
        index = it->second;
    } else {
        index = static_cast<int>(doc_.formats.size());
        doc_.formats.push_back(makeFormat(ch));
        formatIndex_.emplace(ch, index);
    }
    lastCh_ = ch;
    lastFormat_ = index;
    return index;
}

QTextCharFormat Reader::makeFormat(const CharState& ch) {
    QTextCharFormat f;
    auto font = fonts_.find(ch.font);
    if (font == fonts_.end()) font = fonts_.find(defaultFont_);
    if (font != fonts_.end()) setFontName(f, font->second.name);
    f.setFontPointSize(boundedTextSize(std::max(ch.size, 1) / 2.0));
    if (ch.bold) f.setFontWeight(QFont::Bold);
    if (ch.italic) f.setFontItalic(true);
    if (ch.strike) f.setFontStrikeOut(true);
    if (ch.caps == 1) f.setFontCapitalization(QFont::SmallCaps);
    if (ch.caps == 2) f.setFontCapitalization(QFont::AllUppercase);
    if (ch.underline) f.setUnderlineStyle(static_cast<QTextCharFormat::UnderlineStyle>(ch.underline));
    if (ch.valign == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (ch.valign == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    auto color = [&](int i) -> QColor {
        return i > 0 && i < static_cast<int>(colors_.size()) ? colors_[i] : QColor();
    };
    if (color(ch.fg).isValid()) f.setForeground(color(ch.fg));
    if (color(ch.bg).isValid()) f.setBackground(color(ch.bg));
    if (ch.underline && color(ch.ulColor).isValid()) f.setUnderlineColor(color(ch.ulColor));
    if (ch.link >= 0 && ch.link < static_cast<int>(links_.size())) {
        f.setAnchor(true);
        f.setAnchorHref(links_[ch.link]);
    }
    if (ch.ruby >= 0 && ch.ruby < static_cast<int>(rubies_.size())) {
        const Ruby& ruby = rubies_[ch.ruby];
        f.setProperty(RubyText, ruby.reading);
        f.setProperty(RubyAlignment, ruby.alignment);
        f.setProperty(RubyRaise, ruby.raise);
        f.setProperty(RubySwitches, ruby.switches);
    }
    return f;
}

const QTextBlockFormat& Reader::blockFor(const ParaState& p) {
    if (!lastPara_ || !(*lastPara_ == p)) {
        lastBlock_ = makeBlock(p);
        lastPara_ = p;
    }
    return lastBlock_;
}

QTextBlockFormat Reader::makeBlock(const ParaState& p) const {
    QTextBlockFormat b;
    if (p.align >= 0) b.setAlignment(static_cast<Qt::Alignment>(p.align));
    const bool inList = p.ls > 0 || p.pnStyle != 0;
    if (!inList) {
        if (p.li) b.setLeftMargin(twips(p.li));
        if (p.fi) b.setTextIndent(twips(p.fi));
    } else if (p.li) {
        // A list item's text starts at its \li, on every line; its marker starts at \li + \fi.
        // Without \li the list's own indent places both.
        b.setLeftMargin(twips(p.li) - kListLevelIndent * (listLevelOf(p) + 1));
        if (p.fi) {
            // Qt's layout would put the marker a blank before the text: the view draws it.
            b.setProperty(ListMarkerOffset, twips(p.fi));
            b.setProperty(QTextFormat::ListStyle, int(QTextListFormat::ListStyleUndefined));
        }
    }
    if (p.ri) b.setRightMargin(twips(p.ri));
    if (p.sb) b.setTopMargin(twips(p.sb));
    if (p.sa) b.setBottomMargin(twips(p.sa));
    if (p.slleading) {
        b.setLineHeight(twips(p.slleading), QTextBlockFormat::LineDistanceHeight);
    } else if (p.sl && p.slmult) {
        b.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    } else if (p.sl > 0) {
        b.setLineHeight(twips(p.sl), QTextBlockFormat::MinimumHeight);
    } else if (p.sl < 0) {
        b.setLineHeight(twips(-p.sl), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const Tab& t : p.tabs)
            tabs.append(QTextOption::Tab(twips(t.position), t.type,
                                         t.type == QTextOption::DelimiterTab ? QChar('.')
                                                                             : QChar()));
        b.setTabPositions(tabs);
    }
    if (p.rtl) b.setLayoutDirection(Qt::RightToLeft);
    if (p.pageBreak) b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.outline >= 0 && p.outline < 6) b.setHeadingLevel(p.outline + 1);
    setBordersOf(b, p);
    return b;
}

void Reader::setBordersOf(QTextBlockFormat& block, const ParaState& p) const {
    ParagraphBorders borders;
    BorderLine* lines[] = {&borders.top, &borders.left, &borders.bottom, &borders.right};
    for (int s = 0; s < 4; ++s) {
        const ParaState::Border& b = p.borders[s];
        if (!b.on) continue;
        lines[s]->width = twips(std::max(1, b.width));
        lines[s]->style = QTextFrameFormat::BorderStyle(b.style);
        if (b.color > 0 && b.color < static_cast<int>(colors_.size()))
            lines[s]->color = colors_[b.color];
        borders.spacing = std::max(borders.spacing, twips(b.spacing));
    }
    if (borders.any()) setParagraphBorders(block, borders);
}

const ListDef* Reader::listDefOf(const ParaState& p) const {
    if (p.ls <= 0) return nullptr;
    auto o = overrides_.find(p.ls);
    const int id = o != overrides_.end() ? o->second : p.ls;
    const ListDef* def = nullptr;
    for (const auto& d : listDefs_)
        if (d.id == id) def = &d;
    return def;
}

int Reader::listLevelOf(const ParaState& p) const {
    return std::clamp(p.pnStyle != 0 && !listDefOf(p) ? p.pnLevel : p.ilvl, 0, 8);
}

void Reader::setListOf(Paragraph& para, const ParaState& p) {
    if (p.ls <= 0 && p.pnStyle == 0) return;
    const ListDef* def = listDefOf(p);
    const int level = listLevelOf(p);
    QTextListFormat lf;
    lf.setIndent(level + 1);
    if (def && level < static_cast<int>(def->levels.size())) {
        applyLevel(lf, def->levels[level], level);
    } else if (p.pnStyle != 0) {
        lf.setStyle(static_cast<QTextListFormat::Style>(p.pnStyle));
        lf.setNumberSuffix(QStringLiteral("."));
    } else {
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setNumberSuffix(QStringLiteral("."));
    }
    para.listKey = p.ls > 0 ? p.ls : -1000 - p.pnStyle;
    lf.setProperty(ListFamily, para.listKey);
    para.listLevel = level;
    para.list = lf;
}

Paragraph Reader::takeParagraph() {
    Paragraph p = std::move(para_);
    // Never changed in place: the format may be shared with paragraphs that the build, in a
    // thread of its own, is storing now.
    if (nextPageBreak_ || sectionBreak_) {
        ParaState broken = st_.para;
        broken.pageBreak = true;
        p.block = blockFor(broken);
        nextPageBreak_ = sectionBreak_ = false;
    } else {
        p.block = blockFor(st_.para);
    }
    setListOf(p, st_.para);
    CharState mark = st_.ch;
    mark.link = -1;
    p.charFormat = formatFor(mark);
    para_ = Paragraph();
    paraHasContent_ = false;
    return p;
}

void Reader::closeTablesAbove(int level) {
    while (static_cast<int>(open_.size()) > level) {
        OpenTable t = std::move(open_.back());
        open_.pop_back();
        // A table cut off mid-row keeps what it has.
        if (!t.cell.blocks.empty()) t.row.cells.push_back(std::move(t.cell));
        if (!t.row.cells.empty()) t.table.rows.push_back(std::move(t.row));
        if (t.table.rows.empty()) continue;
        auto table = std::make_unique<Table>(std::move(t.table));
        const int parent = static_cast<int>(open_.size());
        sinkFor(parent).push_back(std::move(table));
    }
}

void Reader::ensureLevel(int level) {
    while (static_cast<int>(open_.size()) < level) {
        OpenTable t;
        t.table.format.setCellSpacing(0);
        t.table.format.setBorder(0);
        t.table.format.setBorderCollapse(true);
        open_.push_back(std::move(t));
    }
}

void Reader::placeParagraph(Paragraph&& p, int level) {
    closeTablesAbove(level);
    ensureLevel(level);
    sinkFor(level).push_back(std::move(p));
}

void Reader::endParagraph() {
    flushBytes();
    if (st_.shapeText) {
        shapeParas_.push_back(takeParagraph());
        return;
    }
    if (st_.footnote) {
        notes_.push_back(takeParagraph());
        return;
    }
    const int level = std::min(paragraphLevel(), deepestAllowed());
    placeParagraph(takeParagraph(), level);
    placeShapeParagraphs(level);
}

void Reader::placeShapeParagraphs(int level) {
    if (shapeParas_.empty()) return;
    std::vector<Paragraph> paras = std::move(shapeParas_);
    shapeParas_.clear();
    for (Paragraph& p : paras) {
        if (st_.footnote) notes_.push_back(std::move(p));
        else placeParagraph(std::move(p), level);
    }
}

void Reader::startShapeText() {
    savedParas_.emplace_back(std::move(para_), paraHasContent_);
    para_ = Paragraph();
    paraHasContent_ = false;
    st_.shapeText = true;
    st_.para = ParaState();
    shapeTaken_ = true;
}

void Reader::endShapeText() {
    if (paraHasContent_) {
        const State outer = st_;
        st_.shapeText = true;
        shapeParas_.push_back(takeParagraph());
        st_ = outer;
    }
    if (!savedParas_.empty()) {
        para_ = std::move(savedParas_.back().para);
        paraHasContent_ = savedParas_.back().hasContent;
        savedParas_.pop_back();
    }
}

void Reader::endCell(int level) {
    flushBytes();
    level = std::clamp(level, 1, deepestAllowed());
    closeTablesAbove(level);
    ensureLevel(level);
    auto& blocks = open_[level - 1].cell.blocks;
    const bool lastIsTable =
        !blocks.empty() && std::holds_alternative<std::unique_ptr<Table>>(blocks.back());
    if (paraHasContent_ || !lastIsTable) blocks.push_back(takeParagraph());
    else takeParagraph();
    OpenTable& t = open_[level - 1];
    t.row.cells.push_back(std::move(t.cell));
    t.cell = Cell();
}

void Reader::endRow(int level) {
    flushBytes();
    level = std::clamp(level, 1, kMaxTableLevel);
    if (static_cast<int>(open_.size()) < level) return;
    closeTablesAbove(level);
    OpenTable& t = open_[level - 1];
    if (paraHasContent_) {
        t.cell.blocks.push_back(takeParagraph());
        t.row.cells.push_back(std::move(t.cell));
        t.cell = Cell();
    }
    if (static_cast<int>(rowDefs_.size()) > level) {
        RowDef& def = rowDefs_[level];
        Row& row = t.row;
        // A cell the row defines but never fills is an empty cell of it.
        if (!row.cells.empty() && row.cells.size() < def.cells.size())
            row.cells.resize(def.cells.size());
        row.left = twips(def.left);
        for (size_t i = 0; i < row.cells.size() && i < def.cells.size(); ++i) {
            row.cells[i].format = def.cells[i].format;
            row.cells[i].hMerge = def.cells[i].hMerge;
            row.cells[i].vMerge = def.cells[i].vMerge;
            // A cell's own padding, else the row's; the gap between cells pads both sides.
            const int rowLeft = def.padding >= 0 ? def.padding : def.gaph;
            const int rowSides[4] = {rowLeft, def.paddingTop,
                                     def.paddingRight >= 0 ? def.paddingRight : rowLeft,
                                     def.paddingBottom};
            QTextTableCellFormat& f = row.cells[i].format;
            auto paddingOf = [&](int side) {
                const int own = def.cells[i].padding[side];
                return own >= 0 ? own : rowSides[side];
            };
            if (const int pad = paddingOf(0); pad >= 0) f.setLeftPadding(twips(pad));
            if (const int pad = paddingOf(1); pad >= 0) f.setTopPadding(twips(pad));
            if (const int pad = paddingOf(2); pad >= 0) f.setRightPadding(twips(pad));
            if (const int pad = paddingOf(3); pad >= 0) f.setBottomPadding(twips(pad));
        }
        for (size_t i = 0; i < def.cells.size(); ++i) {
            row.rightEdges.push_back(twips(def.edges[i]));
            row.widthType.push_back(def.cells[i].widthType);
            row.percent.push_back(def.cells[i].width / 50.0);
        }
        if (t.table.rows.empty()) {
            if (def.bordered) t.table.format.setBorder(std::max(twips(10), def.border));
            if (def.bordered && def.borderColor > 0)
                t.table.format.setBorderBrush(colors_[def.borderColor]);
            if (def.align) t.table.format.setAlignment(static_cast<Qt::Alignment>(def.align));
            // A width in fiftieths of a percent: the table keeps its share of the text width.
            if (def.widthType == 2 && def.width > 0)
                t.table.format.setWidth(
                    QTextLength(QTextLength::PercentageLength, std::min(100.0, def.width / 50.0)));
        }
    }
    if (t.row.cells.empty()) return;
    t.table.rows.push_back(std::move(t.row));
    t.row = Row();
}

void Reader::endDocument() {
    flushBytes();
    sectionBreak_ = false; // a last section mark starts no section
    const int level = std::min(paragraphLevel(), deepestAllowed());
    if (paraHasContent_) {
        placeParagraph(takeParagraph(), level);
        placeShapeParagraphs(level);
    } else if (!shapeParas_.empty()) {
        placeShapeParagraphs(level);
    } else if (level == 0) {
        closeTablesAbove(0);
        // A document whose last paragraph was ended by a mark ends with an empty line.
        // That line is no item of a list the last paragraph was in.
        if (!body_.empty() && std::holds_alternative<Paragraph>(body_.back())) {
            Paragraph last = takeParagraph();
            last.listKey = INT_MIN;
            last.list = QTextListFormat();
            body_.push_back(std::move(last));
        }
    }
    closeTablesAbove(0);
    for (auto& n : notes_) body_.push_back(std::move(n));
    notes_.clear();
}

void Reader::startFootnote() {
    flushBytes();
    savedParas_.emplace_back(std::move(para_), paraHasContent_);
    para_ = Paragraph();
    paraHasContent_ = false;
    ++footnotes_;
    st_.footnote = true;
    st_.para = ParaState();
}

void Reader::endFootnote() {
    // st_ is the parent's state again; the note's last paragraph goes to the notes.
    if (paraHasContent_) {
        State outer = st_;
        st_.footnote = true;
        notes_.push_back(takeParagraph());
        st_ = std::move(outer);
    }
    if (!savedParas_.empty()) {
        para_ = std::move(savedParas_.back().para);
        paraHasContent_ = savedParas_.back().hasContent;
        savedParas_.pop_back();
    }
}

// --- pictures, attachments and fields

void Reader::addImage(Image&& image) {
    const int index = static_cast<int>(doc_.images.size());
    doc_.images.push_back(std::move(image));
    CharState ch = st_.ch;
    para_.runs.push_back(Run{QString(QChar::ObjectReplacementCharacter), formatFor(ch), index});
    paraHasContent_ = true;
}

bool Reader::finishPict() {
    Pict p = std::move(pict_);
    pict_ = Pict();
    if (!p.usable || p.bytes.isEmpty() || imageTypeOf(p.bytes).isEmpty()) return false;
    Image image;
    image.bytes = std::move(p.bytes);
    if (p.goalw > 0) image.width = twips(p.goalw * p.scalex / 100.0);
    if (p.goalh > 0) image.height = twips(p.goalh * p.scaley / 100.0);
    addImage(std::move(image));
    return true;
}

void Reader::finishGraphic() {
    Graphic g = std::move(graphic_);
    graphic_ = Graphic();
    const QString name = g.name.trimmed();
    if (name.isEmpty() || !resolver_) return;
    std::optional<QByteArray> bytes = resolver_(name);
    if (!bytes || bytes->isEmpty()) return;
    Image image;
    image.bytes = std::move(*bytes);
    image.fileName = name;
    if (g.width > 0) image.width = twips(g.width);
    if (g.height > 0) image.height = twips(g.height);
    addImage(std::move(image));
}

void Reader::finishFieldInstruction(Field& f) {
    f.finished = true;
    if (finishRubyField(f)) return;
    const QString inst = f.instruction.trimmed();
    if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return;
    QString rest = inst.mid(9).trimmed();
    QString url, anchor;
    while (!rest.isEmpty()) {
        QString arg;
        bool isAnchor = false;
        if (rest.startsWith(QLatin1String("\\l"))) {
            isAnchor = true;
            rest = rest.mid(2).trimmed();
        } else if (rest.startsWith(QLatin1Char('\\'))) {
            // other switches (\o "tip", \t frame, \m, \n) take at most one argument
            const int sp = rest.indexOf(QLatin1Char(' '));
            rest = sp < 0 ? QString() : rest.mid(sp + 1).trimmed();
            if (rest.startsWith(QLatin1Char('"'))) {
                const int end = rest.indexOf(QLatin1Char('"'), 1);
                rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
            }
            continue;
        }
        if (rest.startsWith(QLatin1Char('"'))) {
            const int end = rest.indexOf(QLatin1Char('"'), 1);
            arg = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
            rest = end < 0 ? QString() : rest.mid(end + 1).trimmed();
        } else {
            const int sp = rest.indexOf(QLatin1Char(' '));
            arg = sp < 0 ? rest : rest.left(sp);
            rest = sp < 0 ? QString() : rest.mid(sp + 1).trimmed();
        }
        if (isAnchor) anchor = arg;
        else if (url.isEmpty()) url = arg;
    }
    if (!anchor.isEmpty()) url += QLatin1Char('#') + anchor;
    if (url.isEmpty()) return;
    auto it = linkIndex_.find(url);
    if (it == linkIndex_.end()) {
        it = linkIndex_.emplace(url, static_cast<int>(links_.size())).first;
        links_.push_back(url);
    }
    f.link = it->second;
}

namespace {

// An EQ field's text up to the ')' that closes the group begun before `at`, with \, \( \) and
// \\ read as the characters; `at` is left past that ')'. Nothing when it does not close.
std::optional<QString> eqGroup(const QString& s, qsizetype& at) {
    QString text;
    int depth = 0;
    for (; at < s.size(); ++at) {
        const QChar c = s[at];
        if (c == QLatin1Char('\\') && at + 1 < s.size() &&
            QStringView(u",()\\").contains(s[at + 1])) {
            text += s[++at];
        } else if (c == QLatin1Char('(')) {
            ++depth;
            text += c;
        } else if (c == QLatin1Char(')')) {
            if (depth-- == 0) {
                ++at;
                return text;
            }
            text += c;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

void skipBlanks(const QString& s, qsizetype& at) {
    while (at < s.size() && s[at].isSpace()) ++at;
}

bool takeWord(const QString& s, qsizetype& at, QLatin1StringView word) {
    skipBlanks(s, at);
    if (!QStringView(s).mid(at).startsWith(word, Qt::CaseInsensitive)) return false;
    at += word.size();
    return true;
}

// EQ <switches> \o\ad(\s\up 11(reading),base): the reading, the base and the switches.
std::optional<std::pair<Ruby, QString>> parseRuby(const QString& instruction) {
    const QString s = instruction.trimmed();
    qsizetype at = 0;
    if (!takeWord(s, at, QLatin1StringView("EQ")) || at >= s.size() || !s[at].isSpace())
        return std::nullopt;
    const qsizetype o = s.indexOf(QLatin1StringView("\\o"), at, Qt::CaseInsensitive);
    if (o < 0) return std::nullopt;
    Ruby ruby;
    ruby.switches = s.mid(at, o - at).trimmed();
    at = o + 2;
    if (at + 1 < s.size() && s[at] == QLatin1Char('\\') && s[at + 1].toLower() == QLatin1Char('a')) {
        const qsizetype from = at + 1;
        at = from;
        while (at < s.size() && s[at].isLetter()) ++at;
        ruby.alignment = s.mid(from, at - from).toLower();
    }
    if (!takeWord(s, at, QLatin1StringView("(")) || !takeWord(s, at, QLatin1StringView("\\s")) ||
        !takeWord(s, at, QLatin1StringView("\\up")))
        return std::nullopt;
    skipBlanks(s, at);
    const qsizetype digits = at;
    while (at < s.size() && s[at].isDigit()) ++at;
    ruby.raise = std::clamp(QStringView(s).mid(digits, at - digits).toInt(), 0, 1000);
    if (!takeWord(s, at, QLatin1StringView("("))) return std::nullopt;
    std::optional<QString> reading = eqGroup(s, at);
    if (!reading || !takeWord(s, at, QLatin1StringView(","))) return std::nullopt;
    std::optional<QString> base = eqGroup(s, at);
    if (!base || base->isEmpty()) return std::nullopt;
    ruby.reading = *reading;
    return std::make_pair(std::move(ruby), std::move(*base));
}

} // namespace

bool Reader::finishRubyField(Field& f) {
    std::optional<std::pair<Ruby, QString>> parsed = parseRuby(f.instruction);
    if (!parsed) return false;
    f.ruby = true;
    auto known = std::find(rubies_.begin(), rubies_.end(), parsed->first);
    if (known == rubies_.end()) known = rubies_.insert(rubies_.end(), std::move(parsed->first));
    // The base as text of the paragraph, in the state the instruction's text had.
    const CharState ch = st_.ch;
    const KindState kinds = st_.kinds;
    const Dest dest = st_.dest;
    st_.ch = f.ch;
    st_.ch.ruby = static_cast<int>(known - rubies_.begin());
    st_.kinds = f.kinds;
    st_.dest = Dest::Body;
    bodyText(parsed->second);
    st_.ch = ch;
    st_.kinds = kinds;
    st_.dest = dest;
    return true;
}

// --- control words

bool Reader::openDestination(WordAction action) {
    // Only destination words come here: some open their destination only inside another.
    switch (action) {
    case WordAction::FontTable: st_.dest = Dest::FontTable; break;
    case WordAction::ColorTable:
        st_.dest = Dest::ColorTable;
        red_ = green_ = blue_ = -1;
        break;
    case WordAction::Field: {
        if (st_.dest != Dest::Body) return false;
        Field field;
        field.depth = stack_.size();
        fields_.push_back(std::move(field));
        break;
    }
    case WordAction::FieldInstruction:
        st_.dest = st_.dest != Dest::Body || fields_.empty() ? Dest::Skip : Dest::FieldInst;
        break;
    case WordAction::FieldResult: {
        if (st_.dest != Dest::Body || fields_.empty()) {
            st_.dest = Dest::Skip;
            break;
        }
        Field& f = fields_.back();
        if (!f.finished) finishFieldInstruction(f);
        if (f.ruby) st_.dest = Dest::Skip;
        else if (f.link >= 0) st_.ch.link = f.link;
        break;
    }
    case WordAction::Picture: {
        // A shape's picture is its pib property.
        const bool shapePicture = st_.dest == Dest::ShapeValue && shapeName_ == QLatin1String("pib");
        if (st_.dest != Dest::Body && !shapePicture) {
            st_.dest = Dest::Skip;
        } else {
            st_.dest = Dest::Pict;
            pict_ = Pict();
        }
        break;
    }
    case WordAction::Shape:
        // A group's shapes are read as shapes of their own, its stand-in as theirs.
        if (st_.dest == Dest::Body && !st_.shapeText) shapeTaken_ = false;
        st_.dest = (st_.dest == Dest::Body && !st_.shapeText) || st_.dest == Dest::Shape
                       ? Dest::Shape
                       : Dest::Skip;
        break;
    case WordAction::ShapeInstance:
        if (st_.dest != Dest::Shape) st_.dest = Dest::Skip;
        break;
    case WordAction::ShapeProperty:
        st_.dest = st_.dest == Dest::Shape ? Dest::ShapeProp : Dest::Skip;
        break;
    case WordAction::ShapePropertyName:
        st_.dest = st_.dest == Dest::ShapeProp ? Dest::ShapeName : Dest::Skip;
        shapeName_.clear();
        break;
    case WordAction::ShapePropertyValue:
        st_.dest = st_.dest == Dest::ShapeProp ? Dest::ShapeValue : Dest::Skip;
        break;
    case WordAction::ShapeText:
        if (st_.dest != Dest::Shape) {
            st_.dest = Dest::Skip;
        } else {
            st_.dest = Dest::Body;
            startShapeText();
        }
        break;
    case WordAction::ShapeResult:
        // What a reader without shapes shows in the shape's place.
        st_.dest = st_.dest == Dest::Shape && !shapeTaken_ ? Dest::Body : Dest::Skip;
        break;
    case WordAction::ShapePicture:
        if (st_.dest != Dest::Body) st_.dest = Dest::Skip;
        break;
    case WordAction::Attachment:
        if (st_.dest != Dest::Body) {
            st_.dest = Dest::Skip;
        } else {
            st_.dest = Dest::NeXTGraphic;
            graphic_ = Graphic();
        }
        break;
    case WordAction::Footnote:
        if (st_.dest != Dest::Body || st_.footnote) st_.dest = Dest::Skip;
        else startFootnote();
        break;
    case WordAction::ListTable: st_.dest = Dest::ListTable; break;
    case WordAction::List:
        if (st_.dest != Dest::ListTable) return false;
        listDefs_.push_back(ListDef());
        break;
    case WordAction::ListLevel:
        if (st_.dest != Dest::ListTable) return false;
        st_.dest = Dest::ListLevel;
        if (listDefs_.empty()) listDefs_.push_back(ListDef());
        listDefs_.back().levels.push_back(ListLevelDef());
        break;
    case WordAction::LevelText:
        if (st_.dest != Dest::ListLevel) return false;
        st_.dest = Dest::LevelText;
        break;
    case WordAction::LevelMarker:
        if (st_.dest != Dest::ListLevel) return false;
        st_.dest = Dest::LevelMarker;
        break;
    case WordAction::ListOverrideTable: st_.dest = Dest::ListOverrideTable; break;
    case WordAction::ListOverride:
        if (st_.dest != Dest::ListOverrideTable) return false;
        overrideId_ = 0;
        break;
    case WordAction::Pn:
        if (st_.dest != Dest::Body) return false;
        st_.dest = Dest::Pn;
        pnBefore_.clear();
        pnAfter_.clear();
        break;
    case WordAction::PnTextAfter:
        if (st_.dest != Dest::Pn) return false;
        st_.dest = Dest::PnTextAfter;
        break;
    case WordAction::PnTextBefore:
        if (st_.dest != Dest::Pn) return false;
        st_.dest = Dest::PnTextBefore;
        break;
    case WordAction::NestedTableProperties:
        if (st_.dest != Dest::Body) return false;
        st_.dest = Dest::NestTableProps;
        break;
    case WordAction::Object: st_.dest = st_.dest == Dest::Body ? Dest::Object : Dest::Skip; break;
    case WordAction::ObjectResult:
        if (st_.dest != Dest::Object) return false;
        st_.dest = Dest::Body;
        break;
    case WordAction::UnicodePair:
        if (st_.dest != Dest::Body) return false;
        st_.dest = Dest::Upr;
        break;
    case WordAction::UnicodePairUnicode:
        if (st_.dest != Dest::Upr) return false;
        st_.dest = Dest::Body;
        break;
    case WordAction::SkippedDestination: st_.dest = Dest::Skip; break;
    default: return false;
    }
    return true;
}

// The words of a paragraph's borders: a side (\brdrt, \brdrl, \brdrb, \brdrr, \box), then its
// line (style, \brdrw, \brdrcf, \brsp) until another side, a cell's or a row's, is named.
bool Reader::paragraphBorderWord(WordAction action, int p) {
    ParaState& para = st_.para;
    int side = -1;
    switch (action) {
    case WordAction::BorderTop: side = 0; break;
    case WordAction::BorderLeft: side = 1; break;
    case WordAction::BorderBottom: side = 2; break;
    case WordAction::BorderRight: side = 3; break;
    case WordAction::BorderBox: side = 4; break;
    case WordAction::BorderBetween: // lines between paragraphs, bars: not drawn
        para.borderSide = 5;
        return true;
    default: break;
    }
    if (side >= 0) {
        para.borderSide = side;
        for (int s = 0; s < 4; ++s)
            if (s == side || side == 4) para.borders[s] = ParaState::Border{true};
        return true;
    }
    const std::optional<QTextFrameFormat::BorderStyle> style = borderStyleOf(action);
    const bool line = style || action == WordAction::BorderWidth ||
                      action == WordAction::BorderColor || action == WordAction::BorderSpace ||
                      action == WordAction::BorderNone;
    if (para.borderSide < 0 || !line) return false;
    for (int s = 0; s < 4; ++s) {
        if (para.borderSide != s && para.borderSide != 4) continue;
        ParaState::Border& b = para.borders[s];
        if (action == WordAction::BorderWidth) b.width = std::clamp(p, 0, 255);
        else if (action == WordAction::BorderColor) b.color = p;
        else if (action == WordAction::BorderSpace) b.spacing = std::clamp(p, 0, 31680);
        else if (action == WordAction::BorderNone) b.on = false;
        else b.style = *style;
    }
    return true;
}

void Reader::tableWord(WordAction action, int p, bool nested) {
    RowDef& row = rowDefFor(nested);
    CellDef& cell = row.pending;
    switch (action) {
    case WordAction::RowDefaults: row = RowDef(); break;
    case WordAction::CellEdge: {
        row.cells.push_back(cell);
        int edge = std::clamp(p, 0, 31680 * 4);
        if (!row.edges.empty()) edge = std::max(edge, row.edges.back());
        row.edges.push_back(edge);
        cell = CellDef();
        row.side = BorderSide::None;
        if (row.cells.size() > 4096) { // bounded: hostile rows of cellx marks
            row.cells.pop_back();
            row.edges.pop_back();
        }
        break;
    }
    case WordAction::CellMergeFirst: cell.hMerge = 1; break;
    case WordAction::CellMerged: cell.hMerge = 2; break;
    case WordAction::CellVerticalMergeFirst: cell.vMerge = 1; break;
    case WordAction::CellVerticalMerged: cell.vMerge = 2; break;
    case WordAction::CellAlignMiddle: cell.format.setVerticalAlignment(QTextCharFormat::AlignMiddle); break;
    case WordAction::CellAlignBottom: cell.format.setVerticalAlignment(QTextCharFormat::AlignBottom); break;
    case WordAction::CellAlignTop: cell.format.setVerticalAlignment(QTextCharFormat::AlignTop); break;
    case WordAction::CellBackground:
        if (p > 0 && p < static_cast<int>(colors_.size()) && colors_[p].isValid())
            cell.format.setBackground(colors_[p]);
        break;
    case WordAction::CellWidthType: cell.widthType = p; break;
    case WordAction::CellWidth: cell.width = p; break;
    case WordAction::RowLeft: row.left = std::clamp(p, -31680, 31680); break;
    case WordAction::RowGap: row.gaph = std::clamp(p, 0, 2000); break;
    case WordAction::RowPadding: row.padding = std::clamp(p, 0, 2000); break;
    case WordAction::RowPaddingTop: row.paddingTop = std::clamp(p, 0, 2000); break;
    case WordAction::RowPaddingRight: row.paddingRight = std::clamp(p, 0, 2000); break;
    case WordAction::RowPaddingBottom: row.paddingBottom = std::clamp(p, 0, 2000); break;
    case WordAction::CellPaddingLeft: cell.padding[0] = std::clamp(p, 0, 2000); break;
    case WordAction::CellPaddingTop: cell.padding[1] = std::clamp(p, 0, 2000); break;
    case WordAction::CellPaddingRight: cell.padding[2] = std::clamp(p, 0, 2000); break;
    case WordAction::CellPaddingBottom: cell.padding[3] = std::clamp(p, 0, 2000); break;
    case WordAction::RowWidthType: row.widthType = p; break;
    case WordAction::RowWidth: row.width = p; break;
    case WordAction::RowCenter: row.align = Qt::AlignHCenter; break;
    case WordAction::RowRight: row.align = Qt::AlignRight; break;
    // A cell's or a row's side named: border words are for it from now on.
    case WordAction::CellBorderTop:
    case WordAction::CellBorderLeft:
    case WordAction::CellBorderBottom:
    case WordAction::CellBorderRight:
        // A named side has a thin solid line until \brdrw, a style or \brdrnone say otherwise.
        st_.para.borderSide = -1;
        row.side = action == WordAction::CellBorderTop    ? BorderSide::Top
                   : action == WordAction::CellBorderLeft ? BorderSide::Left
                   : action == WordAction::CellBorderBottom ? BorderSide::Bottom
                                                            : BorderSide::Right;
        setCellBorder(cell.format, row.side, twips(10), QTextFrameFormat::BorderStyle_Solid, {});
        break;
    case WordAction::CellBorderOther: st_.para.borderSide = -1; break;
    case WordAction::RowBorder:
        st_.para.borderSide = -1;
        row.side = BorderSide::Row;
        row.bordered = true;
        break;
    case WordAction::BorderWidth: {
        const double width = twips(std::clamp(p, 0, 255));
        if (row.side == BorderSide::Row) row.border = width;
        else setCellBorder(cell.format, row.side, width, std::nullopt, {});
        break;
    }
    case WordAction::BorderNone:
        if (row.side != BorderSide::Row)
            setCellBorder(cell.format, row.side, 0, QTextFrameFormat::BorderStyle_None, {});
        break;
    case WordAction::BorderColor:
        if (p <= 0 || p >= static_cast<int>(colors_.size()) || !colors_[p].isValid()) break;
        if (row.side == BorderSide::Row) row.borderColor = p;
        else setCellBorder(cell.format, row.side, std::nullopt, std::nullopt, colors_[p]);
        break;
    // A paragraph's side words reach here in a nested row's properties: a solid line.
    case WordAction::BorderTop:
    case WordAction::BorderLeft:
    case WordAction::BorderBottom:
    case WordAction::BorderRight:
    case WordAction::BorderBetween:
        if (row.side != BorderSide::Row)
            setCellBorder(cell.format, row.side, std::nullopt, QTextFrameFormat::BorderStyle_Solid, {});
        break;
    default:
        if (const auto style = borderStyleOf(action); style && row.side != BorderSide::Row)
            setCellBorder(cell.format, row.side, std::nullopt, *style, {});
        break;
    }
}

void Reader::fontTableWord(WordAction action, int p) {
    if (action == WordAction::Font) {
        fontId_ = p;
        fontCharset_ = -1;
    } else if (action == WordAction::FontCharset) {
        fontCharset_ = p;
    }
}

void Reader::pictureWord(WordAction action, int p) {
    switch (action) {
    case WordAction::PictureWidth: pict_.picw = p; break;
    case WordAction::PictureHeight: pict_.pich = p; break;
    case WordAction::PictureGoalWidth: pict_.goalw = std::clamp(p, 0, 31680 * 4); break;
    case WordAction::PictureGoalHeight: pict_.goalh = std::clamp(p, 0, 31680 * 4); break;
    case WordAction::PictureScaleX: pict_.scalex = std::clamp(p, 1, 1000); break;
    case WordAction::PictureScaleY: pict_.scaley = std::clamp(p, 1, 1000); break;
    case WordAction::UnusablePicture: pict_.usable = false; break;
    default: break;
    }
}

void Reader::listLevelWord(WordAction action, int p) {
    if (listDefs_.empty() || listDefs_.back().levels.empty()) return;
    auto& lv = listDefs_.back().levels.back();
    if (action == WordAction::LevelNumberFormat) {
        if (!lv.hasMarker) lv.style = styleForNfc(p);
    } else if (action == WordAction::LevelStart) {
        lv.start = std::clamp(p, 0, 100000);
    } else if (action == WordAction::Font) {
        const auto font = fonts_.find(p);
        if (font != fonts_.end()) {
            const QString& name = font->second.name;
            lv.symbolFont = font->second.charset == 2;
            for (const char* symbols : {"Wingdings", "Webdings", "Symbol", "Dingbats"})
                lv.symbolFont = lv.symbolFont ||
                                name.contains(QLatin1StringView(symbols), Qt::CaseInsensitive);
        }
    }
}

void Reader::pnWord(WordAction action, int p) {
    int style = 0;
    switch (action) {
    case WordAction::PnBullet: style = QTextListFormat::ListDisc; break;
    case WordAction::PnDecimal: style = QTextListFormat::ListDecimal; break;
    case WordAction::PnUpperAlpha: style = QTextListFormat::ListUpperAlpha; break;
    case WordAction::PnLowerAlpha: style = QTextListFormat::ListLowerAlpha; break;
    case WordAction::PnUpperRoman: style = QTextListFormat::ListUpperRoman; break;
    case WordAction::PnLowerRoman: style = QTextListFormat::ListLowerRoman; break;
    case WordAction::PnLevel: break;
    default: return;
    }
    // The \pn group is closed before the paragraph text, so its result goes to the state the
    // group returns to: write it into every saved level of this paragraph's group.
    auto apply = [&](ParaState& s) {
        if (action == WordAction::PnLevel) s.pnLevel = std::clamp(p - 1, 0, 8);
        else s.pnStyle = style;
    };
    apply(st_.para);
    if (!stack_.empty()) apply(stack_.back().para);
}

void Reader::handleWord(std::string_view name, bool has, int p) {
    const bool star = star_;
    star_ = false;
    if (st_.dest == Dest::Skip) return;
    const ControlWord* word = findControlWord(name);
    const WordAction action = word ? word->action : actionOfUnlisted(name);
    // Without a parameter a word takes its default: \b is \b1, \fs is \fs24.
    if (word && !has) p = word->value;

    // \uN stands for one character; the next \ucN "fallback" characters are skipped.
    if (action == WordAction::Unicode && has) {
        flushBytes();
        int code = p < 0 ? p + 65536 : p;
        if (code < 0 || code > 0xFFFF) code = 0xFFFD;
        const QChar c(static_cast<char16_t>(code));
        handleText(QStringView(&c, 1));
        ucSkip_ = st_.uc;
        return;
    }
    ucSkip_ = 0;
    if (action == WordAction::UnicodeSkip) {
        st_.uc = std::clamp(p, 0, 16);
        return;
    }
    if (word && word->kind == WordKind::Destination && openDestination(action)) {
        flushBytes();
        return;
    }
    if (star) {
        flushBytes();
        st_.dest = Dest::Skip;
        return;
    }
    flushBytes();

    switch (st_.dest) {
    case Dest::FontTable: fontTableWord(action, p); return;
    case Dest::ColorTable:
        if (action == WordAction::Red) red_ = p;
        else if (action == WordAction::Green) green_ = p;
        else if (action == WordAction::Blue) blue_ = p;
        return;
    case Dest::Pict: pictureWord(action, p); return;
    case Dest::NeXTGraphic:
        if (action == WordAction::AttachmentWidth) graphic_.width = std::clamp(p, 0, 31680 * 4);
        else if (action == WordAction::AttachmentHeight) graphic_.height = std::clamp(p, 0, 31680 * 4);
        return;
    case Dest::ListTable:
        if (action == WordAction::ListId && !listDefs_.empty()) listDefs_.back().id = p;
        return;
    case Dest::ListLevel: listLevelWord(action, p); return;
    case Dest::ListOverrideTable:
        if (action == WordAction::ListId) overrideId_ = p;
        else if (action == WordAction::ListIndex) overrides_[p] = overrideId_;
        return;
    case Dest::Pn:
    case Dest::PnTextAfter:
    case Dest::PnTextBefore: pnWord(action, p); return;
    case Dest::NestTableProps:
        if (action == WordAction::NestedRowEnd) endRow(std::max(2, st_.para.itap));
        else tableWord(action, p, true);
        return;
    case Dest::Body: bodyWord(action, word ? word->value : 0, p); return;
    default: return;
    }
}

void Reader::bodyWord(WordAction action, int character, int p) {
    CharState& ch = st_.ch;
    ParaState& para = st_.para;
    const bool on = p != 0;
    const auto textSize = [](int halfPoints) {
        return halfPoints > 0 ? std::clamp(halfPoints, 1, int(kLargestTextSize * 2))
                              : kDefaultHalfPoints;
    };
    switch (action) {
    // Character formatting.
    case WordAction::Bold: ch.bold = on; break;
    case WordAction::Italic: ch.italic = on; break;
    case WordAction::Strike: ch.strike = on; break;
    case WordAction::Underline: ch.underline = on ? QTextCharFormat::SingleUnderline : 0; break;
    case WordAction::UnderlineDotted: ch.underline = on ? QTextCharFormat::DotLine : 0; break;
    case WordAction::UnderlineDash: ch.underline = on ? QTextCharFormat::DashUnderline : 0; break;
    case WordAction::UnderlineDashDot: ch.underline = on ? QTextCharFormat::DashDotLine : 0; break;
    case WordAction::UnderlineDashDotDot:
        ch.underline = on ? QTextCharFormat::DashDotDotLine : 0;
        break;
    case WordAction::UnderlineWave: ch.underline = on ? QTextCharFormat::WaveUnderline : 0; break;
    case WordAction::UnderlineNone: ch.underline = 0; break;
    case WordAction::UnderlineColor: ch.ulColor = p; break;
    case WordAction::SmallCaps: ch.caps = on ? 1 : 0; break;
    case WordAction::AllCaps: ch.caps = on ? 2 : 0; break;
    case WordAction::Hidden: ch.hidden = on; break;
    case WordAction::Superscript: ch.valign = 1; break;
    case WordAction::Subscript: ch.valign = 2; break;
    case WordAction::NoSuperSub: ch.valign = 0; break;
    case WordAction::Raise: ch.valign = on ? 1 : 0; break;
    case WordAction::Lower: ch.valign = on ? 2 : 0; break;
    case WordAction::Font:
        if (st_.kinds.target == CharKind::Double) setKindProps([&](KindProps& k) { k.font = p; });
        else ch.font = p;
        break;
    case WordAction::FontSize: ch.size = textSize(p); break;
    case WordAction::LowChars: st_.kinds.target = CharKind::Low; break;
    case WordAction::HighChars: st_.kinds.target = CharKind::High; break;
    case WordAction::DoubleByteChars: st_.kinds.target = CharKind::Double; break;
    case WordAction::ComplexChars: st_.kinds.target = CharKind::Complex; break;
    case WordAction::AssociatedFont: setKindProps([&](KindProps& k) { k.font = std::max(0, p); }); break;
    case WordAction::AssociatedFontSize: setKindProps([&](KindProps& k) { k.size = textSize(p); }); break;
    case WordAction::AssociatedBold: setKindProps([&](KindProps& k) { k.bold = on; }); break;
    case WordAction::AssociatedItalic: setKindProps([&](KindProps& k) { k.italic = on; }); break;
    case WordAction::Foreground: ch.fg = p; break;
    case WordAction::Background: ch.bg = p; break;
    case WordAction::Plain: {
        const int link = ch.link;
        const int ruby = ch.ruby;
        ch = CharState();
        ch.font = defaultFont_;
        ch.link = link;
        ch.ruby = ruby;
        st_.kinds = KindState();
        break;
    }
    // Paragraph formatting.
    case WordAction::ParagraphDefaults: para = ParaState(); break;
    case WordAction::AlignLeft: para.align = Qt::AlignLeft; break;
    case WordAction::AlignRight: para.align = Qt::AlignRight; break;
    case WordAction::AlignCenter: para.align = Qt::AlignHCenter; break;
    case WordAction::AlignJustify: para.align = Qt::AlignJustify; break;
    case WordAction::AlignNatural: para.align = -1; break;
    case WordAction::LeftIndent: para.li = std::clamp(p, -31680, 31680); break;
    case WordAction::RightIndent: para.ri = std::clamp(p, -31680, 31680); break;
    case WordAction::FirstLineIndent: para.fi = std::clamp(p, -31680, 31680); break;
    case WordAction::SpaceBefore: para.sb = std::clamp(p, 0, 31680); break;
    case WordAction::SpaceAfter: para.sa = std::clamp(p, 0, 31680); break;
    case WordAction::LineSpacing: para.sl = std::clamp(p, -31680, 31680); break;
    case WordAction::LineSpacingMultiple: para.slmult = p; break;
    case WordAction::LineLeading: para.slleading = std::clamp(p, 0, 31680); break;
    case WordAction::TabRight: para.nextTab = QTextOption::RightTab; break;
    case WordAction::TabCenter: para.nextTab = QTextOption::CenterTab; break;
    case WordAction::TabDecimal: para.nextTab = QTextOption::DelimiterTab; break;
    case WordAction::TabStop:
        if (para.tabs.size() < 256) para.tabs.push_back(Tab{std::clamp(p, 0, 31680 * 4), para.nextTab});
        para.nextTab = QTextOption::LeftTab;
        break;
    case WordAction::InTable: para.intbl = true; break;
    case WordAction::TableLevel: para.itap = std::clamp(p, 0, kMaxTableLevel); break;
    case WordAction::ListIndex: para.ls = std::max(0, p); break;
    case WordAction::ListLevelIndex: para.ilvl = std::clamp(p, 0, 8); break;
    case WordAction::RightToLeft: para.rtl = true; break;
    case WordAction::LeftToRight: para.rtl = false; break;
    case WordAction::PageBreakBefore: para.pageBreak = true; break;
    case WordAction::OutlineLevel: para.outline = p; break;
    case WordAction::BorderTop:
    case WordAction::BorderLeft:
    case WordAction::BorderBottom:
    case WordAction::BorderRight:
    case WordAction::BorderBox:
    case WordAction::BorderBetween:
    case WordAction::BorderWidth:
    case WordAction::BorderColor:
    case WordAction::BorderSpace:
    case WordAction::BorderNone:
    case WordAction::BorderSolid:
    case WordAction::BorderDouble:
    case WordAction::BorderDotted:
    case WordAction::BorderDashed:
    case WordAction::BorderDotDash:
    case WordAction::BorderDotDotDash:
    case WordAction::BorderInset:
    case WordAction::BorderOutset:
    case WordAction::BorderGroove:
    case WordAction::BorderRidge:
        // The line of a paragraph's side, else of a cell's or a row's.
        if (!paragraphBorderWord(action, p)) tableWord(action, p, false);
        break;
    // The document.
    case WordAction::CodePage:
        if (iconvNameForCodePage(p)) ansiCp_ = p;
        cachedFont_ = INT_MIN;
        break;
    case WordAction::MacCharacters:
        ansiCp_ = 10000;
        cachedFont_ = INT_MIN;
        break;
    case WordAction::PcCharacters:
        ansiCp_ = 437;
        cachedFont_ = INT_MIN;
        break;
    case WordAction::PcaCharacters:
        ansiCp_ = 850;
        cachedFont_ = INT_MIN;
        break;
    case WordAction::DefaultTab:
        if (p > 0) doc_.defaultTab = twips(std::min(p, 31680));
        break;
    case WordAction::DefaultFont:
        defaultFont_ = p;
        if (stack_.size() <= 1) ch.font = p;
        for (auto& s : stack_) s.ch.font = p;
        break;
    // Marks that end or make text.
    case WordAction::ParagraphEnd: endParagraph(); break;
    case WordAction::SectionEnd:
        // The next section starts on a new page unless its properties say it goes on.
        endParagraph();
        sectionBreak_ = true;
        break;
    case WordAction::SectionGoesOn: sectionBreak_ = false; break;
    case WordAction::PageBreak:
        endParagraph();
        nextPageBreak_ = true;
        break;
    case WordAction::CellEnd: endCell(para.itap > 1 ? para.itap : 1); break;
    case WordAction::NestedCellEnd: endCell(std::max(2, para.itap)); break;
    case WordAction::RowEnd: endRow(1); break;
    case WordAction::NestedRowEnd: endRow(std::max(2, para.itap)); break;
    case WordAction::Character: bodyChar(QChar(static_cast<char16_t>(character))); break;
    case WordAction::FootnoteMark: {
        CharState mark = st_.ch;
        mark.valign = 1;
        const int f = formatFor(mark);
        para_.runs.push_back(Run{QString::number(std::max(1, footnotes_ + (st_.footnote ? 0 : 1))),
                                 f, -1});
        paraHasContent_ = true;
        break;
    }
    default: tableWord(action, p, false); break;
    }
}

void Reader::handleSymbol(char c) {
    const bool star = c == '*';
    if (!star) star_ = false;
    if (st_.dest == Dest::Skip) return;
    switch (c) {
    case '*': star_ = true; return;
    case '\\':
    case '{':
    case '}': {
        const char s[2] = {c, 0};
        handleBytes(std::string_view(s, 1));
        return;
    }
    default: break;
    }
    ucSkip_ = 0;
    flushBytes();
    if (st_.dest != Dest::Body) return;
    switch (c) {
    case '~': bodyChar(QChar(0x00A0)); break;
    case '_': bodyChar(QChar(0x2011)); break;
    case '\n': endParagraph(); break;
    case '\t': bodyChar(QLatin1Char('\t')); break;
    default: break; // \- optional hyphen, \: index, \| formula, unknown symbols
    }
}

void Reader::handOver(bool last) {
    model::Document part;
    part.defaultTab = doc_.defaultTab;
    part.formats.assign(doc_.formats.begin() + static_cast<std::ptrdiff_t>(formatsHanded_),
                        doc_.formats.end());
    formatsHanded_ = doc_.formats.size();
    part.images.assign(doc_.images.begin() + static_cast<std::ptrdiff_t>(imagesHanded_),
                       doc_.images.end());
    imagesHanded_ = doc_.images.size();
    const size_t count = last ? body_.size() : body_.size() - 1;
    part.body.reserve(count);
    for (size_t i = 0; i < count; ++i) part.body.push_back(std::move(body_[i]));
    body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(count));
    (*sink_)(part);
}

ReadResult Reader::read(const PartSink& sink, size_t partBlocks) {
    sink_ = &sink;
    partBlocks_ = partBlocks;
    // The data must open as RTF: "{\rtf1", allowing a byte-order mark and blanks before it.
    RtfToken first = tok_.next();
    while (first.type == RtfTokenType::Text) {
        std::string_view d = first.data;
        while (!d.empty() && (d.front() == ' ' || d.front() == '\t')) d.remove_prefix(1);
        if (d.starts_with("\xEF\xBB\xBF")) d.remove_prefix(3);
        while (!d.empty() && (d.front() == ' ' || d.front() == '\t')) d.remove_prefix(1);
        if (!d.empty()) return {false, QStringLiteral("not RTF data")};
        first = tok_.next();
    }
    if (first.type != RtfTokenType::GroupOpen) return {false, QStringLiteral("not RTF data")};
    RtfToken head = tok_.next();
    if (head.type != RtfTokenType::ControlWord || head.word != "rtf" || !head.hasParam ||
        head.param != 1)
        return {false, QStringLiteral("not RTF data")};

    bool closed = false;
    while (!closed) {
        if (partBlocks_ > 0 && body_.size() > partBlocks_) handOver(false);
        const int cp = currentCodePage();
        tok_.setLeadByteTable(decoder_.leadByteTable(cp));
        RtfToken t = tok_.next();
        switch (t.type) {
        case RtfTokenType::End: closed = true; break;
        case RtfTokenType::GroupOpen: pushGroup(); break;
        case RtfTokenType::GroupClose:
            if (stack_.empty() && overflow_ == 0) {
                closed = true; // the document's own group; anything after it is ignored
                break;
            }
            popGroup();
            break;
        case RtfTokenType::ControlWord:
            if (overflow_ == 0) handleWord(t.word, t.hasParam, t.param);
            break;
        case RtfTokenType::ControlSymbol:
            if (overflow_ == 0) handleSymbol(t.symbol);
            break;
        case RtfTokenType::HexByte:
            if (overflow_ == 0) {
                star_ = false;
                const char b = static_cast<char>(t.param);
                handleBytes(std::string_view(&b, 1));
            }
            break;
        case RtfTokenType::Text:
            if (overflow_ == 0) {
                star_ = false;
                handleBytes(t.data);
            }
            break;
        case RtfTokenType::Binary:
            if (overflow_ == 0) {
                star_ = false;
                if (ucSkip_ > 0) {
                    --ucSkip_;
                } else if (st_.dest == Dest::Pict) {
                    pict_.bytes.append(t.data.data(), static_cast<qsizetype>(t.data.size()));
                }
            }
            break;
        }
    }
    // A truncated file: close what is open so pictures and notes still land.
    while (!stack_.empty()) popGroup();
    endDocument();
    handOver(true);
    return {true, QString()};
}

// Data from this size on is read beside the building of its document: the reader runs in a
// thread of its own and hands its model over in parts of this many top-level blocks, which the
// calling thread builds while the reader goes on (each side takes about half of the time).
constexpr qsizetype kReadBesideBuildBytes = 512 * 1024;
constexpr size_t kPartBlocks = 256;

// Parts on their way from one thread to the other; with a bound, put waits while that many
// are waiting. The reader runs ahead of the build where the text is simple (3,000,000 empty
// paragraphs: each is read in a tenth of the time it takes to build), and without a bound the
// whole model would wait in the queue beside the document being built.
class PartQueue {
public:
    explicit PartQueue(size_t bound = SIZE_MAX) : bound_(bound) {}

    void put(model::Document&& part) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return parts_.size() < bound_; });
            parts_.push_back(std::move(part));
        }
        changed_.notify_all();
    }
    void close() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    // The next part, or nothing once the queue is closed and empty.
    std::optional<model::Document> take() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return closed_ || !parts_.empty(); });
        if (parts_.empty()) return std::nullopt;
        model::Document part = std::move(parts_.front());
        parts_.pop_front();
        hold.unlock();
        changed_.notify_all();
        return part;
    }
    // Drops the parts waiting now, without waiting for more.
    void discardWaiting() {
        std::deque<model::Document> waiting;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            waiting.swap(parts_);
        }
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<model::Document> parts_;
    const size_t bound_;
    bool closed_ = false;
};

// Parts read and not yet built: enough that neither thread waits on the other for long.
constexpr size_t kPartsAhead = 8;

// The built parts go back to the reading thread to be freed there: the allocator keeps each
// thread's memory apart, and freeing the reader's from this thread while it allocates more
// makes both wait on the same lock (a 10 MB read took 0.11 to 0.2 s, varying with that).
ReadResult readBesideBuild(QByteArrayView data, QTextDocument* document,
                           const AttachmentResolver& attachments, size_t partBlocks) {
    const LengthScale scale = LengthScale::current();
    PartQueue parts(kPartsAhead), built;
    ReadResult result;
    std::exception_ptr failure;
    std::thread reading([&] {
        try {
            Reader reader(data, attachments, scale);
            const Reader::PartSink sink = [&](model::Document& part) {
                parts.put(std::move(part));
                built.discardWaiting();
            };
            result = reader.read(sink, partBlocks);
        } catch (...) {
            failure = std::current_exception();
        }
        parts.close();
        while (built.take()) {}
    });
    DocumentBuild build(document);
    auto endReading = [&] {
        while (parts.take()) {}
        built.close();
        reading.join();
    };
    try {
        while (std::optional<model::Document> part = parts.take()) {
            build.add(*part);
            built.put(std::move(*part));
        }
    } catch (...) {
        // The reader must end before what it reads and writes to goes.
        endReading();
        throw;
    }
    endReading();
    build.finish();
    if (failure) std::rethrow_exception(failure);
    return result;
}

} // namespace

ReadResult readRtf(QByteArrayView data, QTextDocument* document,
                   const AttachmentResolver& attachments) {
    ReadPlan plan;
    if (data.size() >= kReadBesideBuildBytes) plan = {kPartBlocks, true};
    return readRtf(data, document, attachments, plan);
}

ReadResult readRtf(QByteArrayView data, QTextDocument* document,
                   const AttachmentResolver& attachments, const ReadPlan& plan) {
    if (!document) return {false, QStringLiteral("no document")};
    if (plan.besideBuild)
        return readBesideBuild(data, document, attachments, std::max<size_t>(1, plan.partBlocks));
    DocumentBuild build(document);
    Reader reader(data, attachments, LengthScale::current());
    const Reader::PartSink sink = [&](model::Document& part) { build.add(part); };
    const ReadResult result = reader.read(sink, plan.partBlocks);
    build.finish();
    return result;
}

} // namespace richtext
