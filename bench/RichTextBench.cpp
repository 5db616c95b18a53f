// The RTF/RTFD codec on generated styled Japanese documents of 100 kB, 1 MB and 10 MB:
// reading (RTF bytes -> QTextDocument), writing (QTextDocument -> RTF bytes), RTFD packages
// written and read, and the peak memory of one read and one write in a child process; and a
// document that is one list of 20,000 items read and written; packages of 10,000 attachments;
// documents of thousands of distinct font names, and of 3,000,000 empty paragraphs.
#include "PeakMemory.h"
#include "StyledJapaneseRtf.h"

#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace {

using bench::JapaneseEncoding;

constexpr int64_t kSizes[] = {100'000, 1'000'000, 10'000'000};

const QByteArray& rtfOf(int64_t size, JapaneseEncoding encoding) {
    static std::map<std::pair<int64_t, JapaneseEncoding>, QByteArray> cache;
    QByteArray& data = cache[{size, encoding}];
    if (data.isEmpty()) data = bench::styledJapaneseRtf(static_cast<size_t>(size), encoding);
    return data;
}

// The document of a generated file, kept for the writing benchmarks.
const QTextDocument& documentOf(int64_t size) {
    static std::map<int64_t, std::unique_ptr<QTextDocument>> cache;
    auto& doc = cache[size];
    if (!doc) {
        doc = std::make_unique<QTextDocument>();
        richtext::readRtf(rtfOf(size, JapaneseEncoding::Unicode), doc.get());
    }
    return *doc;
}

// The same document with a picture every 100 kB or so, for RTFD packages.
const QTextDocument& documentWithPicturesOf(int64_t size) {
    static std::map<int64_t, std::unique_ptr<QTextDocument>> cache;
    auto& doc = cache[size];
    if (doc) return *doc;
    doc = std::make_unique<QTextDocument>();
    richtext::readRtf(rtfOf(size, JapaneseEncoding::Unicode), doc.get());
    const int pictures = std::max<int64_t>(1, size / 100'000);
    const int step = std::max(1, doc->blockCount() / (pictures + 1));
    for (int i = 0; i < pictures; ++i) {
        QImage image(160, 120, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 120, 230));
        painter.drawEllipse(20 + i % 40, 20, 80, 60);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QUrl url(QStringLiteral("bench-picture:%1").arg(i));
        doc->addResource(QTextDocument::ImageResource, url, png);
        QTextImageFormat f;
        f.setName(url.toString());
        f.setWidth(160);
        f.setHeight(120);
        QTextCursor cursor(doc->findBlockByNumber((i + 1) * step));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertImage(f);
    }
    return *doc;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

void setFileCounters(benchmark::State& state, int64_t fileBytes) {
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(fileBytes));
}

// Reads the bytes once an iteration; closing the document is not part of opening it.
void timeReads(benchmark::State& state, const QByteArray& data) {
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        if (!richtext::readRtf(data, doc.get()).ok) state.SkipWithError("the RTF was refused");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    setFileCounters(state, data.size());
}

void BM_ReadRtf(benchmark::State& state) {
    const auto encoding = static_cast<JapaneseEncoding>(state.range(1));
    const QByteArray& data = rtfOf(state.range(0), encoding);
    timeReads(state, data);
}

constexpr int kLongListItems = 20'000;

// One \ls list of kLongListItems short Japanese items, bulleted or numbered.
const QByteArray& longListRtf(bool numbered) {
    static QByteArray cache[2];
    QByteArray& rtf = cache[numbered];
    if (!rtf.isEmpty()) return rtf;
    rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl\\f0\\fnil\\fcharset128 "
          "HiraginoSans-W3;}\n{\\*\\listtable{\\list\\listtemplateid1\\listhybrid"
          "{\\listlevel\\levelnfc";
    rtf += numbered ? "0" : "23";
    rtf += "\\levelstartat1{\\*\\levelmarker ";
    rtf += numbered ? "\\{decimal\\}." : "\\{disc\\}";
    rtf += "}{\\leveltext ;}\\fi-360\\li720\\lin720 }\\listid1}}\n"
           "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
           "\\f0\\fs24\\uc0\n";
    for (int i = 1; i <= kLongListItems; ++i) {
        rtf += "\\pard\\li720\\fi-360\\ls1\\ilvl0 \\u38917 \\u30446 "; // 項目
        rtf += QByteArray::number(i);
        rtf += i == kLongListItems ? "\n}" : "\\par\n";
    }
    return rtf;
}

void BM_ReadLongList(benchmark::State& state) {
    const QByteArray& data = longListRtf(state.range(0) != 0);
    timeReads(state, data);
}

// A file whose font table names `fonts` families, each the font of one word of the text; the
// names carry `serial`, so that no run finds them known from the one before.
QByteArray manyFontsRtf(int fonts, int serial) {
    QByteArray table = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    QByteArray text;
    const QByteArray stem = "Family" + QByteArray::number(serial) + "x";
    for (int i = 0; i < fonts; ++i) {
        const QByteArray n = QByteArray::number(i);
        table += "{\\f" + n + "\\fnil " + stem + n + ";}";
        text += "\\f" + n + " w" + n + ' ';
    }
    return table + "}\n" + text + "\\par}";
}

void BM_ReadManyFontNames(benchmark::State& state) {
    static int serial = 0;
    const int fonts = static_cast<int>(state.range(0));
    qsizetype bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray data = manyFontsRtf(fonts, ++serial);
        bytes = data.size();
        auto doc = std::make_unique<QTextDocument>();
        state.ResumeTiming();
        if (!richtext::readRtf(data, doc.get()).ok) state.SkipWithError("the RTF was refused");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    setFileCounters(state, bytes);
    state.counters["fonts"] = benchmark::Counter(static_cast<double>(fonts));
}

// That file read, then its one paragraph laid out as on screen (pdf:0) or exported as PDF
// (pdf:1). The read is not timed.
void BM_LayOutManyFontNames(benchmark::State& state) {
    static int serial = 0;
    const int fonts = static_cast<int>(state.range(0));
    const bool pdf = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<QTextDocument>();
        if (!richtext::readRtf(manyFontsRtf(fonts, ++serial), doc.get()).ok)
            state.SkipWithError("the RTF was refused");
        state.ResumeTiming();
        if (pdf) {
            if (richtext::pdfFromDocument(doc.get()).isEmpty()) state.SkipWithError("no PDF");
        } else {
            doc->setTextWidth(600);
            benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["fonts"] = benchmark::Counter(static_cast<double>(fonts));
}

constexpr int kEmptyParagraphs = 3'000'000;

// kEmptyParagraphs paragraphs with nothing in them: 15 MB of "\par".
const QByteArray& emptyParagraphsRtf() {
    static QByteArray rtf;
    if (rtf.isEmpty()) rtf = "{\\rtf1\\ansi " + QByteArray("\\par\n").repeated(kEmptyParagraphs) + "}";
    return rtf;
}

void BM_ReadEmptyParagraphs(benchmark::State& state) {
    const QByteArray& data = emptyParagraphsRtf();
    timeReads(state, data);
}

void BM_WriteLongList(benchmark::State& state) {
    QTextDocument doc;
    richtext::readRtf(longListRtf(state.range(0) != 0), &doc);
    int64_t written = 0;
    for (auto _ : state) {
        const QByteArray rtf = richtext::writeRtf(&doc);
        written = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    setFileCounters(state, written);
}

void BM_WriteRtf(benchmark::State& state) {
    const QTextDocument& doc = documentOf(state.range(0));
    int64_t written = 0;
    for (auto _ : state) {
        const QByteArray rtf = richtext::writeRtf(&doc);
        written = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    setFileCounters(state, written);
}

QString packagePath(const char* what, int64_t size) {
    return scratch().filePath(QStringLiteral("%1-%2.rtfd").arg(QLatin1String(what)).arg(size));
}

qint64 packageBytes(const QString& path) {
    QFile text(path + QStringLiteral("/TXT.rtf"));
    return text.size();
}

void BM_WriteRtfdPackage(benchmark::State& state) {
    const QTextDocument& doc = documentWithPicturesOf(state.range(0));
    const QString path = packagePath("write", state.range(0));
    for (auto _ : state) {
        if (!richtext::writeRtfdPackage(&doc, path).ok) state.SkipWithError("the package failed");
    }
    setFileCounters(state, packageBytes(path));
}

void BM_ReadRtfdPackage(benchmark::State& state) {
    const QString path = packagePath("read", state.range(0));
    if (!QFile::exists(path) &&
        !richtext::writeRtfdPackage(&documentWithPicturesOf(state.range(0)), path).ok) {
        state.SkipWithError("cannot write the package to read");
        return;
    }
    for (auto _ : state) {
        auto doc = std::make_unique<QTextDocument>();
        if (!richtext::readRtfdPackage(path, doc.get()).ok) state.SkipWithError("unreadable");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    setFileCounters(state, packageBytes(path));
}

constexpr int kManyAttachments = 10'000;

// A tiny PNG of its own for each index: distinct pictures give distinct bytes.
QByteArray smallPng(int index) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(static_cast<QRgb>(0xFF000000u | static_cast<quint32>(index))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// kManyAttachments short paragraphs, each ending in a picture: all different pictures, or one
// picture referenced by every paragraph.
const QTextDocument& documentWithManyAttachments(bool onePicture) {
    static std::unique_ptr<QTextDocument> cache[2];
    auto& doc = cache[onePicture];
    if (doc) return *doc;
    doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    for (int i = 0; i < kManyAttachments; ++i) {
        const QUrl url(QStringLiteral("bench-attachment:%1").arg(onePicture ? 0 : i));
        if (i == 0 || !onePicture)
            doc->addResource(QTextDocument::ImageResource, url, smallPng(i));
        QTextImageFormat f;
        f.setName(url.toString());
        f.setWidth(4);
        f.setHeight(4);
        if (i > 0) cursor.insertBlock();
        cursor.insertText(QStringLiteral("図 %1 ").arg(i));
        cursor.insertImage(f);
    }
    return *doc;
}

void BM_WriteRtfdManyAttachments(benchmark::State& state) {
    const bool onePicture = state.range(0) != 0;
    const QTextDocument& doc = documentWithManyAttachments(onePicture);
    const QString path = scratch().filePath(QStringLiteral("many-%1.rtfd").arg(onePicture));
    for (auto _ : state) {
        if (!richtext::writeRtfdPackage(&doc, path).ok) state.SkipWithError("the package failed");
    }
    const QStringList files = QDir(path).entryList(QDir::Files);
    state.counters["files"] = benchmark::Counter(static_cast<double>(files.size()));
}

// One operation on the data, saved as the file, in a fresh child process; the time shown is the
// child's own.
void peakMemory(benchmark::State& state, bench::PeakOperation operation, const QString& file,
                const QByteArray& data) {
    if (!QFile::exists(file)) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
            state.SkipWithError("cannot write the file to measure");
            return;
        }
    }
    const double fileBytes = static_cast<double>(QFile(file).size());
    bench::PeakMemory peak;
    for (auto _ : state) {
        peak = bench::measurePeakMemory(operation, file);
        if (!peak.ok) {
            state.SkipWithError(peak.error.toUtf8().constData());
            return;
        }
        state.SetIterationTime(peak.seconds);
    }
    state.counters["file_bytes"] = benchmark::Counter(fileBytes);
    state.counters["peak_bytes"] = benchmark::Counter(static_cast<double>(peak.bytes));
    state.counters["peak_ratio"] = benchmark::Counter(static_cast<double>(peak.bytes) / fileBytes);
    state.SetLabel(peak.method.toStdString());
}

void peakMemory(benchmark::State& state, bench::PeakOperation operation) {
    const int64_t size = state.range(0);
    peakMemory(state, operation, scratch().filePath(QStringLiteral("peak-%1.rtf").arg(size)),
               rtfOf(size, JapaneseEncoding::Unicode));
}

void BM_PeakMemoryReadRtf(benchmark::State& state) {
    peakMemory(state, bench::PeakOperation::ReadRtf);
}

void BM_PeakMemoryReadEmptyParagraphs(benchmark::State& state) {
    peakMemory(state, bench::PeakOperation::ReadRtf, scratch().filePath(QStringLiteral("peak-empty.rtf")),
               emptyParagraphsRtf());
}

void BM_PeakMemoryWriteRtf(benchmark::State& state) {
    peakMemory(state, bench::PeakOperation::WriteRtf);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0); // a few runs of the 10 MB too
}

void sizesAndEncodings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "shift_jis"});
    for (int encoding : {0, 1})
        for (int64_t size : kSizes)
            b->Args({size, encoding});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0); // a few runs of the 10 MB too
}

void once(benchmark::internal::Benchmark* b) {
    for (int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

void distinctAndOnePicture(benchmark::internal::Benchmark* b) {
    b->ArgName("one_picture")->Arg(0)->Arg(1);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void bulletsAndNumbers(benchmark::internal::Benchmark* b) {
    b->ArgName("numbered")->Arg(0)->Arg(1);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

BENCHMARK(BM_ReadRtf)->Apply(sizesAndEncodings);
BENCHMARK(BM_ReadLongList)->Apply(bulletsAndNumbers);
BENCHMARK(BM_WriteLongList)->Apply(bulletsAndNumbers);
BENCHMARK(BM_ReadManyFontNames)
    ->ArgName("fonts")
    ->Arg(1'000)
    ->Arg(3'000)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(60'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_LayOutManyFontNames)
    ->ArgNames({"fonts", "pdf"})
    ->ArgsProduct({{1'000, 3'000, 10'000, 30'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ReadEmptyParagraphs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PeakMemoryReadEmptyParagraphs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_WriteRtf)->Apply(sizes);
BENCHMARK(BM_WriteRtfdPackage)->Apply(sizes);
BENCHMARK(BM_ReadRtfdPackage)->Apply(sizes);
BENCHMARK(BM_WriteRtfdManyAttachments)->Apply(distinctAndOnePicture);
BENCHMARK(BM_PeakMemoryReadRtf)->Apply(once);
BENCHMARK(BM_PeakMemoryWriteRtf)->Apply(once);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const int child = bench::runPeakMemoryChild(argc, argv); child >= 0) return child;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
