#include "platform/appkit/text/VerticalLayout.h"

#include "platform/appkit/text/GlyphShaper.h"
#include "platform/appkit/text/VerticalBidi.h"
#include "platform/appkit/text/VerticalOrientation.h"
#include "platform/richtext/DrawableFonts.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RubyPainter.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace appkit {

namespace {

using richtext::drawnFont;
using richtext::isUsableFace;

constexpr char16_t kObjectReplacement = 0xFFFC;

// A face and whether it has vertical advances of its own (else its upright glyphs are better
// taken from the face with vertical forms). An unusable face comes back as an invalid one.
struct Face {
    QRawFont raw;
    bool vertical = false;
};

const Face& faceFor(const QFont& font, QFontDatabase::WritingSystem system) {
    static QHash<QString, Face> cache;
    const QFont drawn = drawnFont(font);
    const QString key = drawn.key() + QLatin1Char('/') + QString::number(system);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Face face;
        face.raw = QRawFont::fromFont(drawn, system);
        if (isUsableFace(face.raw))
            face.vertical = !face.raw.fontTable("vmtx").isEmpty();
        else
            face.raw = QRawFont();
        it = cache.insert(key, face);
    }
    return *it;
}

QRawFont rawFontFor(const QFont& font, QFontDatabase::WritingSystem system) {
    return faceFor(font, system).raw;
}

// The face carrying the vertical forms where a format's own font has no glyph.
QRawFont verticalFallback(const QFont& font) {
    QFont f = font;
    const QString family = font.family();
    const bool serif = family.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ||
                       family.contains(QLatin1String("Mincho"), Qt::CaseInsensitive) ||
                       family.contains(QLatin1String("明朝"));
    f.setFamilies(
        {serif ? QStringLiteral("Noto Serif CJK JP") : QStringLiteral("Noto Sans CJK JP")});
    return rawFontFor(f, QFontDatabase::Japanese);
}

// The face that horizontal text takes for a cluster that neither of a format's faces covers (a
// letter of another script with its marks, an emoji): the one Qt's own layout falls back to.
QRawFont horizontalFallback(const QFont& font, const QString& cluster) {
    static QHash<QString, QRawFont> cache;
    const QFont drawn = drawnFont(font);
    const QString key = drawn.key() + QLatin1Char('/') + cluster;
    auto it = cache.find(key);
    if (it == cache.end()) {
        QRawFont found;
        QTextLayout layout(cluster, drawn);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (isUsableFace(run.rawFont())) {
                found = run.rawFont();
                break;
            }
        }
        it = cache.insert(key, found);
    }
    return *it;
}

} // namespace

// One run of characters drawn with one font under one transform.
struct Run {
    QRawFont font;
    QTextCharFormat format;
    bool rotated = false;
    bool image = false;
    bool preedit = false;
    float ascent = 0;
    float descent = 0;
    float pitch = 0; // the width of a column that holds the run
    // Read from the format once: painting asks for them for every cluster.
    QBrush background;
    QColor foreground; // invalid: the palette's text colour
    bool underline = false;
    QColor underlineColor;
};

// The smallest piece the caret steps over: one character, or a few that shape as one.
struct Cluster {
    int offset = 0; // in the paragraph; a character of the pre-edit text takes its insertion point
    int textIndex = -1; // in the shaped text
    int length = 0;     // 0 for pre-edit text, which the document does not hold
    int run = 0;
    int column = 0;
    int firstGlyph = 0;
    int glyphCount = 0;
    float top = 0; // from the top of the column
    float advance = 0;
};

struct Column {
    int firstCluster = 0;
    int endCluster = 0;
    float width = 0;
    float right = 0; // from the right edge of the paragraph
    float length = 0;
};

struct VerticalLayout::Block {
    std::vector<Run> runs;
    std::vector<Cluster> clusters;
    std::vector<ShapedGlyph> glyphs;
    std::vector<Column> columns;
    QString text; // the paragraph's text with the pre-edit text in it
    BidiPlaces bidi; // where its characters stand in a horizontal line, if any runs right to left
    QString preedit;
    int preeditPosition = -1;
    int markerLength = 0; // a list item's marker before the text
    int length = 0;
    float emptyPitch = 0;
    float spacing = 1;       // the paragraph's line height as a factor of the columns' widths
    Qt::Alignment alignment; // left: from the top of the column; right: to its foot
    // The paragraph's margins turned with the text: its left and right margins and indents keep
    // the columns from the head and the foot, its space before and after lies right and left.
    float head = 0;
    float foot = 0;
    float firstIndent = 0;
    float before = 0;
    float after = 0;
    float width = 0;
    float columnLength = 0; // within a table's cell; 0: the view's
};

// A paragraph; what it takes of the layout's width, and whether that is its shaped width (kept
// or not) or an estimate, is in the index of widths.
struct VerticalLayout::Entry {
    std::unique_ptr<Block> block;
    double own = 0; // the paragraph's own width (within a table's cell, less than the table's)
};

VerticalLayout::VerticalLayout(QTextDocument* document, QObject* parent)
    : QObject(parent), document_(document) {
    const QRawFont raw = verticalFallback(document->defaultFont());
    if (raw.isValid()) {
        estimatedAdvance_ = raw.pixelSize();
        estimatedPitch_ = raw.ascent() + raw.descent();
    }
    connect(document, &QTextDocument::contentsChange, this, &VerticalLayout::documentChanged);
    rebuild();
}

VerticalLayout::~VerticalLayout() = default;

richtext::ListNumbering& VerticalLayout::numbering() const {
    if (!numbering_) numbering_ = std::make_unique<richtext::ListNumbering>(document_);
    return *numbering_;
}

void VerticalLayout::rebuild() {
    numbering_.reset();
    entries_.clear();
    if (!document_) return;
    entries_.resize(static_cast<std::size_t>(document_->blockCount()));
    widths_.reset(static_cast<int>(entries_.size()));
    readTables();
    int i = 0;
    for (QTextBlock b = document_->begin(); b.isValid(); b = b.next(), ++i) {
        entries_[i].own = estimatedWidth(b);
        widths_.setExtent(i, entries_[i].own);
    }
    placeTables();
    shapeCursor_ = 0;
}

double VerticalLayout::estimatedWidth(const QTextBlock& block) const {
    const int t = tableOf(block.blockNumber());
    const double inCell = t < 0 ? 0 : tables_[t].estimatedColumnLength(block.blockNumber());
    const double length =
        inCell > 0 ? inCell : std::max(1.0, viewHeight_ - 2 * document_->documentMargin());
    const double columns =
        std::max(1.0, std::ceil((block.length() - 1) * estimatedAdvance_ / length));
    return columns * estimatedPitch_;
}

void VerticalLayout::setViewSize(double width, double height) {
    if (width == viewWidth_ && height == viewHeight_) return;
    const bool relayout = height != viewHeight_;
    viewWidth_ = width;
    viewHeight_ = height;
    if (relayout && document_) {
        readTables();
        int i = 0;
        for (QTextBlock b = document_->begin(); b.isValid() && i < int(entries_.size());
             b = b.next(), ++i) {
            Entry& e = entries_[i];
            if (e.block) {
                e.block->columnLength = static_cast<float>(columnLengthOf(i));
                breakColumns(*e.block);
                e.own = e.block->width;
            } else {
                widths_.setKnown(i, false); // to be shaped again for the new length
                e.own = estimatedWidth(b);
            }
            widths_.setExtent(i, e.own);
        }
        placeTables();
    }
    emit changed(-kEverywhere, kEverywhere);
}

namespace {
// A change over more paragraphs than this reshapes only its first and last at once.
constexpr int kShapedAtOnce = 8;
} // namespace

void VerticalLayout::documentChanged(int position, int removed, int added) {
    Q_UNUSED(removed);
    if (!document_) return;
    numbering_.reset(); // the lists may have changed
    const int newCount = document_->blockCount();
    const int oldCount = static_cast<int>(entries_.size());
    const int end = document_->characterCount() - 1;
    const int first = document_->findBlock(std::clamp(position, 0, end)).blockNumber();
    const int lastNew = document_->findBlock(std::clamp(position + added, 0, end)).blockNumber();
    if (first < 0 || lastNew < 0 || first > oldCount) {
        rebuild();
        emit changed(-kEverywhere, kEverywhere);
        return;
    }
    const int lastOld = std::clamp(lastNew - (newCount - oldCount), first - 1, oldCount - 1);
    const double oldLeft = blockLeft(std::max(first, lastOld));
    const double before = width();
    const double totalBefore = widths_.total();
    // The old widths stand for those of paragraphs left to be shaped later (a change of format
    // keeps the paragraphs).
    std::vector<double> oldOwn;
    if (lastOld == lastNew)
        for (int i = first; i <= lastOld; ++i)
            oldOwn.push_back(entries_[i].own);
    // Many shaped paragraphs are let go of in the background slices, not while the user waits.
    if (lastOld - first >= kShapedAtOnce)
        for (int i = first; i <= lastOld; ++i)
            if (entries_[i].block) retired_.push_back(std::move(entries_[i].block));
    // The changed paragraphs start afresh in place; only a change in their number moves the
    // ones after them.
    const int removedCount = lastOld - first + 1;
    const int addedCount = lastNew - first + 1;
    for (int i = first; i < first + std::min(removedCount, addedCount); ++i)
        entries_[i] = Entry();
    if (removedCount > addedCount) {
        entries_.erase(entries_.begin() + first + addedCount,
                       entries_.begin() + first + removedCount);
    } else if (addedCount > removedCount) {
        std::vector<Entry> fresh(static_cast<std::size_t>(addedCount - removedCount));
        entries_.insert(entries_.begin() + first + removedCount,
                        std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
    }
    widths_.splice(first, removedCount, addedCount);
    const std::size_t tablesBefore = tables_.size();
    const std::vector<int> tablesRead = updateTables(position, added, first, lastOld, lastNew);
    // The paragraphs where the change begins and ends are shaped at once: the caret stands in
    // one of them. Of a change over many paragraphs (a style given to a long selection, or its
    // undo) the others are shaped as they are drawn, or by the slices in the background.
    const bool all = lastNew - first < kShapedAtOnce;
    QTextBlock b = document_->findBlockByNumber(first);
    for (int i = first; i <= lastNew && b.isValid(); ++i, b = b.next()) {
        Entry& e = entries_[i];
        if (all || i == first || i == lastNew) {
            e.block = shapeBlock(b);
            e.own = e.block->width;
            widths_.setKnown(i, true);
        } else {
            e.own = oldOwn.empty() ? estimatedWidth(b) : oldOwn[i - first];
        }
        widths_.setExtent(i, e.own);
    }
    for (const int t : tablesRead)
        placeTable(t);
    shapeCursor_ = std::min(shapeCursor_, first);
    const double growth = width() - before;
    if (growth != 0) emit blockResized(oldLeft, growth);
    if (widths_.total() == totalBefore && lastOld == lastNew && tables_.size() == tablesBefore &&
        tableOf(first) < 0 && tableOf(lastNew) < 0) {
        // Nothing moved but the changed paragraphs themselves, from the column of the change on
        // (and the one before it, which may take a closing mark from it or give one back). A
        // table elsewhere stays where it stood; a change inside one may redraw its grid.
        const QRectF column = caretRect(std::clamp(position, 0, end));
        const double right =
            std::min(blockLeft(first) + widths_.extent(first), column.right() + column.width());
        emit changed(blockLeft(lastNew), right);
    } else {
        emit changed(-kEverywhere, kEverywhere);
    }
}

std::pair<double, double> VerticalLayout::paragraphSpan(int position) const {
    if (!document_ || entries_.empty()) return {0, 0};
    const int bn = document_->findBlock(position).blockNumber();
    if (bn < 0 || bn >= int(entries_.size())) return {0, 0};
    shaped(bn);
    const double right = blockRight(bn);
    return {right - entries_[bn].own, right};
}

double VerticalLayout::width() const {
    const double margin = document_ ? document_->documentMargin() : 0;
    return std::max(viewWidth_, entries_.empty() ? 0 : widths_.total() + 2 * margin);
}

double VerticalLayout::blockLeft(int blockNumber) const {
    const double margin = document_->documentMargin();
    const double total = widths_.total();
    const double extra = width() - (total + 2 * margin);
    // The paragraphs after it stand left of it.
    return margin + extra + (total - widths_.end(blockNumber));
}

int VerticalLayout::blockAtX(double x) const {
    const int count = static_cast<int>(entries_.size());
    if (count == 0) return -1;
    // The first block whose left edge is at or left of x: the index finds it, and the edges as
    // blockLeft gives them settle a point that falls on one.
    const double margin = document_->documentMargin();
    const double total = widths_.total();
    const double extra = width() - (total + 2 * margin);
    int found = widths_.firstEndingAtOrAfter(margin + extra + total - x);
    while (found > 0 && blockLeft(found - 1) <= x)
        --found;
    while (found < count - 1 && blockLeft(found) > x)
        ++found;
    return found;
}

void VerticalLayout::setEntryWidth(int blockNumber, double w) const {
    if (widths_.extent(blockNumber) == w) return;
    auto* self = const_cast<VerticalLayout*>(this);
    // Paper shapes paragraph after paragraph and listens to nobody: it needs no places.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&VerticalLayout::blockResized));
    const double oldLeft = heard ? blockLeft(blockNumber) : 0;
    const double before = heard ? width() : 0;
    widths_.setExtent(blockNumber, w);
    const double growth = heard ? width() - before : 0;
    if (growth != 0) emit self->blockResized(oldLeft, growth);
    // What lies left of the paragraph moved (the slices in the background shape paragraphs out
    // of view, and the view follows them by scrolling).
    if (!shapingInBackground_) emit self->changed(-kEverywhere, kEverywhere);
}

void VerticalLayout::setOwnWidth(int blockNumber, double w) const {
    Entry& e = entries_[blockNumber];
    const int t = tableOf(blockNumber);
    if (t < 0) {
        e.own = w;
        setEntryWidth(blockNumber, w);
        return;
    }
    VerticalTableGrid& grid = tables_[t];
    const double old = e.own;
    e.own = w;
    if (grid.setBlockWidth(blockNumber, old, w))
        setEntryWidth(grid.firstBlock(), grid.width());
    else if (old != w && !shapingInBackground_)
        emit const_cast<VerticalLayout*>(this)->changed(-kEverywhere, kEverywhere);
}

int VerticalLayout::tableOf(int blockNumber) const {
    if (blockNumber < 0 || blockNumber >= int(entries_.size())) return -1;
    const auto it =
        std::partition_point(tables_.begin(), tables_.end(), [&](const VerticalTableGrid& grid) {
            return grid.lastBlock() < blockNumber;
        });
    if (it == tables_.end() || it->firstBlock() > blockNumber) return -1;
    return static_cast<int>(it - tables_.begin());
}

void VerticalLayout::fitToColumns(VerticalTableGrid& grid) const {
    grid.setColumnLength(std::max(1.0, viewHeight_ - 2 * document_->documentMargin()),
                         estimatedAdvance_);
}

void VerticalLayout::readTables() {
    tables_.clear();
    if (!document_ || document_->rootFrame()->childFrames().isEmpty()) return;
    tables_ = VerticalTableGrid::read(document_);
    for (VerticalTableGrid& grid : tables_)
        fitToColumns(grid);
}

std::vector<int> VerticalLayout::updateTables(int position, int added, int first, int lastOld,
                                              int lastNew) {
    // The tables the change reached: those of the root frame whose marks or text fall within
    // the changed characters (a removal reaches the table whose start it leaves behind it),
    // and those that held a changed paragraph before it.
    std::vector<QTextTable*> reached;
    const QList<QTextFrame*> frames = document_->rootFrame()->childFrames();
    if (!frames.isEmpty()) {
        const int from = position;
        const int to = position + std::max(added, 1);
        auto frame = std::partition_point(frames.begin(), frames.end(),
                                          [&](QTextFrame* f) { return f->lastPosition() < from; });
        for (; frame != frames.end() && (*frame)->firstPosition() - 1 < to; ++frame)
            if (auto* table = qobject_cast<QTextTable*>(*frame);
                table && table->rows() > 0 && table->columns() > 0)
                reached.push_back(table);
    }
    auto wasReached = [&](const VerticalTableGrid& grid) {
        return std::find(reached.begin(), reached.end(), grid.table()) != reached.end();
    };
    // The tables before the change stay as they are; those after it move with their paragraphs.
    const int delta = lastNew - lastOld;
    const int oldEnd = std::max(first, lastOld);
    std::vector<VerticalTableGrid> kept;
    for (VerticalTableGrid& grid : tables_) {
        if (!grid.table() || wasReached(grid)) continue;
        if (grid.lastBlock() < first) {
            kept.push_back(std::move(grid));
        } else if (grid.firstBlock() > oldEnd) {
            kept.push_back(std::move(grid));
            kept.back().shiftBlocks(delta);
        } else if (std::find(reached.begin(), reached.end(), grid.table()) == reached.end()) {
            reached.push_back(grid.table()); // held a changed paragraph: read again
        }
    }
    tables_ = std::move(kept);
    std::vector<QTextTable*> fresh;
    for (QTextTable* table : reached) {
        VerticalTableGrid grid(table);
        fitToColumns(grid);
        const auto at = std::partition_point(tables_.begin(), tables_.end(), [&](const auto& t) {
            return t.firstBlock() < grid.firstBlock();
        });
        tables_.insert(at, std::move(grid));
        fresh.push_back(table);
    }
    std::vector<int> read;
    for (int t = 0; t < int(tables_.size()); ++t)
        if (std::find(fresh.begin(), fresh.end(), tables_[t].table()) != fresh.end())
            read.push_back(t);
    return read;
}

void VerticalLayout::placeTables() {
    for (int t = 0; t < int(tables_.size()); ++t)
        placeTable(t);
}

void VerticalLayout::placeTable(int table) {
    VerticalTableGrid& grid = tables_[table];
    const int last = std::min(grid.lastBlock(), int(entries_.size()) - 1);
    for (int bn = grid.firstBlock(); bn <= last; ++bn) {
        grid.setBlockWidth(bn, 0, entries_[bn].own);
        widths_.setExtent(bn, 0);
    }
    if (grid.firstBlock() <= last) widths_.setExtent(grid.firstBlock(), grid.width());
}

double VerticalLayout::columnLengthOf(int blockNumber) const {
    const int t = tableOf(blockNumber);
    if (t < 0) return 0;
    return tables_[t].columnLength(blockNumber);
}

double VerticalLayout::blockRight(int blockNumber) const {
    const int t = tableOf(blockNumber);
    if (t < 0) return blockLeft(blockNumber) + widths_.extent(blockNumber);
    const VerticalTableGrid& grid = tables_[t];
    return grid.blockRight(blockNumber, blockLeft(grid.firstBlock()) + grid.width());
}

double VerticalLayout::blockTop(int blockNumber) const {
    const double margin = document_->documentMargin();
    const int t = tableOf(blockNumber);
    if (t < 0) return margin;
    return tables_[t].blockTop(blockNumber, margin);
}

int VerticalLayout::lastBlockAtX(double x) const {
    const int bn = blockAtX(x);
    const int t = tableOf(bn);
    return t < 0 ? bn : std::min(tables_[t].lastBlock(), int(entries_.size()) - 1);
}

VerticalLayout::Block* VerticalLayout::shaped(int blockNumber) const {
    if (!document_ || blockNumber < 0 || blockNumber >= int(entries_.size())) return nullptr;
    Entry& e = entries_[blockNumber];
    const QTextBlock block = document_->findBlockByNumber(blockNumber);
    if (e.block) {
        // The input method's pre-edit text lives in the paragraph's own layout, not in the text.
        const QTextLayout* own = block.layout();
        const QString preedit = own ? own->preeditAreaText() : QString();
        const int at = preedit.isEmpty() ? -1 : own->preeditAreaPosition();
        if (preedit == e.block->preedit && at == e.block->preeditPosition) return e.block.get();
    }
    widths_.setKnown(blockNumber, true);
    e.block = shapeBlock(block);
    setOwnWidth(blockNumber, e.block->width);
    return e.block.get();
}

namespace {

// For paper: the ordinary kana of the glyphs from `first` on take the glyphs of the face's
// character map (see setPrefersMappedKana).
void mapKanaToCharacterMap(std::vector<ShapedGlyph>& glyphs, std::size_t first, const QString& text,
                           const QRawFont& face) {
    for (std::size_t k = first; k < glyphs.size(); ++k) {
        const int at = static_cast<int>(glyphs[k].cluster);
        const char16_t ch = text.at(at).unicode();
        const bool kana = (ch >= 0x3041 && ch <= 0x3096) || (ch >= 0x30A1 && ch <= 0x30FA);
        if (!kana || hangsAtColumnEnd(ch)) continue;
        const QList<quint32> mapped = face.glyphIndexesForString(QString(QChar(ch)));
        if (!mapped.isEmpty() && mapped.front() != 0) glyphs[k].glyph = mapped.front();
    }
}

// A tab is blank space along the column: vertical text has no tab stops, so each tab advances
// one em (the face would draw its missing-glyph box for it).
void blankTabs(std::vector<ShapedGlyph>& glyphs, const QString& text, const QRawFont& face,
               const QFont& font) {
    std::uint32_t space = 0;
    bool looked = false;
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4 / 3;
    for (ShapedGlyph& g : glyphs) {
        if (g.cluster >= static_cast<std::uint32_t>(text.size()) ||
            text.at(static_cast<int>(g.cluster)) != QLatin1Char('\t'))
            continue;
        if (!looked) {
            const QList<quint32> mapped =
                face.isValid() ? face.glyphIndexesForString(QStringLiteral(" ")) : QList<quint32>();
            space = mapped.isEmpty() ? 0 : mapped.front();
            looked = true;
        }
        g.glyph = space;
        g.offsetX = g.offsetY = 0;
        g.advance = static_cast<float>(pixels > 0 ? pixels : face.pixelSize());
    }
}

// The clusters of a run shaped from the text between `start` and `end`, its glyphs the
// paragraph's from `firstGlyph` on: glyphs in a row with the same cluster make one cluster. Text
// the document does not hold (a marker, pre-edit text) takes no length in it.
template <typename OffsetOf>
void appendClusters(std::vector<Cluster>& clusters, const std::vector<ShapedGlyph>& glyphs,
                    int start, int end, int run, int firstGlyph, bool inDocument,
                    const OffsetOf& offsetOf) {
    std::size_t g = 0;
    int covered = start;
    while (g < glyphs.size()) {
        const std::uint32_t cluster = glyphs[g].cluster;
        std::size_t h = g;
        float advance = 0;
        while (h < glyphs.size() && glyphs[h].cluster == cluster)
            advance += glyphs[h++].advance;
        const int from = std::max<int>(covered, static_cast<int>(cluster));
        const int to = h < glyphs.size() ? static_cast<int>(glyphs[h].cluster) : end;
        Cluster c;
        c.offset = offsetOf(from);
        c.textIndex = from;
        c.length = inDocument ? std::max(0, to - from) : 0;
        c.run = run;
        c.firstGlyph = firstGlyph + static_cast<int>(g);
        c.glyphCount = static_cast<int>(h - g);
        c.advance = advance;
        clusters.push_back(c);
        covered = std::max(covered, to);
        g = h;
    }
}

} // namespace

QString VerticalLayout::shownTextOf(const QTextBlock& block, Block& b) const {
    QString text = block.text();
    b.length = static_cast<int>(text.size());
    const QTextLayout* own = block.layout();
    if (own && !own->preeditAreaText().isEmpty()) {
        b.preedit = own->preeditAreaText();
        b.preeditPosition = std::clamp(own->preeditAreaPosition(), 0, b.length);
        text.insert(b.preeditPosition, b.preedit);
    }
    // A list item's marker stands before its text, as the document does not hold it.
    // The numbers are those horizontal text shows (a list may start anywhere, or go on from an
    // earlier part, or spell its marker as its list table says); an unnumbered item of Qt's
    // bullets takes the middle dot of vertical type.
    if (const QTextList* list = block.textList()) {
        const QTextListFormat format = list->format();
        const bool asText =
            richtext::isNumberedStyle(format.style()) || richtext::hasMarkerOfItsOwn(format);
        const QString marker =
            (asText ? numbering().marker(block) : QStringLiteral("・")) + QChar(0x3000);
        text.prepend(marker);
        b.markerLength = static_cast<int>(marker.size());
    }
    return text;
}

void VerticalLayout::readParagraphFormat(const QTextBlock& block, Block& b) const {
    const QTextBlockFormat paragraph = block.blockFormat();
    if (paragraph.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
        paragraph.lineHeight() > 0)
        b.spacing = static_cast<float>(paragraph.lineHeight() / 100.0);
    b.alignment = paragraph.alignment();
    b.head =
        static_cast<float>(paragraph.leftMargin() + paragraph.indent() * document_->indentWidth());
    b.foot = static_cast<float>(paragraph.rightMargin());
    b.firstIndent = static_cast<float>(paragraph.textIndent());
    b.before = static_cast<float>(std::max(0.0, paragraph.topMargin()));
    b.after = static_cast<float>(std::max(0.0, paragraph.bottomMargin()));
    const QRawFont emptyFace = verticalFallback(block.charFormat().font());
    b.emptyPitch = emptyFace.isValid()
                       ? static_cast<float>(emptyFace.ascent() + emptyFace.descent())
                       : static_cast<float>(estimatedPitch_);
    b.columnLength = static_cast<float>(columnLengthOf(block.blockNumber()));
}

std::unique_ptr<VerticalLayout::Block> VerticalLayout::shapeBlock(const QTextBlock& block) const {
    auto b = std::make_unique<Block>();
    const QString text = shownTextOf(block, *b);
    const int prefix = b->markerLength;
    const int preeditLength = static_cast<int>(b->preedit.size());
    const int preeditAt = b->preeditPosition < 0 ? -1 : b->preeditPosition + prefix;
    // Index in the shaped text -> offset in the paragraph.
    auto offsetOf = [&](int i) {
        if (i < prefix) return 0;
        if (preeditAt < 0 || i < preeditAt) return i - prefix;
        if (i < preeditAt + preeditLength) return preeditAt - prefix;
        return i - prefix - preeditLength;
    };
    auto inPreedit = [&](int i) {
        return preeditAt >= 0 && i >= preeditAt && i < preeditAt + preeditLength;
    };
    auto inMarker = [&](int i) { return i < prefix; };

    // The format of each offset, from the paragraph's fragments.
    std::vector<QTextCharFormat> formats;
    std::vector<int> formatOf(static_cast<std::size_t>(b->length + 1), 0);
    formats.push_back(block.charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        formats.push_back(f.charFormat());
        const int from = f.position() - block.position();
        for (int i = std::max(0, from); i < std::min(b->length, from + f.length()); ++i)
            formatOf[i] = static_cast<int>(formats.size()) - 1;
    }
    auto formatAt = [&](int i) -> int {
        const int offset = offsetOf(i);
        if (inPreedit(i)) return formatOf[std::max(0, offset - 1)];
        if (inMarker(i)) return formatOf[0];
        return formatOf[std::min(offset, b->length)];
    };

    // The faces of each format, looked up once.
    struct Faces {
        QFont font;
        QRawFont upright, any, fallback;
        bool uprightVertical = false;
        bool known = false;
    };
    std::vector<Faces> facesByFormat(formats.size());
    auto facesOf = [&](int format) -> const Faces& {
        Faces& f = facesByFormat[format];
        if (!f.known) {
            f.font = formats[format].font();
            const Face& upright = faceFor(f.font, QFontDatabase::Japanese);
            f.upright = upright.raw;
            f.uprightVertical = upright.vertical;
            f.any = rawFontFor(f.font, QFontDatabase::Any);
            f.fallback = verticalFallback(f.font);
            f.known = true;
        }
        return f;
    };

    auto addRun = [&](const QRawFont& font, int format, bool rotated, bool image, bool preedit) {
        Run r;
        r.font = font;
        r.format = formats[format];
        r.rotated = rotated;
        r.image = image;
        r.preedit = preedit;
        r.background = r.format.background();
        if (r.format.foreground().style() != Qt::NoBrush)
            r.foreground = r.format.foreground().color();
        r.underline = preedit || r.format.fontUnderline() ||
                      r.format.underlineStyle() == QTextCharFormat::SingleUnderline;
        r.underlineColor = r.format.underlineColor();
        if (font.isValid()) {
            r.ascent = static_cast<float>(font.ascent());
            r.descent = static_cast<float>(font.descent());
            r.pitch = r.ascent + r.descent;
        }
        b->runs.push_back(r);
        return static_cast<int>(b->runs.size()) - 1;
    };

    const int n = static_cast<int>(text.size());
    b->bidi = bidiPlaces(text, block.charFormat().font());
    int i = 0;
    while (i < n) {
        // A run: one format, one orientation, one face.
        const int format = formatAt(i);
        const bool preedit = inPreedit(i);
        const bool marker = inMarker(i);
        if (text.at(i) == kObjectReplacement && !preedit && !marker &&
            formats[format].isImageFormat()) {
            const QTextImageFormat image = formats[format].toImageFormat();
            const int run = addRun(QRawFont(), format, false, true, false);
            QSizeF size(image.width(), image.height());
            if (size.width() <= 0 || size.height() <= 0) {
                const QImage picture =
                    document_->resource(QTextDocument::ImageResource, QUrl(image.name()))
                        .value<QImage>();
                size = picture.isNull() ? QSizeF(estimatedAdvance_, estimatedAdvance_)
                                        : QSizeF(picture.size());
            }
            b->runs[run].pitch = static_cast<float>(size.width());
            Cluster c;
            c.offset = offsetOf(i);
            c.textIndex = i;
            c.length = 1;
            c.run = run;
            c.advance = static_cast<float>(size.height());
            c.firstGlyph = static_cast<int>(b->glyphs.size());
            b->clusters.push_back(c);
            ++i;
            continue;
        }
        auto codeAt = [&](int k, int* size) {
            char32_t c = text.at(k).unicode();
            *size = 1;
            if (QChar::isHighSurrogate(c) && k + 1 < n && text.at(k + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text.at(k), text.at(k + 1));
                *size = 2;
            }
            return c;
        };
        // The characters that go with the one at k: marks, joiners and variation selectors.
        auto clusterEnd = [&](int k) {
            int s = 1;
            codeAt(k, &s);
            int end = k + s;
            while (end < n) {
                const char32_t c = codeAt(end, &s);
                const bool follows = QChar::category(c) == QChar::Mark_NonSpacing ||
                                     QChar::category(c) == QChar::Mark_Enclosing || c == 0x200D ||
                                     (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
                if (!follows) break;
                end += s;
            }
            return end;
        };
        auto covers = [&](const QRawFont& face, int from, int to) {
            if (!face.isValid()) return false;
            for (int k = from; k < to;) {
                int s = 1;
                const char32_t c = codeAt(k, &s);
                if (c != 0x200D && !(c >= 0xFE00 && c <= 0xFE0F) && !face.supportsCharacter(c))
                    return false;
                k += s;
            }
            return true;
        };
        int size = 1;
        const char32_t first = codeAt(i, &size);
        const bool upright = standsUprightInVerticalText(first);
        const Faces& faces = facesOf(format);
        // Upright: the format's own face where it has vertical forms, else the face that has them.
        // Rotated: the format's own face. Either way, a cluster that none of them covers takes
        // the face horizontal text falls back to.
        auto faceOf = [&](int from, int to, bool up) -> QRawFont {
            if (up) {
                if (faces.uprightVertical && covers(faces.upright, from, to)) return faces.upright;
                if (covers(faces.fallback, from, to)) return faces.fallback;
                if (covers(faces.upright, from, to)) return faces.upright;
            } else {
                if (covers(faces.any, from, to)) return faces.any;
                if (covers(faces.fallback, from, to)) return faces.fallback;
            }
            const QRawFont other = horizontalFallback(faces.font, text.mid(from, to - from));
            if (other.isValid()) return other;
            const QRawFont& own = up ? faces.upright : faces.any;
            return own.isValid() ? own : faces.fallback;
        };
        int j = clusterEnd(i);
        const QRawFont face = faceOf(i, j, upright);
        while (j < n) {
            if (formatAt(j) != format || inPreedit(j) != preedit || inMarker(j) != marker) break;
            if (text.at(j) == kObjectReplacement) break;
            int s = 1;
            const bool up = standsUprightInVerticalText(codeAt(j, &s));
            if (up != upright) break;
            const int end = clusterEnd(j);
            if (!(faceOf(j, end, up) == face)) break;
            j = end;
        }
        const int run = addRun(face, format, !upright, false, preedit);
        std::vector<ShapedGlyph> glyphs =
            upright ? shapeRun(face, text, i, j - i, ShapeDirection::TopToBottom)
                    : shapeRotatedRun(face, text, i, j - i, b->bidi);
        if (glyphs.empty()) {
            // No face to draw with: each character keeps a blank cell, so that the caret and the
            // selection still step over it.
            const double points = drawnFont(faces.font).pointSizeF();
            const float advance =
                static_cast<float>(points > 0 ? points * 4 / 3 : estimatedAdvance_);
            for (int k = i; k < j;) {
                int s = 1;
                codeAt(k, &s);
                ShapedGlyph blank;
                blank.cluster = static_cast<std::uint32_t>(k);
                blank.advance = advance;
                glyphs.push_back(blank);
                k += s;
            }
            b->runs[run].pitch = std::max(b->runs[run].pitch, advance);
        }
        blankTabs(glyphs, text, face, drawnFont(faces.font));
        const int base = static_cast<int>(b->glyphs.size());
        b->glyphs.insert(b->glyphs.end(), glyphs.begin(), glyphs.end());
        if (prefersMappedKana_ && upright) mapKanaToCharacterMap(b->glyphs, base, text, face);
        appendClusters(b->clusters, glyphs, i, j, run, base, !(preedit || marker), offsetOf);
        i = j;
    }
    b->text = text;
    readParagraphFormat(block, *b);
    breakColumns(*b);
    return b;
}

void VerticalLayout::breakColumns(Block& b) const {
    b.columns.clear();
    const double margin = document_ ? document_->documentMargin() : 0;
    const float length = b.columnLength > 0
                             ? b.columnLength
                             : static_cast<float>(std::max(1.0, viewHeight_ - 2 * margin));
    // What a column holds, less the paragraph's margins (a column holds one glyph at least).
    auto startOf = [&](std::size_t column) {
        return std::max(0.0f, b.head + (column == 0 ? b.firstIndent : 0.0f));
    };
    auto capacityOf = [&](std::size_t column) {
        return std::max(1.0f, length - startOf(column) - std::max(0.0f, b.foot));
    };
    auto characterOf = [&](const Cluster& c) -> char32_t {
        if (c.textIndex < 0 || c.textIndex >= b.text.size()) return 0;
        const QChar ch = b.text.at(c.textIndex);
        if (ch.isHighSurrogate() && c.textIndex + 1 < b.text.size())
            return QChar::surrogateToUcs4(ch, b.text.at(c.textIndex + 1));
        return ch.unicode();
    };
    Column column;
    float used = 0;
    auto place = [&](Cluster& c) {
        c.top = used;
        c.column = static_cast<int>(b.columns.size());
        column.width = std::max(column.width, b.runs[c.run].pitch);
        used += c.advance;
    };
    auto close = [&](int end) {
        column.endCluster = end;
        column.length = used;
        if (column.width <= 0) column.width = b.emptyPitch;
        b.columns.push_back(column);
        column = Column();
        column.firstCluster = end;
        used = 0;
    };
    const int count = static_cast<int>(b.clusters.size());
    for (int k = 0; k < count; ++k) {
        Cluster& c = b.clusters[k];
        if (k > column.firstCluster && used + c.advance > capacityOf(b.columns.size()) + 0.01f) {
            const Run& run = b.runs[c.run];
            // A closing mark or small kana stays at the end of the column it follows.
            const bool hang = !run.rotated && hangsAtColumnEnd(characterOf(c)) &&
                              !hangsAtColumnEnd(characterOf(b.clusters[k - 1]));
            if (!hang) {
                int breakAt = k;
                if (run.rotated) {
                    // A Latin word moves whole into the next column when a blank precedes it.
                    for (int w = k; w > column.firstCluster + 1; --w) {
                        const Cluster& prev = b.clusters[w - 1];
                        if (!b.runs[prev.run].rotated) break;
                        if (characterOf(prev) == U' ') {
                            breakAt = w;
                            break;
                        }
                    }
                }
                // Recount the column up to the break, then carry the word over.
                column.width = 0;
                used = 0;
                const int first = column.firstCluster;
                for (int m = first; m < breakAt; ++m)
                    place(b.clusters[m]);
                close(breakAt);
                for (int m = breakAt; m < k; ++m)
                    place(b.clusters[m]);
            }
        }
        place(c);
    }
    close(count);
    for (const Column& col : b.columns)
        standInLineOrder(b.clusters.data() + col.firstCluster, b.clusters.data() + col.endCluster,
                         b.bidi);
    // Centred and right-aligned paragraphs stand in the middle or at the foot of their columns;
    // justified ones as left-aligned (from the top).
    const bool centred = b.alignment & Qt::AlignHCenter;
    const bool foot = (b.alignment & Qt::AlignRight) && !(b.alignment & Qt::AlignJustify);
    float right = b.before;
    for (std::size_t ci = 0; ci < b.columns.size(); ++ci) {
        Column& col = b.columns[ci];
        const float free = std::max(0.0f, capacityOf(ci) - col.length);
        const float shift = startOf(ci) + (centred ? free / 2 : foot ? free : 0);
        if (shift > 0)
            for (int k = col.firstCluster; k < col.endCluster; ++k)
                b.clusters[k].top += shift;
        col.width *= b.spacing;
        col.right = right;
        right += col.width;
    }
    b.width = right + b.after;
}

// ---------------------------------------------------------------------------------------------
// Queries

int VerticalLayout::clusterAt(const Block& b, int offset) const {
    const auto it =
        std::partition_point(b.clusters.begin(), b.clusters.end(),
                             [&](const Cluster& c) { return c.offset + c.length <= offset; });
    return static_cast<int>(it - b.clusters.begin());
}

double VerticalLayout::columnRight(int blockNumber, const Block& b, int column) const {
    return blockRight(blockNumber) - b.columns[column].right;
}

VerticalLayout::Place VerticalLayout::placeOf(int position, bool trailing) const {
    Place place;
    if (!document_) return place;
    const QTextBlock block = document_->findBlock(position);
    place.block = block.blockNumber();
    place.b = shaped(place.block);
    if (!place.b) return place;
    const Block& b = *place.b;
    const int k = clusterAt(b, position - block.position());
    if (k < int(b.clusters.size())) {
        place.column = b.clusters[k].column;
        place.y = b.clusters[k].top;
        // The end of a full column is the start of the next one; trailing, it stays at the end.
        if (trailing && place.column > 0 && k == b.columns[place.column].firstCluster) {
            --place.column;
            const Cluster& last = b.clusters[b.columns[place.column].endCluster - 1];
            place.y = last.top + last.advance;
        }
    } else if (!b.clusters.empty()) {
        const Cluster& last = b.clusters.back();
        place.column = last.column;
        place.y = last.top + last.advance;
    } else {
        place.y = std::max(0.0f, b.head + b.firstIndent); // an empty paragraph keeps its indent
    }
    return place;
}

QRectF VerticalLayout::caretRect(int position, bool trailing) const {
    const Place place = placeOf(position, trailing);
    if (!place.b) return {};
    const double right = columnRight(place.block, *place.b, place.column);
    const double w = place.b->columns[place.column].width;
    return QRectF(right - w, blockTop(place.block) + place.y - 1, w, 2);
}

VerticalLayout::ClusterPlace VerticalLayout::clusterPlaceOf(int position) const {
    if (!document_) return {};
    const QTextBlock block = document_->findBlock(position);
    const Block* b = shaped(block.blockNumber());
    if (!b) return {};
    const int k = clusterAt(*b, position - block.position());
    if (k >= int(b->clusters.size())) return {};
    return {block.blockNumber(), b, k};
}

QRectF VerticalLayout::characterRect(int position) const {
    const ClusterPlace place = clusterPlaceOf(position);
    if (!place.block) return {};
    const Block* b = place.block;
    const Cluster& c = b->clusters[place.cluster];
    const double right = columnRight(place.blockNumber, *b, c.column);
    const double w = b->columns[c.column].width;
    return QRectF(right - w, blockTop(place.blockNumber) + c.top, w, c.advance);
}

QRectF VerticalLayout::glyphInkRect(int position) const {
    const ClusterPlace place = clusterPlaceOf(position);
    if (!place.block) return {};
    const Block* b = place.block;
    const Cluster& c = b->clusters[place.cluster];
    const Run& run = b->runs[c.run];
    const double right = columnRight(place.blockNumber, *b, c.column);
    const double centre = right - b->columns[c.column].width / 2;
    const double top = blockTop(place.blockNumber);
    QRectF ink;
    double pen = c.top;
    for (int g = c.firstGlyph; g < c.firstGlyph + c.glyphCount; ++g) {
        const ShapedGlyph& glyph = b->glyphs[g];
        const QRectF r = run.font.boundingRect(glyph.glyph);
        QRectF placed;
        if (!run.rotated) {
            placed = r.translated(centre + glyph.offsetX, top + pen + glyph.offsetY);
        } else {
            const double baseline = centre - (run.ascent - run.descent) / 2;
            const double u = pen + glyph.offsetX;
            const double v = glyph.offsetY;
            placed = QRectF(QPointF(baseline - (v + r.bottom()), top + u + r.left()),
                            QPointF(baseline - (v + r.top()), top + u + r.right()));
        }
        ink = ink.isNull() ? placed : ink.united(placed);
        pen += glyph.advance;
    }
    return ink;
}

QGlyphRun VerticalLayout::glyphsAt(int position) const {
    QGlyphRun glyphs;
    const ClusterPlace place = clusterPlaceOf(position);
    if (!place.block) return glyphs;
    const Block* b = place.block;
    const Cluster& c = b->clusters[place.cluster];
    QList<quint32> indexes;
    for (int g = c.firstGlyph; g < c.firstGlyph + c.glyphCount; ++g)
        indexes.append(b->glyphs[g].glyph);
    glyphs.setRawFont(b->runs[c.run].font);
    glyphs.setGlyphIndexes(indexes);
    return glyphs;
}

QString VerticalLayout::shownText(int position) const {
    if (!document_) return {};
    const Block* b = shaped(document_->findBlock(position).blockNumber());
    return b ? b->text : QString();
}

int VerticalLayout::positionInColumn(int blockNumber, const Block& b, int column, double y) const {
    const int base = document_->findBlockByNumber(blockNumber).position();
    const Column& col = b.columns[column];
    // The highest character whose middle lies below y (right-to-left text stands in the
    // column in the order of a horizontal line, not of the text).
    const Cluster* below = nullptr;
    for (int k = col.firstCluster; k < col.endCluster; ++k) {
        const Cluster& c = b.clusters[k];
        if (c.length == 0 || y >= c.top + c.advance / 2) continue;
        if (!below || c.top < below->top) below = &c;
        if (b.bidi.empty()) break;
    }
    if (below) return base + below->offset;
    if (column + 1 >= int(b.columns.size()) || col.endCluster >= int(b.clusters.size()))
        return base + b.length;
    return base + b.clusters[col.endCluster].offset;
}

int VerticalLayout::hitTest(const QPointF& point) const {
    if (!document_ || entries_.empty()) return 0;
    int bn = blockAtX(point.x());
    const Block* b = shaped(bn);
    bn = blockAtX(point.x()); // shaping may have moved the edges
    if (const int t = tableOf(bn); t >= 0) bn = blockInTableAt(t, point);
    b = shaped(bn);
    if (!b) return 0;
    const double right = blockRight(bn);
    int column = static_cast<int>(b->columns.size()) - 1;
    for (int i = 0; i < int(b->columns.size()); ++i) {
        if (point.x() >= right - b->columns[i].right - b->columns[i].width) {
            column = i;
            break;
        }
    }
    return positionInColumn(bn, *b, column, point.y() - blockTop(bn));
}

int VerticalLayout::blockInTableAt(int table, const QPointF& point) const {
    const VerticalTableGrid& grid = tables_[table];
    const double margin = document_->documentMargin();
    const auto tableRight = [&] { return blockLeft(grid.firstBlock()) + grid.width(); };
    int cell = grid.cellAt(grid.rowAt(point.x(), tableRight()), grid.columnAt(point.y(), margin));
    if (cell < 0) cell = grid.cellOfBlock(grid.firstBlock());
    const VerticalTableGrid::Cell& c = grid.cells()[cell];
    for (int bn = c.firstBlock; bn <= c.lastBlock; ++bn)
        shaped(bn);
    return grid.blockAt(point, tableRight(), margin);
}

int VerticalLayout::positionInNeighbourColumn(int position, int step, bool trailing) const {
    Place place = placeOf(position, trailing);
    if (!place.b) return position;
    const double y = blockTop(place.block) + place.y + 1;
    int bn = place.block;
    const Block* b = place.b;
    int column = place.column + step;
    if (column < 0) {
        if (bn == 0) return 0;
        b = shaped(--bn);
        column = static_cast<int>(b->columns.size()) - 1;
    } else if (column >= int(b->columns.size())) {
        if (bn + 1 >= int(entries_.size())) return document_->characterCount() - 1;
        b = shaped(++bn);
        column = 0;
    }
    return positionInColumn(bn, *b, column, y - blockTop(bn));
}

int VerticalLayout::columnStart(int position, bool trailing) const {
    const Place place = placeOf(position, trailing);
    if (!place.b) return position;
    const int base = document_->findBlockByNumber(place.block).position();
    const int first = place.b->columns[place.column].firstCluster;
    if (first >= int(place.b->clusters.size())) return base;
    return base + place.b->clusters[first].offset;
}

int VerticalLayout::columnEnd(int position, bool trailing) const {
    const Place place = placeOf(position, trailing);
    if (!place.b) return position;
    const int base = document_->findBlockByNumber(place.block).position();
    const Column& col = place.b->columns[place.column];
    if (col.endCluster >= int(place.b->clusters.size())) return base + place.b->length;
    // The start of the next column, which the caret shows at this one's end when trailing.
    return base + place.b->clusters[col.endCluster].offset;
}

std::pair<int, int> VerticalLayout::positionRange(double left, double right) const {
    if (!document_ || entries_.empty()) return {0, 0};
    const QTextBlock first = document_->findBlockByNumber(blockAtX(right));
    const QTextBlock last = document_->findBlockByNumber(lastBlockAtX(left));
    return {first.position(), last.position() + last.length() - 1};
}

std::vector<double> VerticalLayout::columnLefts() const {
    std::vector<double> lefts;
    if (!document_) return lefts;
    for (int bn = 0; bn < int(entries_.size()); ++bn)
        if (!widths_.isKnown(bn)) shaped(bn);
    double right = width() - document_->documentMargin();
    std::size_t inked = 0;
    std::vector<double> depths;
    for (int bn = 0; bn < int(entries_.size());) {
        depths.clear();
        const ColumnRun run = shapeColumnsAt(bn, depths);
        for (const double depth : depths)
            lefts.push_back(right - depth);
        if (run.inked) inked = lefts.size();
        right -= run.width;
        bn = run.next;
    }
    // Empty paragraphs at the end (the one a table leaves after it) start no page of their own.
    if (inked > 0) lefts.resize(inked);
    return lefts;
}

int VerticalLayout::blockCount() const {
    return static_cast<int>(entries_.size());
}

VerticalLayout::ColumnRun VerticalLayout::shapeColumnsAt(int blockNumber,
                                                         std::vector<double>& depths,
                                                         const std::function<bool()>& goOn) const {
    ColumnRun run;
    run.next = blockNumber + 1;
    if (!document_ || blockNumber < 0 || blockNumber >= int(entries_.size())) return run;
    if (const int t = tableOf(blockNumber); t >= 0) {
        // A table's rows are cut between, never within. Its paragraphs keep only their widths
        // here: a long table would hold a shape per character of it until its pages are drawn.
        const VerticalTableGrid& grid = tables_[t];
        const int last = std::min(grid.lastBlock(), int(entries_.size()) - 1);
        for (int bn = blockNumber; bn <= last; ++bn) {
            if (widths_.isKnown(bn)) continue;
            shaped(bn);
            entries_[bn].block.reset();
            if (goOn && !goOn()) {
                run.stopped = true;
                return run;
            }
        }
        run.width = grid.width();
        for (const double left : grid.bandLefts(0))
            depths.push_back(-left);
        run.inked = true;
        run.next = last + 1;
        return run;
    }
    const Block* b = shaped(blockNumber);
    if (!b) return run;
    run.width = widths_.extent(blockNumber);
    for (const Column& c : b->columns)
        depths.push_back(double(c.right) + c.width);
    run.inked = !b->clusters.empty();
    return run;
}

void VerticalLayout::releaseShapesRightOf(double x) {
    while (releasedUpTo_ < int(entries_.size())) {
        int last = releasedUpTo_;
        if (const int t = tableOf(last); t >= 0) last = tables_[t].lastBlock();
        if (blockLeft(releasedUpTo_) < x) return;
        for (int bn = releasedUpTo_; bn <= last && bn < int(entries_.size()); ++bn)
            entries_[bn].block.reset();
        releasedUpTo_ = last + 1;
    }
}

bool VerticalLayout::shapeSome(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    shapingInBackground_ = true;
    while (!retired_.empty() && clock.elapsed() < milliseconds)
        retired_.pop_back();
    while (widths_.estimatedCount() > 0 && clock.elapsed() < milliseconds) {
        while (shapeCursor_ < int(entries_.size()) && widths_.isKnown(shapeCursor_))
            ++shapeCursor_;
        if (shapeCursor_ >= int(entries_.size())) {
            shapeCursor_ = 0;
            continue;
        }
        shaped(shapeCursor_);
        // Only its width is wanted: out of view, the shapes would hold a record per character.
        entries_[shapeCursor_].block.reset();
    }
    shapingInBackground_ = false;
    return widths_.estimatedCount() > 0 || !retired_.empty();
}

double VerticalLayout::shapedShare() const {
    if (entries_.empty()) return 1;
    return 1 - double(widths_.estimatedCount()) / double(entries_.size());
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VerticalLayout::prepare(double left, double right) const {
    if (!document_ || entries_.empty()) return;
    for (int pass = 0; pass < 2; ++pass) {
        const int first = blockAtX(right);
        const int last = lastBlockAtX(left);
        for (int bn = first; bn <= last; ++bn)
            shaped(bn);
    }
}

void VerticalLayout::draw(QPainter* painter, const PaintContext& context) const {
    if (!document_ || entries_.empty()) return;
    prepare(context.clip.left(), context.clip.right());
    const int first = blockAtX(context.clip.right());
    const int last = lastBlockAtX(context.clip.left());
    for (int t = std::max(0, tableOf(first)); t < int(tables_.size()); ++t) {
        if (tables_[t].firstBlock() > last) break;
        if (tables_[t].lastBlock() >= first) drawTableGrid(painter, t, context);
    }
    for (int bn = first; bn <= last; ++bn)
        drawBlock(painter, bn, context);
    drawRubies(painter, first, last, context);
}

namespace {

// A wavy line downward along x from y0 to y1.
void drawWavyLine(QPainter* painter, double x, double y0, double y1, const QColor& colour) {
    QPainterPath path;
    path.moveTo(x, y0);
    bool out = true;
    for (double y = y0 + 2; y <= y1; y += 2, out = !out)
        path.lineTo(x + (out ? 1.5 : -1.5), y);
    painter->save();
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

} // namespace

void VerticalLayout::drawTableGrid(QPainter* painter, int table, const PaintContext& ctx) const {
    const VerticalTableGrid& grid = tables_[table];
    const double right = blockLeft(grid.firstBlock()) + grid.width();
    const double top = document_->documentMargin();
    painter->save();
    for (const VerticalTableGrid::CellBox& box : grid.cellBoxes(right, top)) {
        const QRectF& rect = box.rect;
        if (rect.right() < ctx.clip.left() || rect.left() > ctx.clip.right()) continue;
        if (box.background.style() != Qt::NoBrush) painter->fillRect(rect, box.background);
        if (box.border > 0) {
            painter->setPen(QPen(ctx.palette.color(QPalette::Text), box.border));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect);
        }
    }
    painter->restore();
}

void VerticalLayout::drawBlock(QPainter* painter, int blockNumber, const PaintContext& ctx) const {
    const Block* b = shaped(blockNumber);
    if (!b) return;
    const QTextBlock block = document_->findBlockByNumber(blockNumber);
    const int base = block.position();
    const double top = blockTop(blockNumber);
    const QColor text = ctx.palette.color(QPalette::Text);

    for (int ci = 0; ci < int(b->columns.size()); ++ci) {
        const Column& col = b->columns[ci];
        const double right = columnRight(blockNumber, *b, ci);
        const double left = right - col.width;
        if (right < ctx.clip.left() || left > ctx.clip.right()) continue;
        const double centre = right - col.width / 2;
        auto cell = [&](const Cluster& c) {
            return QRectF(left, top + c.top, col.width, c.advance);
        };
        auto covers = [&](const Selection& s, const Cluster& c) {
            const int p = base + c.offset;
            return c.length > 0 && p < s.to && p + c.length > s.from;
        };

        // Backgrounds: the text's own, then the selections in their order.
        for (int k = col.firstCluster; k < col.endCluster; ++k) {
            const Cluster& c = b->clusters[k];
            const Run& run = b->runs[c.run];
            if (run.background.style() != Qt::NoBrush) painter->fillRect(cell(c), run.background);
            for (const Selection& s : ctx.selections)
                if (s.format.background().style() != Qt::NoBrush && covers(s, c))
                    painter->fillRect(cell(c), s.format.background());
        }

        // Glyphs, a run at a time, each under its own transform.
        int k = col.firstCluster;
        while (k < col.endCluster) {
            const Cluster& c0 = b->clusters[k];
            const Run& run = b->runs[c0.run];
            auto colourAt = [&](const Cluster& c) {
                const Run& r = b->runs[c.run];
                QColor colour = r.foreground.isValid() ? r.foreground : text;
                for (const Selection& s : ctx.selections)
                    if (s.format.foreground().style() != Qt::NoBrush && covers(s, c))
                        colour = s.format.foreground().color();
                return colour;
            };
            const QColor colour = colourAt(c0);
            int end = k + 1;
            while (end < col.endCluster && b->clusters[end].run == c0.run &&
                   colourAt(b->clusters[end]) == colour)
                ++end;
            if (run.image) {
                const QTextImageFormat image = run.format.toImageFormat();
                const QImage picture =
                    document_->resource(QTextDocument::ImageResource, QUrl(image.name()))
                        .value<QImage>();
                const QRectF r(centre - run.pitch / 2, top + c0.top, run.pitch, c0.advance);
                if (!picture.isNull()) painter->drawImage(r, picture);
            } else {
                QList<quint32> indexes;
                QList<QPointF> positions;
                const double baseline = centre - (run.ascent - run.descent) / 2;
                for (int m = k; m < end; ++m) {
                    const Cluster& c = b->clusters[m];
                    double pen = c.top;
                    for (int g = c.firstGlyph; g < c.firstGlyph + c.glyphCount; ++g) {
                        const ShapedGlyph& glyph = b->glyphs[g];
                        indexes.append(glyph.glyph);
                        if (run.rotated)
                            positions.append(QPointF(pen + glyph.offsetX, glyph.offsetY));
                        else
                            positions.append(QPointF(glyph.offsetX, pen + glyph.offsetY));
                        pen += glyph.advance;
                    }
                }
                QGlyphRun glyphs;
                glyphs.setRawFont(run.font);
                glyphs.setGlyphIndexes(indexes);
                glyphs.setPositions(positions);
                painter->save();
                painter->setPen(colour);
                // The glyphs are placed from their column (painters round them to a 64th of a
                // unit where they are given): a column is drawn the same wherever it stands.
                if (run.rotated) {
                    painter->translate(baseline, top);
                    painter->rotate(90);
                } else {
                    painter->translate(centre, top);
                }
                painter->drawGlyphRun(QPointF(0, 0), glyphs);
                painter->restore();
            }
            // Lines beside the text stand on its right, as in vertical type.
            const double lineX = centre + std::max<double>(run.pitch, col.width * 0.7) / 2;
            double y0 = top + c0.top;
            double y1 = top + b->clusters[end - 1].top + b->clusters[end - 1].advance;
            for (int m = k; m < end && !b->bidi.empty(); ++m) {
                y0 = std::min(y0, top + b->clusters[m].top);
                y1 = std::max(y1, top + b->clusters[m].top + b->clusters[m].advance);
            }
            if (run.underline) {
                painter->save();
                painter->setPen(
                    QPen(run.underlineColor.isValid() ? run.underlineColor : colour, 1));
                painter->drawLine(QPointF(lineX, y0), QPointF(lineX, y1));
                painter->restore();
            }
            k = end;
        }
        for (const Selection& s : ctx.selections) {
            if (s.format.underlineStyle() == QTextCharFormat::NoUnderline) continue;
            for (int m = col.firstCluster; m < col.endCluster; ++m) {
                const Cluster& c = b->clusters[m];
                if (!covers(s, c)) continue;
                const QColor colour = s.format.underlineColor().isValid()
                                          ? s.format.underlineColor()
                                          : QColor(Qt::red);
                const double x = centre + col.width * 0.42;
                if (s.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline ||
                    s.format.underlineStyle() == QTextCharFormat::WaveUnderline) {
                    drawWavyLine(painter, x, top + c.top, top + c.top + c.advance, colour);
                } else {
                    painter->save();
                    painter->setPen(QPen(colour, 1));
                    painter->drawLine(QPointF(x, top + c.top), QPointF(x, top + c.top + c.advance));
                    painter->restore();
                }
            }
        }
    }
    if (ctx.cursorPosition >= base && ctx.cursorPosition <= base + b->length)
        painter->fillRect(caretRect(ctx.cursorPosition, ctx.cursorTrailing), text);
}

void VerticalLayout::drawRubies(QPainter* painter, int firstBlock, int lastBlock,
                                const PaintContext& context) const {
    for (int bn = firstBlock; bn <= lastBlock; ++bn) {
        const QTextBlock block = document_->findBlockByNumber(bn);
        if (!block.isValid() || !richtext::hasRuby(block)) continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString reading = format.stringProperty(richtext::RubyText);
            if (reading.isEmpty()) continue;
            // Beside the part of the base in its first column, right of its ink.
            const QRectF first = characterRect(fragment.position());
            if (first.isEmpty() || !first.intersects(context.clip)) continue;
            double bottom = first.bottom(), inkRight = first.center().x();
            for (int p = fragment.position(); p < fragment.position() + fragment.length(); ++p) {
                const QRectF cell = characterRect(p);
                if (cell.isEmpty() || cell.left() != first.left()) break;
                bottom = cell.bottom();
                inkRight = std::max(inkRight, glyphInkRect(p).right());
            }
            // In pixels of the layout's units, as its own fonts are (the painter scales them to
            // paper).
            QFont font = richtext::rubyFont(format);
            font.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
            const QFontMetricsF metrics(font);
            QStringList chars;
            QList<double> advances;
            for (qsizetype i = 0; i < reading.size(); ++i) {
                const qsizetype n =
                    reading[i].isHighSurrogate() && i + 1 < reading.size() ? 2 : 1;
                chars.append(reading.mid(i, n));
                advances.append(metrics.horizontalAdvance(chars.last())); // upright: its em
                i += n - 1;
            }
            const QList<double> at =
                richtext::rubyCharacterPositions(format, advances, first.top(), bottom);
            painter->save();
            // The reading of a page's first column stands right of the columns the page clips
            // to, in its margin.
            painter->setClipping(false);
            QBrush ink = format.foreground();
            if (ink.style() == Qt::NoBrush) ink = context.palette.text();
            painter->setPen(QPen(ink, 0));
            painter->setFont(font);
            for (qsizetype i = 0; i < chars.size(); ++i)
                // An ideograph's em box stands about seven eighths above the baseline.
                painter->drawText(QPointF(inkRight + metrics.descent() / 2,
                                          at[i] + advances[i] * 0.88),
                                  chars[i]);
            painter->restore();
        }
    }
}

} // namespace appkit
