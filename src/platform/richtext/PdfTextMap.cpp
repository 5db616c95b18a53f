#include "platform/richtext/PdfTextMap.h"

#include "platform/richtext/DrawableFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <zlib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace richtext {

namespace {

constexpr char32_t kFirstRadical = 0x2E80; // CJK Radicals Supplement
constexpr char32_t kLastRadical = 0x2FDF;  // end of Kangxi Radicals

bool isUnifiedIdeograph(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x20000 && c <= 0x2A6DF) || (c >= 0x2A700 && c <= 0x2EBEF) ||
           (c >= 0x30000 && c <= 0x323AF);
}

// The compatibility decomposition of each radical, computed once: 0 where it is not a single
// unified ideograph (most of the Radicals Supplement has no decomposition at all).
const std::vector<char32_t>& decomposedRadicals() {
    static const std::vector<char32_t> table = [] {
        std::vector<char32_t> t(kLastRadical - kFirstRadical + 1, 0);
        for (char32_t c = kFirstRadical; c <= kLastRadical; ++c) {
            const QList<uint> folded =
                QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC).toUcs4();
            if (folded.size() == 1 && isUnifiedIdeograph(folded.front()))
                t[c - kFirstRadical] = folded.front();
        }
        return t;
    }();
    return table;
}

// ---- Lexing: the token syntax that PDF objects and CMaps share -------------------------------

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

struct Token {
    enum Kind { Word, Hex, Name, Literal, ArrayOpen, ArrayClose, DictOpen, DictClose, End };
    Kind kind = End;
    qsizetype start = 0; // [start, end) in the data
    qsizetype end = 0;
};

class Lexer {
public:
    Lexer(const QByteArray& data, qsizetype pos) : d_(data), pos_(pos) {}

    qsizetype pos() const { return pos_; }
    void seek(qsizetype pos) { pos_ = pos; }

    // The next token; End at the end of the data or at a string that never closes.
    Token next() {
        skipWhiteAndComments();
        const qsizetype n = d_.size();
        if (pos_ >= n) return {Token::End, n, n};
        const qsizetype start = pos_;
        const char c = d_[pos_];
        if (c == '<') {
            if (pos_ + 1 < n && d_[pos_ + 1] == '<') {
                pos_ += 2;
                return {Token::DictOpen, start, pos_};
            }
            const qsizetype close = d_.indexOf('>', pos_ + 1);
            if (close < 0) return end();
            pos_ = close + 1;
            return {Token::Hex, start, pos_};
        }
        if (c == '>') {
            if (pos_ + 1 < n && d_[pos_ + 1] == '>') {
                pos_ += 2;
                return {Token::DictClose, start, pos_};
            }
            return end(); // a lone '>' belongs to nothing
        }
        if (c == '[' || c == ']') {
            ++pos_;
            return {c == '[' ? Token::ArrayOpen : Token::ArrayClose, start, pos_};
        }
        if (c == '(') return literal();
        if (c == '/') {
            ++pos_;
            while (pos_ < n && !isWhite(d_[pos_]) && !isDelimiter(d_[pos_]))
                ++pos_;
            return {Token::Name, start, pos_};
        }
        if (isDelimiter(c)) { // ')', '{', '}': single characters of no interest here
            ++pos_;
            return {Token::Word, start, pos_};
        }
        while (pos_ < n && !isWhite(d_[pos_]) && !isDelimiter(d_[pos_]))
            ++pos_;
        return {Token::Word, start, pos_};
    }

    bool is(const Token& t, const char* word) const {
        return (t.kind == Token::Word || t.kind == Token::Name) &&
               QByteArrayView(d_.constData() + t.start, t.end - t.start) == QByteArrayView(word);
    }

    // A non-negative decimal integer, or nothing.
    std::optional<qint64> integer(const Token& t) const {
        if (t.kind != Token::Word || t.end - t.start > 18) return std::nullopt;
        qint64 v = 0;
        for (qsizetype i = t.start; i < t.end; ++i) {
            const char c = d_[i];
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return t.end > t.start ? std::optional<qint64>(v) : std::nullopt;
    }

    // The bytes of a hex string token (odd digit counts end in an implied 0, as PDF reads them).
    std::optional<QByteArray> hexBytes(const Token& t) const {
        if (t.kind != Token::Hex) return std::nullopt;
        QByteArray out;
        int half = -1;
        for (qsizetype i = t.start + 1; i + 1 < t.end; ++i) {
            const char c = d_[i];
            if (isWhite(c)) continue;
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else
                return std::nullopt;
            if (half < 0) {
                half = v;
            } else {
                out.append(char(half << 4 | v));
                half = -1;
            }
        }
        if (half >= 0) out.append(char(half << 4));
        return out;
    }

private:
    Token end() {
        pos_ = d_.size();
        return {Token::End, pos_, pos_};
    }

    Token literal() {
        const qsizetype start = pos_;
        int depth = 0;
        for (; pos_ < d_.size(); ++pos_) {
            const char c = d_[pos_];
            if (c == '\\') {
                ++pos_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++pos_;
                return {Token::Literal, start, pos_};
            }
        }
        return end();
    }

    void skipWhiteAndComments() {
        while (pos_ < d_.size()) {
            if (isWhite(d_[pos_])) {
                ++pos_;
            } else if (d_[pos_] == '%') {
                while (pos_ < d_.size() && d_[pos_] != '\n' && d_[pos_] != '\r')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    const QByteArray& d_;
    qsizetype pos_;
};

// ---- Edits: replacements of byte ranges, applied in one pass ---------------------------------

struct Edit {
    qsizetype start;
    qsizetype end;
    QByteArray text;
};

// The data with the edits made, or nothing when two of them overlap.
std::optional<QByteArray> applyEdits(const QByteArray& data, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.start < b.start; });
    QByteArray out;
    qsizetype at = 0;
    for (const Edit& e : edits) {
        if (e.start < at || e.end < e.start || e.end > data.size()) return std::nullopt;
        out.append(data.constData() + at, e.start - at);
        out.append(e.text);
        at = e.end;
    }
    out.append(data.constData() + at, data.size() - at);
    return out;
}

// ---- CMap destinations -----------------------------------------------------------------------

using Units = std::u16string;

std::optional<Units> utf16Units(const QByteArray& bytes) {
    if (bytes.size() % 2) return std::nullopt;
    Units u;
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        u.push_back(char16_t(uchar(bytes[i]) << 8 | uchar(bytes[i + 1])));
    return u;
}

QByteArray hexOf(const Units& units) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out("<");
    for (char16_t u : units)
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(digits[(u >> shift) & 0xF]);
    out.append('>');
    return out;
}

// The destination with its radicals named by their ideographs; a lone surrogate stays as it is.
Units mended(const Units& in, const RadicalPreference& preferred) {
    Units out;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (QChar::isHighSurrogate(c) && i + 1 < in.size() && QChar::isLowSurrogate(in[i + 1])) {
            out.push_back(in[i]);
            out.push_back(in[++i]);
            continue; // no radical lies beyond the BMP
        }
        c = ideographForRadical(c, preferred);
        if (QChar::requiresSurrogates(c)) {
            out.push_back(QChar::highSurrogate(c));
            out.push_back(QChar::lowSurrogate(c));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// The edit that renames a destination string token, if it names a radical.
std::optional<Edit> mendDestination(const Lexer& lx, const Token& t,
                                    const RadicalPreference& preferred) {
    const auto bytes = lx.hexBytes(t);
    if (!bytes) return std::nullopt;
    const auto units = utf16Units(*bytes);
    if (!units) return std::nullopt;
    const Units fixed = mended(*units, preferred);
    if (fixed == *units) return std::nullopt;
    return Edit{t.start, t.end, hexOf(fixed)};
}

std::optional<quint32> sourceCode(const Lexer& lx, const Token& t) {
    const auto bytes = lx.hexBytes(t);
    if (!bytes || bytes->isEmpty() || bytes->size() > 4) return std::nullopt;
    quint32 v = 0;
    for (char b : *bytes)
        v = v << 8 | uchar(b);
    return v;
}

// `<lo> <hi> <dst>` names lo..hi by dst, dst+1, ...: when that run passes a radical, the
// destination becomes the array of the run's strings, each mended.
std::optional<Edit> mendLinearRange(const Lexer& lx, const Token& lo, const Token& hi,
                                    const Token& dst, const RadicalPreference& preferred) {
    const auto first = sourceCode(lx, lo);
    const auto last = sourceCode(lx, hi);
    const auto bytes = lx.hexBytes(dst);
    if (!first || !last || !bytes || *last < *first || *last - *first > 0xFFFF) return std::nullopt;
    const auto units = utf16Units(*bytes);
    if (!units || units->empty()) return std::nullopt;
    const quint32 count = *last - *first + 1;
    if (units->back() + count - 1 > 0xFFFF) return std::nullopt;
    bool changed = false;
    QByteArray array("[");
    for (quint32 i = 0; i < count; ++i) {
        Units run = *units;
        run.back() = char16_t(run.back() + i);
        const Units fixed = mended(run, preferred);
        changed = changed || fixed != run;
        if (i) array.append(' ');
        array.append(hexOf(fixed));
    }
    if (!changed) return std::nullopt;
    array.append(']');
    return Edit{dst.start, dst.end, array};
}

// ---- The PDF file: cross-reference table and stream objects ----------------------------------

struct XrefEntry {
    qint64 offset = 0;
    qsizetype fieldPos = 0; // where its ten offset digits stand in the file
};

struct Xref {
    qint64 tablePos = 0;
    Token startxrefValue;
    std::map<qint64, XrefEntry> used; // object number -> entry
};

// The file's only cross-reference section, or nothing for any other layout (xref streams,
// incremental updates), which this writer does not produce.
std::optional<Xref> readXref(const QByteArray& pdf) {
    const qsizetype keyword = pdf.lastIndexOf("startxref");
    if (keyword < 0) return std::nullopt;
    Lexer lx(pdf, keyword + 9);
    Xref x;
    x.startxrefValue = lx.next();
    const auto tablePos = lx.integer(x.startxrefValue);
    if (!tablePos || *tablePos >= pdf.size()) return std::nullopt;
    x.tablePos = *tablePos;

    lx.seek(x.tablePos);
    if (!lx.is(lx.next(), "xref")) return std::nullopt;
    for (;;) {
        const Token t = lx.next();
        if (lx.is(t, "trailer")) break;
        const auto first = lx.integer(t);
        const auto count = lx.integer(lx.next());
        if (!first || !count) return std::nullopt;
        qsizetype p = lx.pos();
        while (p < pdf.size() && isWhite(pdf[p]))
            ++p;
        for (qint64 i = 0; i < *count; ++i) {
            // nnnnnnnnnn ggggg n, then a two-character end of line
            if (p + 18 > pdf.size() || pdf[p + 10] != ' ' || pdf[p + 16] != ' ')
                return std::nullopt;
            const char type = pdf[p + 17];
            if (type != 'n' && type != 'f') return std::nullopt;
            qint64 offset = 0;
            for (int k = 0; k < 10; ++k) {
                const char c = pdf[p + k];
                if (c < '0' || c > '9') return std::nullopt;
                offset = offset * 10 + (c - '0');
            }
            if (type == 'n') x.used[*first + i] = XrefEntry{offset, p};
            p += 18;
            for (int k = 0; k < 2 && p < pdf.size() && isWhite(pdf[p]); ++k)
                ++p;
        }
        lx.seek(p);
    }
    // The trailer must not point at earlier sections: their offsets would go stale.
    if (lx.next().kind != Token::DictOpen) return std::nullopt;
    for (int depth = 1; depth > 0;) {
        const Token t = lx.next();
        if (t.kind == Token::End) return std::nullopt;
        if (t.kind == Token::DictOpen) ++depth;
        if (t.kind == Token::DictClose) --depth;
        if (lx.is(t, "/Prev") || lx.is(t, "/XRefStm")) return std::nullopt;
    }
    return x;
}

// The position just past "<num> <gen> obj" of object `num`, or nothing.
std::optional<qsizetype> objectBody(const QByteArray& pdf, const Xref& x, qint64 num) {
    const auto it = x.used.find(num);
    if (it == x.used.end() || it->second.offset >= pdf.size()) return std::nullopt;
    Lexer lx(pdf, it->second.offset);
    const auto n = lx.integer(lx.next());
    const auto gen = lx.integer(lx.next());
    if (!n || *n != num || !gen || !lx.is(lx.next(), "obj")) return std::nullopt;
    return lx.pos();
}

// Object numbers that some dictionary names as /ToUnicode. Only the text before each object's
// stream data is read, so font programs and page contents are never lexed.
std::set<qint64> toUnicodeObjects(const QByteArray& pdf, const Xref& x) {
    std::set<qint64> found;
    for (const auto& [num, entry] : x.used) {
        const auto body = objectBody(pdf, x, num);
        if (!body) continue;
        Lexer lx(pdf, *body);
        for (Token t = lx.next(); t.kind != Token::End; t = lx.next()) {
            if (lx.is(t, "stream") || lx.is(t, "endobj")) break;
            if (!lx.is(t, "/ToUnicode")) continue;
            const qsizetype back = lx.pos();
            const auto ref = lx.integer(lx.next());
            const auto gen = lx.integer(lx.next());
            if (ref && gen && lx.is(lx.next(), "R"))
                found.insert(*ref);
            else
                lx.seek(back);
        }
    }
    return found;
}

struct StreamObject {
    Token length;        // the /Length value: one number, or "n g R" as one span
    qsizetype dataStart; // [dataStart, dataEnd): the encoded data
    qsizetype dataEnd;
    bool flate = false;
};

std::optional<qint64> indirectInteger(const QByteArray& pdf, const Xref& x, qint64 num) {
    const auto body = objectBody(pdf, x, num);
    if (!body) return std::nullopt;
    Lexer lx(pdf, *body);
    const auto value = lx.integer(lx.next());
    if (!value || !lx.is(lx.next(), "endobj")) return std::nullopt;
    return value;
}

// The stream object `num`, when its data is plain or FlateDecode with no parameters.
std::optional<StreamObject> readStream(const QByteArray& pdf, const Xref& x, qint64 num) {
    const auto body = objectBody(pdf, x, num);
    if (!body) return std::nullopt;
    Lexer lx(pdf, *body);
    if (lx.next().kind != Token::DictOpen) return std::nullopt;
    StreamObject s{};
    std::optional<qint64> length;
    int filters = 0;
    for (int depth = 1, arrays = 0; depth > 0;) {
        const Token t = lx.next();
        switch (t.kind) {
        case Token::End:
            return std::nullopt;
        case Token::DictOpen:
            ++depth;
            continue;
        case Token::DictClose:
            --depth;
            continue;
        case Token::ArrayOpen:
            ++arrays;
            continue;
        case Token::ArrayClose:
            --arrays;
            continue;
        default:
            break;
        }
        if (depth != 1 || arrays != 0) continue;
        if (lx.is(t, "/Length")) {
            const Token value = lx.next();
            length = lx.integer(value);
            if (!length) return std::nullopt;
            s.length = value;
            const qsizetype back = lx.pos();
            const Token gen = lx.next();
            const Token r = lx.next();
            if (lx.integer(gen) && lx.is(r, "R")) {
                length = indirectInteger(pdf, x, *length);
                if (!length) return std::nullopt;
                s.length.end = r.end;
            } else {
                lx.seek(back);
            }
        } else if (lx.is(t, "/Filter")) {
            Token f = lx.next();
            if (f.kind == Token::ArrayOpen) {
                for (f = lx.next(); lx.is(f, "/FlateDecode"); f = lx.next())
                    ++filters;
                if (f.kind != Token::ArrayClose) return std::nullopt;
            } else if (lx.is(f, "/FlateDecode")) {
                ++filters;
            } else {
                return std::nullopt; // another filter, or one given by reference
            }
        } else if (lx.is(t, "/DecodeParms") || lx.is(t, "/F")) {
            return std::nullopt; // predictors or external data: not a map this writer makes
        }
    }
    if (!length || filters > 1) return std::nullopt;
    s.flate = filters == 1;
    const Token kw = lx.next();
    if (!lx.is(kw, "stream")) return std::nullopt;
    qsizetype p = kw.end;
    if (p + 1 < pdf.size() && pdf[p] == '\r' && pdf[p + 1] == '\n')
        p += 2;
    else if (p < pdf.size() && pdf[p] == '\n')
        p += 1;
    else
        return std::nullopt;
    if (*length > pdf.size() - p) return std::nullopt;
    s.dataStart = p;
    s.dataEnd = p + *length;
    lx.seek(s.dataEnd);
    if (!lx.is(lx.next(), "endstream")) return std::nullopt;
    return s;
}

std::optional<QByteArray> inflated(QByteArrayView data) {
    constexpr qsizetype kLimit = 64 << 20; // a text map is a few kilobytes; refuse a bomb
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        if (out.size() > kLimit) rc = Z_MEM_ERROR;
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break; // data ends without a stream end
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<QByteArray> deflated(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.truncate(qsizetype(size));
    return out;
}

QByteArray tenDigits(qint64 v) {
    return QByteArray::number(v).rightJustified(10, '0');
}

} // namespace

char32_t ideographForRadical(char32_t codePoint, const RadicalPreference& preferred) {
    if (codePoint < kFirstRadical || codePoint > kLastRadical) return codePoint;
    if (const auto it = preferred.constFind(codePoint); it != preferred.constEnd())
        return it.value();
    const char32_t folded = decomposedRadicals()[codePoint - kFirstRadical];
    return folded ? folded : codePoint;
}

QByteArray ideographTextMap(const QByteArray& cmap, const RadicalPreference& preferred) {
    Lexer lx(cmap, 0);
    std::vector<Edit> edits;
    for (Token t = lx.next(); t.kind != Token::End; t = lx.next()) {
        if (lx.is(t, "beginbfchar")) {
            for (;;) {
                const Token src = lx.next();
                if (lx.is(src, "endbfchar")) break;
                const Token dst = lx.next();
                if (src.kind != Token::Hex || dst.kind != Token::Hex) return cmap;
                if (auto e = mendDestination(lx, dst, preferred)) edits.push_back(*e);
            }
        } else if (lx.is(t, "beginbfrange")) {
            for (;;) {
                const Token lo = lx.next();
                if (lx.is(lo, "endbfrange")) break;
                const Token hi = lx.next();
                const Token dst = lx.next();
                if (lo.kind != Token::Hex || hi.kind != Token::Hex) return cmap;
                if (dst.kind == Token::Hex) {
                    if (auto e = mendLinearRange(lx, lo, hi, dst, preferred)) edits.push_back(*e);
                } else if (dst.kind == Token::ArrayOpen) {
                    Token item = lx.next();
                    for (; item.kind == Token::Hex; item = lx.next())
                        if (auto e = mendDestination(lx, item, preferred)) edits.push_back(*e);
                    if (item.kind != Token::ArrayClose) return cmap;
                } else {
                    return cmap;
                }
            }
        }
    }
    if (edits.empty()) return cmap;
    return applyEdits(cmap, std::move(edits)).value_or(cmap);
}

QByteArray pdfWithIdeographTextMaps(const QByteArray& pdf, const RadicalPreference& preferred) {
    const auto xref = readXref(pdf);
    if (!xref) return pdf;

    std::vector<Edit> edits;
    for (qint64 num : toUnicodeObjects(pdf, *xref)) {
        const auto stream = readStream(pdf, *xref, num);
        if (!stream) continue;
        const QByteArrayView raw(pdf.constData() + stream->dataStart,
                                 stream->dataEnd - stream->dataStart);
        const auto cmap = stream->flate ? inflated(raw) : std::optional(raw.toByteArray());
        if (!cmap) continue;
        const QByteArray fixed = ideographTextMap(*cmap, preferred);
        if (fixed == *cmap) continue;
        const auto data = stream->flate ? deflated(fixed) : std::optional(fixed);
        if (!data) continue;
        // A direct /Length replaces what stood there, an indirect reference included: the
        // number object it named stays in the file, unused.
        edits.push_back(
            {stream->length.start, stream->length.end, QByteArray::number(data->size())});
        edits.push_back({stream->dataStart, stream->dataEnd, *data});
    }
    if (edits.empty()) return pdf;

    // Everything after an edit moves by its change in length.
    const auto moved = [&edits](qint64 pos) {
        qint64 shift = 0;
        for (const Edit& e : edits)
            if (e.end <= pos) shift += e.text.size() - (e.end - e.start);
        return pos + shift;
    };
    std::vector<Edit> all = edits;
    for (const auto& [num, entry] : xref->used) {
        const qint64 offset = moved(entry.offset);
        if (offset > 9999999999LL) return pdf;
        all.push_back({entry.fieldPos, entry.fieldPos + 10, tenDigits(offset)});
    }
    all.push_back({xref->startxrefValue.start, xref->startxrefValue.end,
                   QByteArray::number(moved(xref->tablePos))});
    return applyEdits(pdf, std::move(all)).value_or(pdf);
}

RadicalPreference radicalPreferencesFor(const QTextDocument* document) {
    if (!document) return {};
    // Radical glyphs are shared with BMP ideographs only, so the text's BMP ideographs are what
    // matters; a bitmap of the plane keeps one pass over the text cheap.
    std::vector<bool> present(0x10000, false);
    QString ideographs;
    for (QChar c : document->toPlainText()) {
        const char16_t u = c.unicode();
        if (present[u] || c.isSurrogate() || !isUnifiedIdeograph(u)) continue;
        present[u] = true;
        ideographs.append(c);
    }
    if (ideographs.isEmpty()) return {};

    // A run's font follows from its format, and a document has few formats however many runs.
    QSet<int> formatsSeen;
    QSet<QString> seen;
    QList<QFont> fonts;
    const auto addFont = [&](const QFont& f) {
        if (!seen.contains(f.key())) {
            seen.insert(f.key());
            fonts.append(f);
        }
    };
    addFont(document->defaultFont());
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (formatsSeen.contains(fragment.charFormatIndex())) continue;
            formatsSeen.insert(fragment.charFormatIndex());
            addFont(fragment.charFormat().font());
        }

    QString radicals;
    for (char32_t c = kFirstRadical; c <= kLastRadical; ++c)
        radicals.append(QChar(char16_t(c)));

    std::map<char32_t, QSet<char32_t>> drawnAs; // radical -> ideographs of its glyph
    QSet<QString> faces;
    for (const QFont& font : std::as_const(fonts)) {
        for (auto system : {QFontDatabase::Any, QFontDatabase::Japanese}) {
            const QRawFont raw = QRawFont::fromFont(drawnFont(font), system);
            if (!isUsableFace(raw)) continue;
            const QString face = raw.familyName() + QLatin1Char('\n') + raw.styleName();
            if (faces.contains(face)) continue;
            faces.insert(face);
            const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
            if (radicalGlyphs.size() != radicals.size()) continue;
            QHash<quint32, QList<char32_t>> byGlyph;
            for (qsizetype i = 0; i < radicalGlyphs.size(); ++i)
                if (radicalGlyphs[i]) byGlyph[radicalGlyphs[i]].append(kFirstRadical + i);
            // One glyph per character: the ideographs are all in the BMP.
            const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
            if (glyphs.size() != ideographs.size()) continue;
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                if (!glyphs[i]) continue;
                const auto radicalsOfGlyph = byGlyph.constFind(glyphs[i]);
                if (radicalsOfGlyph == byGlyph.cend()) continue;
                for (char32_t radical : *radicalsOfGlyph)
                    drawnAs[radical].insert(ideographs[i].unicode());
            }
        }
    }
    RadicalPreference preferred;
    for (const auto& [radical, chars] : drawnAs)
        if (chars.size() == 1) preferred.insert(radical, *chars.begin());
    return preferred;
}

} // namespace richtext
