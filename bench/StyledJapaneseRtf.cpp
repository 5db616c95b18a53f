#include "StyledJapaneseRtf.h"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

namespace {

// Everyday Japanese prose: kanji, hiragana, katakana, full-width punctuation and some ASCII.
constexpr std::array<std::string_view, 32> kSentences = {
    "今日は朝から雨が降っていたので、駅まで歩くのをやめてバスに乗りました。",
    "新しいエディタでは、段落ごとに文字の大きさや色を自由に変えることができます。",
    "会議の資料は金曜日までに共有フォルダへ保存してください。",
    "この文書には、表やリスト、リンクなどさまざまな要素が含まれています。",
    "東京から大阪までは新幹線でおよそ二時間半かかります。",
    "ファイルを保存する前に、もう一度内容を確認しましょう。",
    "春になると、川沿いの桜並木を見に多くの人が訪れます。",
    "キーボードの操作に慣れると、作業の効率が大きく向上します。",
    "図書館で借りた本は、二週間以内に返却する必要があります。",
    "彼女は毎朝コーヒーを飲みながら新聞を読むのが習慣です。",
    "プログラムの不具合を見つけたら、すぐに報告書を作成してください。",
    "秋の夕暮れは短く、気がつくと空はすっかり暗くなっていました。",
    "このソフトウェアは縦書きと横書きの両方に対応しています。",
    "週末は家族と一緒に近くの公園でピクニックを楽しみました。",
    "日本語の文章では、句読点の位置によって読みやすさが変わります。",
    "来月の予定表を作ったので、都合の悪い日があれば教えてください。",
    "山の頂上から見た景色は、言葉では表せないほど美しかった。",
    "表計算のデータを貼り付けると、自動的に表の形に整えられます。",
    "料理の味を決めるのは、塩加減と火の通し方だと祖母は言います。",
    "長い文書を編集するときは、見出しを付けておくと便利です。",
    "電車が遅れているため、到着は十五分ほど遅くなりそうです。",
    "この章では、文字コードと改行の扱いについて詳しく説明します。",
    "窓の外では子どもたちが雪だるまを作って遊んでいます。",
    "印刷する前に、余白とページの向きを設定してください。",
    "音声で読み上げる機能を使えば、目を休めながら校正できます。",
    "ソースコードの表示には、等幅のフォントを選ぶと見やすくなります。",
    "夏休みの宿題は、計画を立てて少しずつ進めるのが一番です。",
    "メールの件名は、内容がひと目でわかるように短くまとめましょう。",
    "辞書を引くと、同じ漢字でも読み方がいくつもあることがわかります。",
    "展示会の入場券は、受付で名前を伝えると受け取れます。",
    "バージョン 6.0 では、検索と置換の速さが約 3 倍になりました。",
    "詳しくは「使い方ガイド」の第 2 章（設定と環境）をご覧ください。",
};

constexpr std::array<std::string_view, 8> kHeadings = {
    "はじめに",       "基本的な使い方", "書式の設定",   "表とリスト",
    "ファイルの保存", "印刷と書き出し", "よくある質問", "付録：ショートカット一覧",
};

constexpr std::array<std::string_view, 6> kCells = {
    "項目", "説明", "備考", "東京都", "１２，３４５円", "〇",
};

std::u32string codePointsOf(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string shiftJisOf(std::string_view utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "styledJapaneseRtf: no CP932 converter\n");
        std::abort();
    }
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
        std::fprintf(stderr, "styledJapaneseRtf: text not in CP932: %.*s\n",
                     static_cast<int>(utf8.size()), utf8.data());
        std::abort();
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// One piece of text in the three forms the documents use.
struct Phrase {
    std::string unicode; // \uc0\uN
    std::string hex;     // Shift-JIS as \'hh
    std::string raw;     // Shift-JIS bytes, RTF specials escaped
};

std::string escapedAscii(char c) {
    if (c == '\\' || c == '{' || c == '}') return std::string("\\") + c;
    return std::string(1, c);
}

Phrase phraseOf(std::string_view utf8) {
    Phrase p;
    bool inUnicode = false;
    for (char32_t cp : codePointsOf(utf8)) {
        if (cp < 0x80) {
            p.unicode += escapedAscii(static_cast<char>(cp));
            inUnicode = false;
        } else {
            if (!inUnicode) p.unicode += "\\uc0";
            p.unicode += "\\u" + std::to_string(cp) + ' ';
            inUnicode = true;
        }
    }
    static const char digits[] = "0123456789abcdef";
    const std::string sjis = shiftJisOf(utf8);
    for (size_t i = 0; i < sjis.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(sjis[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (b < 0x80) {
            p.hex += escapedAscii(static_cast<char>(b));
            p.raw += escapedAscii(static_cast<char>(b));
            continue;
        }
        p.hex += "\\'";
        p.hex += digits[b >> 4];
        p.hex += digits[b & 15];
        if (lead && i + 1 < sjis.size()) {
            // The trail byte rides with its lead byte, even a backslash or a brace.
            const unsigned char t = static_cast<unsigned char>(sjis[++i]);
            p.hex += "\\'";
            p.hex += digits[t >> 4];
            p.hex += digits[t & 15];
            p.raw += static_cast<char>(b);
            p.raw += static_cast<char>(t);
        } else {
            p.raw += static_cast<char>(b); // half-width katakana
        }
    }
    return p;
}

// Sentences cut at their commas, so that runs change style in mid-sentence.
std::vector<Phrase> phrasesOf(std::string_view sentence) {
    std::vector<Phrase> out;
    const std::string_view comma = "、";
    size_t start = 0;
    while (start < sentence.size()) {
        size_t end = sentence.find(comma, start);
        end = end == std::string_view::npos ? sentence.size() : end + comma.size();
        out.push_back(phraseOf(sentence.substr(start, end - start)));
        start = end;
    }
    return out;
}

class Generator {
public:
    Generator(JapaneseEncoding encoding, unsigned seed) : enc_(encoding), rng_(seed) {
        for (std::string_view s : kSentences)
            sentences_.push_back(phrasesOf(s));
        for (std::string_view h : kHeadings)
            headings_.push_back(phraseOf(h));
        for (std::string_view c : kCells)
            cells_.push_back(phraseOf(c));
    }

    QByteArray run(size_t target) {
        out_.reserve(target + 8192);
        header();
        int section = 0;
        while (out_.size() + 2 < target) {
            heading(section++);
            const int paragraphs = pick(3, 6);
            for (int i = 0; i < paragraphs && out_.size() + 2 < target; ++i) {
                paragraph();
                const int r = pick(0, 9);
                if (r == 0)
                    list(false);
                else if (r == 1)
                    list(true);
                else if (r == 2 && pick(0, 2) == 0)
                    table();
            }
        }
        out_ += "}";
        return QByteArray(out_.data(), static_cast<qsizetype>(out_.size()));
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    bool unicode() const { return enc_ == JapaneseEncoding::Unicode; }

    void text(const Phrase& p) {
        if (unicode())
            out_ += p.unicode;
        else
            out_ += rawRun_ ? p.raw : p.hex;
    }

    void header() {
        if (unicode()) {
            out_ += "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n"
                    "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl"
                    "\\f0\\fnil\\fcharset128 HiraginoSans-W3;"
                    "\\f1\\fnil\\fcharset128 HiraMinProN-W3;"
                    "\\f2\\fswiss\\fcharset0 Helvetica;}\n";
        } else {
            out_ += "{\\rtf1\\ansi\\ansicpg932\\uc1\\deff0\\deflang1033\\deflangfe1041{\\fonttbl"
                    "{\\f0\\fmodern\\fprq1\\fcharset128 ";
            out_ += phraseOf("ＭＳ ゴシック").hex;
            out_ += ";}{\\f1\\froman\\fprq1\\fcharset128 ";
            out_ += phraseOf("ＭＳ 明朝").hex;
            out_ += ";}{\\f2\\fswiss\\fprq2\\fcharset0 Arial;}}\n";
        }
        out_ +=
            "{\\colortbl;\\red0\\green0\\blue0;\\red204\\green0\\blue0;\\red0\\green102\\blue204;"
            "\\red0\\green128\\blue0;\\red255\\green242\\blue204;}\n";
        if (unicode())
            out_ += "{\\*\\expandedcolortbl;;\\csgenericrgb\\c0\\c0\\c0;"
                    "\\csgenericrgb\\c80000\\c0\\c0;\\csgenericrgb\\c0\\c40000\\c80000;"
                    "\\csgenericrgb\\c0\\c50196\\c0;\\csgenericrgb\\c100000\\c94902\\c80000;}\n";
        out_ += "{\\*\\listtable"
                "{\\list\\listtemplateid1\\listhybrid"
                "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0"
                "\\levelstartat1\\levelspace360\\levelindent0{\\*\\levelmarker \\{disc\\}}"
                "{\\leveltext\\leveltemplateid1\\'01\\uc0\\u8226 ;}{\\levelnumbers;}"
                "\\fi-360\\li720\\lin720 }"
                "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0"
                "\\levelstartat1\\levelspace360\\levelindent0{\\*\\levelmarker \\{circle\\}}"
                "{\\leveltext\\leveltemplateid2\\'01\\uc0\\u9702 ;}{\\levelnumbers;}"
                "\\fi-360\\li1440\\lin1440 }{\\listname ;}\\listid1}\n"
                "{\\list\\listtemplateid2\\listhybrid"
                "{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0"
                "\\levelstartat1\\levelspace360\\levelindent0{\\*\\levelmarker \\{decimal\\}.}"
                "{\\leveltext\\leveltemplateid3\\'02\\'00.;}{\\levelnumbers\\'01;}"
                "\\fi-360\\li720\\lin720 }{\\listname ;}\\listid2}}\n"
                "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
                "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400"
                "\\viewkind0\n";
        if (!unicode()) out_ += "\\uc1";
    }

    void heading(int n) {
        rawRun_ = false;
        out_ += "\\pard\\qc\\sb240\\sa120\\outlinelevel0\\pardirnatural\\partightenfactor0\n"
                "\\f0\\b\\fs36 \\cf3 ";
        text(headings_[n % headings_.size()]);
        out_ += "\\b0\\fs24 \\cf1 \\par\n";
    }

    // A run in one of the styles a real document mixes; the state is back to plain after it.
    void run(const Phrase& p) {
        switch (pick(0, 15)) {
        case 0:
            out_ += "\\b ";
            text(p);
            out_ += "\\b0 ";
            break;
        case 1:
            out_ += "\\i ";
            text(p);
            out_ += "\\i0 ";
            break;
        case 2:
            out_ += "\\ul ";
            text(p);
            out_ += "\\ulnone ";
            break;
        case 3:
            out_ += "\\cf2 ";
            text(p);
            out_ += "\\cf1 ";
            break;
        case 4:
            out_ += "\\fs32 ";
            text(p);
            out_ += "\\fs24 ";
            break;
        case 5:
            out_ += "{\\b\\cf4 ";
            text(p);
            out_ += "}";
            break;
        case 6:
            out_ += "\\f1 ";
            text(p);
            out_ += "\\f0 ";
            break;
        case 7:
            out_ += "\\cb5 ";
            text(p);
            out_ += "\\cb0 ";
            break;
        case 8:
            out_ += "{\\field{\\*\\fldinst{HYPERLINK \"https://www.example.jp/guide/";
            out_ += std::to_string(pick(1, 500));
            out_ += ".html\"}}{\\fldrslt \\cf3 \\ul ";
            text(p);
            out_ += "\\cf1 \\ulnone }}";
            break;
        case 9:
            out_ += "{\\fs20\\super ";
            text(p);
            out_ += "}";
            break;
        default:
            text(p);
            break;
        }
    }

    void sentence() {
        for (const Phrase& p : sentences_[pick(0, static_cast<int>(sentences_.size()) - 1)])
            run(p);
    }

    void paragraph() {
        // Half of the Shift-JIS paragraphs carry their text as raw double-byte runs.
        rawRun_ = !unicode() && pick(0, 1) == 0;
        static const char* const aligns[] = {"\\ql", "\\qj", "\\qj", "\\qc", "\\qr", "\\ql"};
        out_ += "\\pard\\tx720\\tx1440\\tx2160";
        out_ += aligns[pick(0, 5)];
        switch (pick(0, 3)) {
        case 0:
            out_ += "\\fi240";
            break;
        case 1:
            out_ += "\\li720\\ri360";
            break;
        default:
            break;
        }
        out_ += "\\sa120\\sl288\\slmult1\\pardirnatural\\partightenfactor0\n\\f0\\fs24 \\cf1 ";
        const int sentences = pick(2, 6);
        for (int i = 0; i < sentences; ++i)
            sentence();
        out_ += "\\par\n";
    }

    void list(bool numbered) {
        rawRun_ = false;
        const int items = pick(3, 6);
        int number = 0;
        for (int i = 0; i < items; ++i) {
            const bool nested = !numbered && i > 0 && pick(0, 2) == 0;
            out_ += nested ? "\\pard\\tx940\\tx1440\\li1440\\fi-1440"
                           : "\\pard\\tx220\\tx720\\li720\\fi-720";
            out_ += "\\pardirnatural\\partightenfactor0\n";
            out_ += numbered ? "\\ls2\\ilvl0" : nested ? "\\ls1\\ilvl1" : "\\ls1\\ilvl0";
            out_ += "\\cf1 {\\listtext\t";
            if (numbered)
                out_ += std::to_string(++number) + ".";
            else
                out_ += nested ? "\\uc0\\u9702 " : "\\uc0\\u8226 ";
            out_ += "\t}";
            for (const Phrase& p : sentences_[pick(0, static_cast<int>(sentences_.size()) - 1)])
                run(p);
            out_ += "\\par\n";
        }
    }

    void table() {
        rawRun_ = false;
        const int rows = pick(3, 6);
        const int columns = 3;
        for (int r = 0; r < rows; ++r) {
            out_ += "\\pard\\trowd\\taflags1\\trgaph108\\trleft0\n";
            for (int c = 0; c < columns; ++c) {
                out_ += "\\clvertalc";
                if (r == 0) out_ += "\\clcbpat5";
                out_ +=
                    "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20"
                    "\\clbrdrr\\brdrs\\brdrw20\\cellx";
                out_ += std::to_string(2880 * (c + 1));
                out_ += '\n';
            }
            for (int c = 0; c < columns; ++c) {
                out_ += "\\pard\\intbl\\itap1\\pardirnatural";
                out_ += c == 0 ? "\\ql" : "\\qc";
                out_ += "\\partightenfactor0\n";
                if (r == 0) out_ += "\\b ";
                text(cells_[r == 0 ? c : 3 + (r + c) % 3]);
                if (r == 0) out_ += "\\b0 ";
                out_ += "\\cell \n";
            }
            out_ += r + 1 == rows ? "\\lastrow\\row\n" : "\\row\n";
        }
    }

    JapaneseEncoding enc_;
    std::mt19937 rng_;
    std::vector<std::vector<Phrase>> sentences_;
    std::vector<Phrase> headings_, cells_;
    bool rawRun_ = false;
    std::string out_;
};

} // namespace

QByteArray styledJapaneseRtf(size_t targetBytes, JapaneseEncoding encoding, unsigned seed) {
    return Generator(encoding, seed).run(targetBytes);
}

} // namespace bench
