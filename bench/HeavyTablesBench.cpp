// Documents heavy in tables (bench/HeavyTablesRtf.h): reading them, their layout in the shown
// text view with the longest the event loop went without taking an event, writing them back, and
// their PDF export with the longest stretch between two reports of progress.
#include "HeavyTablesRtf.h"
#include "ShownTextArea.h"

#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

enum Case { LongTable, NestedTables, DeepNesting, ManyCells, OneDeepTower };

// case, size -> the document's bytes, made once.
const QByteArray& rtfOf(int which, int size) {
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray& rtf = made[{which, size}];
    if (rtf.isEmpty()) {
        switch (which) {
        case LongTable: rtf = bench::longTableRtf(size); break;
        case NestedTables: rtf = bench::nestedTablesRtf(size, 2); break;
        case DeepNesting: rtf = bench::nestedTablesRtf(size / 15, 16); break;
        case ManyCells: rtf = bench::manyCellsRtf(size); break;
        default: rtf = bench::nestedTablesRtf(1, size + 1); break;
        }
    }
    return rtf;
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_ReadHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QTextDocument doc;
        QElapsedTimer t;
        t.start();
        richtext::readRtf(rtf, &doc);
        state.SetIterationTime(seconds(t));
    }
    state.counters["rtf_bytes"] = benchmark::Counter(double(rtf.size()));
}

void BM_WriteHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    QTextDocument doc;
    richtext::readRtf(rtf, &doc);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QByteArray out = richtext::writeRtf(&doc);
        state.SetIterationTime(seconds(t));
        benchmark::DoNotOptimize(out.size());
    }
}

// The document put into the view and laid out in steps on the event loop: the time to the end
// of the layout (its last report of its size or its last hold-up of the event loop),
// `replace_ms`, the time replaceDocument took, and `longest_gap_ms`, the longest a timer due
// every 5 ms waited beyond its time meanwhile (an event the window got then, a key press say,
// waited as long), replaceDocument included.
void BM_LayoutHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    bench::ShownTextArea shown;
    for (auto _ : state) {
        auto* doc = new QTextDocument;
        richtext::readRtf(rtf, doc);
        QElapsedTimer total;
        total.start();
        shown.view->replaceDocument(doc);
        const qint64 replaced = total.elapsed();
        // The layout is busy while it reports its size or holds the timer up.
        qint64 longest = replaced, last = replaced, busy = replaced;
        const auto watch = QObject::connect(shown.view->document()->documentLayout(),
                                            &QAbstractTextDocumentLayout::documentSizeChanged,
                                            [&] { busy = total.elapsed(); });
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = total.elapsed();
            longest = std::max(longest, now - last - 5);
            if (now - last > 50) busy = now;
            last = now;
        });
        tick.start();
        // Done once it kept quiet for three seconds (longer than any of its steps), or after
        // ten minutes; whatever is left then is laid out at once and timed as `rest_ms`.
        while (total.elapsed() < 600'000 && total.elapsed() - busy < 3000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        QElapsedTimer rest;
        rest.start();
        shown.view->document()->documentLayout()->documentSize();
        state.counters["rest_ms"] = benchmark::Counter(double(rest.elapsed()));
        const qint64 lastReport = busy;
        QObject::disconnect(watch);
        state.SetIterationTime(double(std::max(lastReport, replaced)) / 1000);
        state.counters["longest_gap_ms"] = benchmark::Counter(double(longest));
        state.counters["replace_ms"] = benchmark::Counter(double(replaced));
        shown.view->replaceDocument(new QTextDocument);
        QApplication::processEvents();
    }
}

// A key typed into the text of the cell in the middle of the document, once it is laid out to
// its end, with the paints it asked for done as the event loop does them; 20 keys. The table
// that holds the cell is laid out again (a part of a long table, with whatever it nests).
void BM_TypeKeyInHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    bench::ShownTextArea shown;
    auto* doc = new QTextDocument;
    richtext::readRtf(rtf, doc);
    shown.view->replaceDocument(doc);
    shown.view->document()->setUndoRedoEnabled(true);
    bench::finishLayout(shown.view->document());
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The middle of the text, moved on to the end of the text of the cell it falls in.
    QTextCursor caret(shown.view->document());
    caret.setPosition(shown.view->document()->characterCount() / 2);
    caret.movePosition(QTextCursor::EndOfBlock);
    shown.view->setTextCursor(caret);
    shown.view->ensureCursorVisible();
    shown.view->viewport()->repaint();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(shown.view, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(shown.view, &up);
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        state.SetIterationTime(seconds(t));
    }
    shown.view->replaceDocument(new QTextDocument);
    QApplication::processEvents();
}

// The layout driven the way a time-sliced driver can drive Qt's: the layout up to each paragraph
// in turn (QAbstractTextDocumentLayout::blockBoundingRect); Qt lays out at least 1,000
// characters or a whole table at each request. `longest_unit_ms` is the longest request: what
// the event loop has to wait for at least, however finely the layout is sliced.
void BM_LayoutUnitsHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QTextDocument doc;
        richtext::readRtf(rtf, &doc);
        doc.setTextWidth(860);
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        QElapsedTimer total;
        total.start();
        qint64 longest = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const qint64 before = total.nsecsElapsed();
            layout->blockBoundingRect(b);
            longest = std::max(longest, total.nsecsElapsed() - before);
        }
        layout->documentSize();
        state.SetIterationTime(seconds(total));
        state.counters["longest_unit_ms"] = benchmark::Counter(double(longest) / 1e6);
    }
}

void BM_ExportPdfHeavyTables(benchmark::State& state) {
    const QByteArray& rtf = rtfOf(int(state.range(0)), int(state.range(1)));
    QTextDocument doc;
    richtext::readRtf(rtf, &doc);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        const QByteArray pdf = richtext::pdfFromDocument(
            &doc, QPageSize(QPageSize::A4), QMarginsF(20, 20, 20, 20), [&](double) {
                const qint64 now = clock.elapsed();
                longest = std::max(longest, now - last);
                last = now;
                return true;
            });
        longest = std::max(longest, clock.elapsed() - last);
        state.SetIterationTime(seconds(clock));
        state.counters["longest_step_ms"] = benchmark::Counter(double(longest));
        state.counters["pdf_bytes"] = benchmark::Counter(double(pdf.size()));
    }
}

// Each case at a small size and at the size of the heavy files: one table of 10,000 and 100,000
// rows; as many rows each holding a nested table; towers 16 deep (a fifteenth as many rows);
// 20,000 and 200,000 cells; one tower 20 and 100,000 levels deep.
void cases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"case", "n"});
    for (int size : {10'000, 100'000}) {
        b->Args({LongTable, size});
        b->Args({NestedTables, size});
        b->Args({DeepNesting, size});
        b->Args({ManyCells, size * 2});
        b->Args({OneDeepTower, size == 10'000 ? 20 : size});
    }
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

// Typing: each case at the size of the heavy files, 20 keys.
void typingCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"case", "n"});
    b->Args({LongTable, 100'000});
    b->Args({NestedTables, 100'000});
    b->Args({DeepNesting, 10'000});
    b->Args({ManyCells, 200'000});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
}

BENCHMARK(BM_ReadHeavyTables)->Apply(cases);
BENCHMARK(BM_WriteHeavyTables)->Apply(cases);
BENCHMARK(BM_LayoutHeavyTables)->Apply(cases);
BENCHMARK(BM_LayoutUnitsHeavyTables)->Apply(cases);
BENCHMARK(BM_TypeKeyInHeavyTables)->Apply(typingCases);
BENCHMARK(BM_ExportPdfHeavyTables)->Apply(cases);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
