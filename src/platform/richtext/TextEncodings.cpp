#include "platform/richtext/TextEncodings.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace richtext {

int codePageForCharset(int charset) {
    switch (charset) {
    case 77: return 10000;  // Mac Roman
    case 78: return 10001;  // Mac Japanese
    case 79: return 10003;  // Mac Korean
    case 80: return 10008;  // Mac simplified Chinese
    case 81: return 10002;  // Mac traditional Chinese
    case 89: return 10007;  // Mac Cyrillic
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Korean (UHC)
    case 130: return 1361;  // Johab
    case 134: return 936;   // GBK
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;   // PC 437
    case 255: return 850;   // OEM
    default: return 0;
    }
}

const char* iconvNameForCodePage(int codePage) {
    switch (codePage) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 866: return "CP866";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 10001: return "CP932"; // Mac Japanese is Shift-JIS with a few Apple extras
    case 10003: return "EUC-KR";
    case 10007: return "MAC-CYRILLIC";
    case 10008: return "GBK";
    case 10002: return "BIG5";
    case 10029: return "MAC-CENTRALEUROPE";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 28597: return "ISO-8859-7";
    case 28605: return "ISO-8859-15";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

bool isDoubleByteCodePage(int codePage) {
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008: return true;
    default: return false;
    }
}

struct TextDecoder::DoubleByte {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    bool lead[256] = {};
    ~DoubleByte() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

const TextDecoder::SingleByte* TextDecoder::singleByte(int codePage) {
    auto it = single_.find(codePage);
    if (it != single_.end()) return it->second.get();
    auto table = std::make_unique<SingleByte>();
    for (int b = 0; b < 256; ++b) table->map[b] = static_cast<char16_t>(b);
    const char* name = iconvNameForCodePage(codePage);
    if (!name || codePage == 65001) name = "CP1252";
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "CP1252");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        for (int b = 0x80; b < 256; ++b) {
            char inByte = static_cast<char>(b);
            char outBuf[8];
            char* inPtr = &inByte;
            char* outPtr = outBuf;
            size_t inLeft = 1, outLeft = sizeof outBuf;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                outPtr - outBuf == 2) {
                table->map[b] = static_cast<char16_t>(static_cast<unsigned char>(outBuf[0]) |
                                                      (static_cast<unsigned char>(outBuf[1]) << 8));
            } else {
                table->map[b] = 0xFFFD;
            }
        }
        iconv_close(cd);
    }
    auto* raw = table.get();
    single_.emplace(codePage, std::move(table));
    return raw;
}

TextDecoder::DoubleByte* TextDecoder::doubleByte(int codePage) {
    auto it = double_.find(codePage);
    if (it != double_.end()) return it->second.get();
    auto d = std::make_unique<DoubleByte>();
    const char* name = iconvNameForCodePage(codePage);
    if (name) d->cd = iconv_open("UTF-16LE", name);
    for (int b = 0x81; b <= 0xFE; ++b) d->lead[b] = true;
    if (codePage == 932 || codePage == 10001) {
        // Shift-JIS: 0xA0-0xDF are single-byte half-width katakana.
        for (int b = 0xA0; b <= 0xDF; ++b) d->lead[b] = false;
        d->lead[0xFD] = d->lead[0xFE] = false;
    }
    auto* raw = d.get();
    double_.emplace(codePage, std::move(d));
    return raw;
}

const bool* TextDecoder::leadByteTable(int codePage) {
    if (!isDoubleByteCodePage(codePage)) return nullptr;
    return doubleByte(codePage)->lead;
}

void TextDecoder::decode(int codePage, std::string_view bytes, QString& out) {
    if (bytes.empty()) return;
    if (codePage == 65001) {
        out += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    if (!isDoubleByteCodePage(codePage)) {
        const SingleByte* table = singleByte(codePage);
        const qsizetype base = out.size();
        out.resize(base + static_cast<qsizetype>(bytes.size()));
        QChar* dst = out.data() + base;
        for (size_t i = 0; i < bytes.size(); ++i)
            dst[i] = QChar(table->map[static_cast<unsigned char>(bytes[i])]);
        return;
    }
    DoubleByte* d = doubleByte(codePage);
    if (d->cd == reinterpret_cast<iconv_t>(-1)) {
        const SingleByte* table = singleByte(1252);
        for (char c : bytes) out += QChar(table->map[static_cast<unsigned char>(c)]);
        return;
    }
    std::vector<char> buffer(bytes.size() * 2 + 8);
    char* inPtr = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    iconv(d->cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = iconv(d->cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const size_t produced = static_cast<size_t>(outPtr - buffer.data());
        out += QString(reinterpret_cast<const QChar*>(buffer.data()),
                       static_cast<qsizetype>(produced / 2));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // Invalid or truncated sequence: one replacement character, then go on after the byte.
        out += QChar(0xFFFD);
        ++inPtr;
        --inLeft;
        iconv(d->cd, nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace richtext
