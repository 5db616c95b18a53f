#include "platform/runtime/files/Encoding.h"

#include <cstdint>

namespace rt {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string encodeBase64(const std::string& bytes, int lineLength) {
    std::string plain;
    plain.reserve((bytes.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v =
            (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += kAlphabet[(v >> 6) & 63];
        plain += kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (rest == 2) v |= std::uint32_t(p[i + 1]) << 8;
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        plain += '=';
    }
    if (lineLength <= 0 || plain.size() <= std::size_t(lineLength)) return plain;

    std::string lines;
    lines.reserve(plain.size() + plain.size() / std::size_t(lineLength));
    for (std::size_t start = 0; start < plain.size(); start += std::size_t(lineLength)) {
        if (start > 0) lines += '\n';
        lines.append(plain, start, std::size_t(lineLength));
    }
    return lines;
}

std::string decodeBase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t v = 0;
    int pending = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isSpace(c)) continue;
        const int d = base64Digit(c);
        if (d < 0) break; // padding or anything else ends the valid part
        v = (v << 6) | std::uint32_t(d);
        if (++pending == 4) {
            out += char((v >> 16) & 0xFF);
            out += char((v >> 8) & 0xFF);
            out += char(v & 0xFF);
            v = 0;
            pending = 0;
        }
    }
    // A last group of two or three digits still holds one or two whole bytes.
    if (pending == 2) {
        out += char((v >> 4) & 0xFF);
    } else if (pending == 3) {
        out += char((v >> 10) & 0xFF);
        out += char((v >> 2) & 0xFF);
    }
    return out;
}

bool isBase64(const std::string& text) {
    std::size_t digits = 0;
    std::size_t padding = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
        } else if (padding > 0 || base64Digit(c) < 0) {
            return false; // a digit after the padding, or no digit at all
        } else {
            ++digits;
        }
    }
    if (padding > 2) return false;
    if (padding > 0 && (digits + padding) % 4 != 0) return false;
    return digits % 4 != 1; // one digit alone holds no whole byte
}

std::string encodeURLComponent(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string decodeURLComponent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexDigit(static_cast<unsigned char>(text[i + 1]));
            const int lo = hexDigit(static_cast<unsigned char>(text[i + 2]));
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // A "%" that starts no escape stands for itself.
        out += text[i];
    }
    return out;
}

} // namespace rt
