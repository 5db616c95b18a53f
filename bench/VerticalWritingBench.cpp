// Benchmarks of the text view's vertical writing on large Japanese documents: switching a shown
// editor to vertical writing and back (each up to a painted, responsive window), shaping a whole
// document in the background, typing in either orientation, and the vertical PDF export of 10 MB
// with the longest stretch between two of its progress reports. Run by hand (bench/README.md).

#include "ShownTextArea.h"
#include "StyledJapaneseRtf.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/richtext/RtfReader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// About the given number of bytes of UTF-8 Japanese prose with a little Latin, in paragraphs.
QString japaneseText(int bytes) {
    const QString sentences[] = {
        QStringLiteral("吾輩は猫である。名前はまだ無い。"),
        QStringLiteral("どこで生れたかとんと見当がつかぬ。"),
        QStringLiteral("何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"),
        QStringLiteral("「縦書き」の版面では、句読点や括弧（かっこ）が縦の形をとる。"),
        QStringLiteral("Version 2.0 の ABC テストは 2026 年に行った。"),
    };
    QString text;
    int size = 0;
    unsigned state = 7;
    int inParagraph = 0;
    while (size < bytes) {
        state = state * 1103515245u + 12345u;
        const QString& s = sentences[(state >> 16) % 5];
        text += s;
        size += static_cast<int>(s.toUtf8().size());
        if (++inParagraph >= 3 + static_cast<int>((state >> 8) % 6)) {
            text += QLatin1Char('\n');
            inParagraph = 0;
        }
    }
    return text;
}

struct ShownEditor {
    std::unique_ptr<appkit::TextViewWidget> view = std::make_unique<appkit::TextViewWidget>();
    explicit ShownEditor(QTextDocument* document) {
        view->resize(900, 700);
        view->replaceDocument(document);
        view->show();
        // The horizontal layout done in steps is finished first, so that no step of it is timed.
        bench::finishLayout(view->document());
        QApplication::processEvents();
    }
    void paint() {
        view->viewport()->repaint();
        QApplication::processEvents();
    }
};

QTextDocument* plainDocument(int bytes) {
    auto* d = new QTextDocument;
    d->setPlainText(japaneseText(bytes));
    return d;
}

QTextDocument* styledDocument(int bytes) {
    auto* d = new QTextDocument;
    richtext::readRtf(
        bench::styledJapaneseRtf(static_cast<size_t>(bytes), bench::JapaneseEncoding::Unicode), d);
    return d;
}

QTextDocument* documentFor(const benchmark::State& state) {
    const int bytes = static_cast<int>(state.range(0));
    return state.range(1) ? styledDocument(bytes) : plainDocument(bytes);
}

void BM_SwitchToVertical(benchmark::State& state) {
    ShownEditor editor(documentFor(state));
    for (auto _ : state) {
        editor.view->setVertical(true);
        editor.paint();
        state.PauseTiming();
        editor.view->setVertical(false);
        editor.paint();
        state.ResumeTiming();
    }
    state.counters["characters"] = editor.view->document()->characterCount();
}

void BM_SwitchBackToHorizontal(benchmark::State& state) {
    ShownEditor editor(documentFor(state));
    for (auto _ : state) {
        state.PauseTiming();
        editor.view->setVertical(true);
        editor.paint();
        state.ResumeTiming();
        editor.view->setVertical(false);
        editor.paint();
    }
}

// The whole document shaped and broken into columns, as the background slices do it.
void BM_ShapeWholeDocument(benchmark::State& state) {
    ShownEditor editor(documentFor(state));
    for (auto _ : state) {
        appkit::VerticalLayout layout(editor.view->document());
        layout.setViewSize(900, 700);
        while (layout.shapeSome(1000)) {
        }
        benchmark::DoNotOptimize(layout.width());
    }
}

// One key press in the middle of the document and the painting it asks for.
void BM_TypeCharacter(benchmark::State& state) {
    ShownEditor editor(plainDocument(static_cast<int>(state.range(0))));
    const bool vertical = state.range(1) != 0;
    if (vertical) editor.view->setVertical(true);
    // The horizontal layout, kept up to date while vertical, finished too: its background
    // slices are not the key's cost.
    bench::finishLayout(editor.view->document());
    QTextCursor c(editor.view->document());
    c.setPosition(editor.view->document()->characterCount() / 2);
    editor.view->setTextCursor(c);
    editor.view->setFocus();
    editor.paint();
    // Nor are the vertical layout's: shaped to the end once the view has its size (the scroll
    // bars that the first paint brings change the length of the columns).
    if (vertical) {
        while (editor.view->verticalLayout()->shapeSome(1000)) {
        }
        editor.paint();
    }
    for (auto _ : state) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("あ"));
        QApplication::sendEvent(editor.view.get(), &down);
        // The event loop paints what the change asked to be painted, as on screen.
        QApplication::processEvents();
    }
}

// One repaint of the whole view without a change, where the typing below types: what painting
// alone costs.
void BM_PaintView(benchmark::State& state) {
    ShownEditor editor(plainDocument(static_cast<int>(state.range(0))));
    if (state.range(1)) {
        editor.view->setVertical(true);
        while (editor.view->verticalLayout()->shapeSome(1000)) {
        }
    }
    // The same place as the typing below.
    QTextCursor c(editor.view->document());
    c.setPosition(editor.view->document()->characterCount() / 2);
    editor.view->setTextCursor(c);
    editor.view->setFocus();
    editor.paint();
    for (auto _ : state)
        editor.paint();
}

// The resident memory of the process (VmRSS), or its peak so far (VmHWM), in MB.
double residentMegabytes(const char* field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Select all and bold (or its undo), in either orientation, on the styled document: the change
// and the painting it asks for, through the event loop. `resident_mb`: the process's memory once
// the document is open in the orientation (vertical: with every paragraph shaped).
void BM_BoldWholeDocument(benchmark::State& state) {
    ShownEditor editor(styledDocument(static_cast<int>(state.range(0))));
    const bool vertical = state.range(1) != 0;
    const bool undo = state.range(2) != 0;
    if (vertical) {
        editor.view->setVertical(true);
        while (editor.view->verticalLayout()->shapeSome(1000)) {
        }
    }
    bench::finishLayout(editor.view->document());
    editor.paint();
    state.counters["resident_mb"] = residentMegabytes();
    bool bold = true;
    for (auto _ : state) {
        if (undo) {
            state.PauseTiming();
        }
        // As the text view's bold does it: a large edit with the horizontal layout deferred.
        QTextDocument* document = editor.view->document();
        appkit::editDeferringLayout(editor.view.get(), 0, document->characterCount(), [&] {
            QTextCursor all(document);
            all.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            all.mergeCharFormat(format);
        });
        bold = !bold;
        if (undo) {
            QApplication::processEvents();
            state.ResumeTiming();
            appkit::undoDeferringLayout(editor.view.get());
        }
        QApplication::processEvents();
    }
}

// The vertical PDF export of the document with a progress function: the whole time and
// longest_step_ms, the longest stretch between two reports (the window repaints and Cancel is seen
// at each report), from the call to the first report and from the last one to the end included;
// longest_step_at is the share done told at the report that ended that stretch (after the end: 2).
void BM_ExportVerticalPdfLongestStep(benchmark::State& state) {
    ShownEditor editor(documentFor(state));
    editor.view->setVertical(true);
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0, longest = 0, first = -1;
        double longestAt = 0;
        int reports = 0;
        QByteArray pdf;
        const auto start = std::chrono::steady_clock::now();
        clock.start();
        pdf = appkit::verticalPdf(editor.view->document(), QPageSize(QPageSize::A4),
                                  QMarginsF(20, 20, 20, 20), [&](double done) {
                                      const qint64 now = clock.elapsed();
                                      if (first < 0) first = now;
                                      if (now - last > longest) {
                                          longest = now - last;
                                          longestAt = done;
                                      }
                                      last = now;
                                      ++reports;
                                      return true;
                                  });
        const qint64 tail = clock.elapsed() - last;
        if (tail > longest) {
            longest = tail;
            longestAt = 2;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["longest_step_ms"] = double(longest);
        state.counters["longest_step_at"] = longestAt;
        state.counters["before_first_ms"] = double(first);
        state.counters["after_last_ms"] = double(tail);
        state.counters["reports"] = reports;
        state.counters["pdf_bytes"] = double(pdf.size());
        state.counters["peak_mb"] = residentMegabytes("VmHWM:");
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "styled"});
    for (int styled : {0, 1})
        for (int bytes : {100000, 1000000})
            b->Args({bytes, styled});
    b->Unit(benchmark::kMillisecond);
}

void typing(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "vertical"});
    for (int64_t size : {1'000'000, 10'000'000})
        for (int vertical : {0, 1})
            b->Args({size, vertical});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_SwitchToVertical)->Apply(sizes);
BENCHMARK(BM_SwitchBackToHorizontal)->Apply(sizes);
BENCHMARK(BM_ShapeWholeDocument)->Apply(sizes)->Iterations(2);
BENCHMARK(BM_TypeCharacter)->Apply(typing);
BENCHMARK(BM_PaintView)->Apply(typing);
BENCHMARK(BM_BoldWholeDocument)
    ->ArgNames({"bytes", "vertical", "undo"})
    ->ArgsProduct({{10'000'000, 20'000'000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_ExportVerticalPdfLongestStep)
    ->ArgNames({"bytes", "styled"})
    ->Args({1000000, 1})
    ->Args({10000000, 0})
    ->Args({10000000, 1})
    ->Args({20000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
