#include "platform/richtext/RtfTokenizer.h"

namespace richtext {

namespace {

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Control words are at most 32 letters; longer runs are hostile or garbage and are cut there
// (the remaining letters are consumed so they never show up as text).
constexpr size_t kMaxWordLength = 32;

} // namespace

RtfToken RtfTokenizer::next() {
    RtfToken t;
    while (pos_ < in_.size()) {
        const unsigned char c = static_cast<unsigned char>(in_[pos_]);
        if (c == '{') {
            ++pos_;
            ++depth_;
            t.type = RtfTokenType::GroupOpen;
            return t;
        }
        if (c == '}') {
            ++pos_;
            if (depth_ > 0) --depth_;
            t.type = RtfTokenType::GroupClose;
            return t;
        }
        if (c == '\\') return readControl();
        if (c == '\r' || c == '\n') {
            ++pos_;
            continue;
        }
        // A run of plain bytes.
        const size_t start = pos_;
        while (pos_ < in_.size()) {
            const unsigned char b = static_cast<unsigned char>(in_[pos_]);
            if (leadBytes_ && leadBytes_[b] && pos_ + 1 < in_.size()) {
                pos_ += 2;
                continue;
            }
            if (b == '{' || b == '}' || b == '\\' || b == '\r' || b == '\n') break;
            ++pos_;
        }
        t.type = RtfTokenType::Text;
        t.data = in_.substr(start, pos_ - start);
        return t;
    }
    t.type = RtfTokenType::End;
    return t;
}

RtfToken RtfTokenizer::readControl() {
    RtfToken t;
    ++pos_; // the backslash
    if (pos_ >= in_.size()) {
        t.type = RtfTokenType::End;
        return t;
    }
    const unsigned char c = static_cast<unsigned char>(in_[pos_]);
    if (!isLetter(c)) {
        ++pos_;
        if (c == '\'') {
            // \'hh: a bad or missing hex digit drops the escape rather than inventing a byte.
            int hi = pos_ < in_.size() ? hexValue(static_cast<unsigned char>(in_[pos_])) : -1;
            int lo = pos_ + 1 < in_.size() ? hexValue(static_cast<unsigned char>(in_[pos_ + 1]))
                                           : -1;
            if (hi >= 0 && lo >= 0) {
                pos_ += 2;
                t.type = RtfTokenType::HexByte;
                t.param = hi * 16 + lo;
                t.hasParam = true;
                return t;
            }
            if (hi >= 0) ++pos_;
            t.type = RtfTokenType::ControlSymbol;
            t.symbol = '?';
            return t;
        }
        t.type = RtfTokenType::ControlSymbol;
        // A backslash before a line end is a paragraph mark.
        t.symbol = (c == '\r' || c == '\n') ? '\n' : static_cast<char>(c);
        if (c == '\r' && pos_ < in_.size() && in_[pos_] == '\n') ++pos_;
        return t;
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && isLetter(static_cast<unsigned char>(in_[pos_]))) ++pos_;
    t.type = RtfTokenType::ControlWord;
    t.word = in_.substr(start, std::min(pos_ - start, kMaxWordLength));
    if (pos_ < in_.size() &&
        (in_[pos_] == '-' || isDigit(static_cast<unsigned char>(in_[pos_])))) {
        bool negative = false;
        size_t p = pos_;
        if (in_[p] == '-') {
            negative = true;
            ++p;
        }
        if (p < in_.size() && isDigit(static_cast<unsigned char>(in_[p]))) {
            int64_t value = 0;
            while (p < in_.size() && isDigit(static_cast<unsigned char>(in_[p]))) {
                // Saturate instead of overflowing: huge parameters are clamped, not wrapped.
                if (value < 100000000000LL) value = value * 10 + (in_[p] - '0');
                ++p;
            }
            if (negative) value = -value;
            if (value > INT32_MAX) value = INT32_MAX;
            if (value < INT32_MIN) value = INT32_MIN;
            t.hasParam = true;
            t.param = static_cast<int32_t>(value);
            pos_ = p;
        }
    }
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    if (t.word == "bin" && t.hasParam && t.param > 0) {
        // Never trust the count. One larger than what is left of the file is damage: only the
        // bytes up to the end of the group are taken as the data, and the text after it is read.
        // In the document's own group that end is the document's, so nothing is taken there and
        // the text after the word is read.
        size_t n = static_cast<size_t>(t.param);
        if (n > in_.size() - pos_) n = depth_ > 1 ? bytesToGroupEnd(pos_) : 0;
        t.type = RtfTokenType::Binary;
        t.data = in_.substr(pos_, n);
        pos_ += n;
    }
    return t;
}

size_t RtfTokenizer::bytesToGroupEnd(size_t from) const {
    int depth = 0;
    for (size_t p = from; p < in_.size(); ++p) {
        const char c = in_[p];
        if (c == '\\' && p + 1 < in_.size()) {
            ++p; // an escaped brace or backslash is data
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) return p - from;
            --depth;
        }
    }
    return in_.size() - from;
}

} // namespace richtext
