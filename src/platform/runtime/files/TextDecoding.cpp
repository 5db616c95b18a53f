#include "platform/runtime/files/TextDecoding.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace rt {

namespace {

const char* iconvName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    case TextEncoding::ShiftJis: return "CP932";
    case TextEncoding::EucJp: return "EUC-JP-MS";
    case TextEncoding::Iso2022Jp: return "ISO-2022-JP-3";
    case TextEncoding::Windows1252: return "CP1252";
    }
    return "UTF-8";
}

struct Conversion {
    std::string utf8;
    std::size_t invalid = 0; // bytes that had to be replaced
};

// Converts with iconv; a byte the encoding cannot read becomes U+FFFD and the reading goes on.
std::optional<Conversion> convert(std::string_view bytes, TextEncoding encoding) {
    iconv_t cd = iconv_open("UTF-8", iconvName(encoding));
    if (cd == iconv_t(-1)) return std::nullopt;
    Conversion result;
    result.utf8.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[16384];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.utf8.append(buffer, std::size_t(out - buffer));
        if (done != std::size_t(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end: one byte is replaced.
        result.utf8 += "\xEF\xBF\xBD";
        ++result.invalid;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &out, &outLeft); // the shift state's closing bytes
    result.utf8.append(buffer, std::size_t(out - buffer));
    iconv_close(cd);
    return result;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned int min;
        if ((c & 0xE0) == 0xC0) extra = 1, min = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, min = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, min = 0x10000;
        else return false;
        if (end - p <= extra) return false;
        unsigned int code = c & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

// ISO-2022-JP is seven-bit and switches character sets with ESC $ @, ESC $ B, ESC $ ( Q, ...
bool looksLikeIso2022Jp(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return bytes.find("\x1b$B") != std::string_view::npos ||
           bytes.find("\x1b$@") != std::string_view::npos ||
           bytes.find("\x1b$(Q") != std::string_view::npos ||
           bytes.find("\x1b$(O") != std::string_view::npos;
}

// How much a decoding reads like Japanese prose: kana and common kanji count for it; half-width
// katakana, which a wrong guess between Shift_JIS and EUC-JP produces in runs, and characters
// outside everyday text count against it.
long japaneseScore(const std::string& utf8) {
    long score = 0;
    for (const QChar c : QString::fromStdString(utf8)) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC)
            score += 3; // hiragana, katakana
        else if (u >= 0x4E00 && u <= 0x9FFF)
            score += 2; // CJK ideographs
        else if ((u >= 0x3000 && u <= 0x303F) || (u >= 0xFF01 && u <= 0xFF5E))
            score += 1; // Japanese punctuation, full-width forms
        else if (u >= 0xFF61 && u <= 0xFF9F)
            score -= 2; // half-width katakana
        else if (u == 0xFFFD || (u >= 0xE000 && u <= 0xF8FF) || (u >= 0x80 && u < 0xA0))
            score -= 10; // replaced, private use, C1 controls
    }
    return score;
}

bool mostlyLoneHighBytes(std::string_view bytes) {
    std::size_t lone = 0, paired = 0;
    auto high = [&](std::size_t i) { return i < bytes.size() && (unsigned char)bytes[i] >= 0x80; };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!high(i)) continue;
        if ((i > 0 && high(i - 1)) || high(i + 1))
            ++paired;
        else
            ++lone;
    }
    return lone > paired;
}

bool holdsKana(const std::string& utf8) {
    for (const QChar c : QString::fromStdString(utf8)) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30FA)) return true;
    }
    return false;
}

} // namespace

const char* encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    case TextEncoding::ShiftJis: return "Shift_JIS";
    case TextEncoding::EucJp: return "EUC-JP";
    case TextEncoding::Iso2022Jp: return "ISO-2022-JP";
    case TextEncoding::Windows1252: return "Windows-1252";
    }
    return "UTF-8";
}

DecodedText decodeText(std::string_view bytes) {
    auto decoded = [](std::string_view data, TextEncoding encoding) {
        std::optional<Conversion> c = convert(data, encoding);
        return DecodedText{c ? std::move(c->utf8) : std::string(data), encoding};
    };
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {std::string(bytes.substr(3)), TextEncoding::Utf8};
    if (bytes.substr(0, 2) == "\xFF\xFE") return decoded(bytes.substr(2), TextEncoding::Utf16LE);
    if (bytes.substr(0, 2) == "\xFE\xFF") return decoded(bytes.substr(2), TextEncoding::Utf16BE);
    if (looksLikeIso2022Jp(bytes)) return decoded(bytes, TextEncoding::Iso2022Jp);
    if (isValidUtf8(bytes)) return {std::string(bytes), TextEncoding::Utf8};

    // Shift_JIS and EUC-JP: the one that reads more of the bytes, and on a tie the one that reads
    // more like Japanese.
    std::optional<Conversion> sjis = convert(bytes, TextEncoding::ShiftJis);
    std::optional<Conversion> euc = convert(bytes, TextEncoding::EucJp);
    if (!sjis && !euc) return {std::string(bytes), TextEncoding::Utf8};
    TextEncoding japanese = TextEncoding::ShiftJis;
    if (!sjis || (euc && (euc->invalid < sjis->invalid ||
                          (euc->invalid == sjis->invalid &&
                           japaneseScore(euc->utf8) > japaneseScore(sjis->utf8)))))
        japanese = TextEncoding::EucJp;
    Conversion& chosen = japanese == TextEncoding::EucJp ? *euc : *sjis;
    // Japanese text comes in byte pairs and nearly always holds kana. Where the high bytes stand
    // alone among ASCII letters and the Japanese reading has no kana ("résumé" also reads as two
    // kanji in Shift_JIS), or where most of them are no Japanese at all, the text is Western; a
    // few bad bytes in Japanese (a file cut short) keep it Japanese.
    const std::size_t highBytes = std::size_t(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c >= 0x80; }));
    const bool western = (!holdsKana(chosen.utf8) && mostlyLoneHighBytes(bytes)) ||
                         chosen.invalid * 4 > highBytes;
    if (western) {
        std::optional<Conversion> western = convert(bytes, TextEncoding::Windows1252);
        if (western && western->invalid == 0)
            return {std::move(western->utf8), TextEncoding::Windows1252};
    }
    return {std::move(chosen.utf8), japanese};
}

} // namespace rt
