// The editor on the real text view, offscreen: a typed key (repaint included) with the caret at the
// start, in the middle and at the end of documents of 1, 10 and 20 MB; select all + bold and its
// undo, and Qt's own share of them on the document alone; one tick of the window's count poll
// with and without a change since the last one; the PDF export of 1 MB. Each document is the
// generated styled Japanese RTF, read and fully laid out before anything is timed.
#include "PaintSeen.h"
#include "PeakMemory.h"
#include "ShownTextArea.h"
#include "StyledJapaneseRtf.h"

#include "platform/appkit/text/SteppedLayout.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfdPackage.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kSizes[] = {1'000'000, 10'000'000, 20'000'000};

// A shown window with one text area holding the generated document of a size.
struct Editor : bench::ShownTextArea {
    explicit Editor(int64_t size) {
        auto* doc = new QTextDocument;
        richtext::readRtf(bench::styledJapaneseRtf(size_t(size), bench::JapaneseEncoding::Unicode),
                          doc);
        view->replaceDocument(doc);
        view->document()->setUndoRedoEnabled(true);
        settle();
    }

    // The stepped layout run to its end, and everything the event loop has pending done.
    void settle() {
        bench::finishLayout(view->document());
        QElapsedTimer quiet;
        quiet.start();
        qreal height = -1;
        while (quiet.elapsed() < 200) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            const qreal now = view->document()->documentLayout()->documentSize().height();
            if (now != height) {
                height = now;
                quiet.restart();
            }
        }
    }

    void placeCaret(int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        view->setTextCursor(c);
        view->ensureCursorVisible();
        view->viewport()->repaint();
    }

    void key(const QString& text, int code = Qt::Key_A,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(view, &down);
        QKeyEvent up(QEvent::KeyRelease, code, modifiers, text);
        QApplication::sendEvent(view, &up);
        paintPending();
    }

    // The paints the editor asked for (the parts that changed), as the event loop does them
    // before it takes the next key.
    void paintPending() {
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    int length() const { return view->document()->characterCount() - 1; }
};

// One big document at a time, gone before the application object.
int64_t shown = -1;
std::unique_ptr<Editor> editor;

Editor& editorOf(int64_t size) {
    if (shown != size) {
        editor.reset();
        editor = std::make_unique<Editor>(size);
        shown = size;
    }
    return *editor;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum Where { Start = 0, Middle = 1, End = 2 };

void BM_TypeKey(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    const int where = int(state.range(1));
    const int position = where == Start ? 0 : where == Middle ? e.length() / 2 : e.length();
    e.placeCaret(position);
    for (auto _ : state)
        state.SetIterationTime(secondsOf([&] { e.key(QStringLiteral("あ")); }));
    for (int i = 0; i < int(state.iterations()); ++i)
        e.view->document()->undo();
    e.settle();
}

// An input method's commit of two characters, as a Japanese input method delivers a conversion.
void BM_CommitText(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    const int where = int(state.range(1));
    const int position = where == Start ? 0 : where == Middle ? e.length() / 2 : e.length();
    e.placeCaret(position);
    for (auto _ : state)
        state.SetIterationTime(secondsOf([&] {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("漢字"));
            QApplication::sendEvent(e.view, &commit);
            e.paintPending();
        }));
    for (int i = 0; i < int(state.iterations()); ++i)
        e.view->document()->undo();
    e.settle();
}

// Until the call returns and the window has painted once: the window answers input again then.
void BM_SelectAllBold(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    for (auto _ : state) {
        state.SetIterationTime(secondsOf([&] {
            e.area.selectAll();
            e.area.setSelBold(true);
            e.paintPending();
        }));
        state.PauseTiming();
        e.key(QString(), Qt::Key_Z, Qt::ControlModifier);
        e.settle();
        state.ResumeTiming();
    }
}

void BM_UndoSelectAllBold(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        e.area.selectAll();
        e.area.setSelBold(true);
        e.settle();
        state.ResumeTiming();
        state.SetIterationTime(
            secondsOf([&] { e.key(QString(), Qt::Key_Z, Qt::ControlModifier); }));
        state.PauseTiming();
        e.settle();
        state.ResumeTiming();
    }
}

// Qt's own share of select all + bold: the same document alone, with no view and its layout off,
// as the editor's deferred large edit leaves it. W = 0 the merge over the whole text (Qt's: per
// fragment a look-up, a merge and an undo record), 1 its undo, 2 the bold set run by run with each
// distinct format merged once (what a merge per distinct format would cost through the public
// cursor), 3 the merge with the undo history off (Qt's share of the merge that is not the undo
// record). Each step is undone (or redone) untimed.
enum class AloneWay { Merge = 0, Undo = 1, RunByRun = 2, NoUndoRecord = 3 };

void boldRunByRun(QTextDocument& doc, const QTextCharFormat& bold) {
    struct Run {
        int from, to, format;
    };
    std::vector<Run> runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            runs.push_back({f.position(), f.position() + f.length(), f.charFormatIndex()});
        }
    const QList<QTextFormat> formats = doc.allFormats();
    QHash<int, QTextCharFormat> merged;
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const Run& run : runs) {
        auto m = merged.find(run.format);
        if (m == merged.end()) {
            QTextCharFormat f = formats[run.format].toCharFormat();
            f.merge(bold);
            m = merged.insert(run.format, f);
        }
        c.setPosition(run.from);
        c.setPosition(run.to, QTextCursor::KeepAnchor);
        c.setCharFormat(*m);
    }
    c.endEditBlock();
}

void BM_DocumentAloneBold(benchmark::State& state) {
    QTextDocument doc;
    richtext::readRtf(
        bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode), &doc);
    const auto way = AloneWay(state.range(1));
    doc.setUndoRedoEnabled(way != AloneWay::NoUndoRecord);
    doc.setLayoutEnabled(false);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat normal;
    normal.setFontWeight(QFont::Normal);
    bool on = true;
    const auto mergeAll = [&] {
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        all.mergeCharFormat(on ? bold : normal);
    };
    for (auto _ : state) {
        switch (way) {
        case AloneWay::Merge:
            state.SetIterationTime(secondsOf(mergeAll));
            doc.undo();
            break;
        case AloneWay::Undo:
            mergeAll();
            state.SetIterationTime(secondsOf([&] { doc.undo(); }));
            break;
        case AloneWay::RunByRun:
            state.SetIterationTime(secondsOf([&] { boldRunByRun(doc, bold); }));
            doc.undo();
            break;
        case AloneWay::NoUndoRecord:
            // Nothing to undo: bold and normal by turns.
            state.SetIterationTime(secondsOf(mergeAll));
            on = !on;
            break;
        }
    }
    double fragments = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            ++fragments;
    state.counters["fragments"] = fragments;
}

// What one tick of the window's count poll asks of the text area.
void countTick(rt::TextArea& area) {
    const std::int64_t n = area.length();
    benchmark::DoNotOptimize(area.lineNumAtCharPos(n) + 1);
    benchmark::DoNotOptimize(area.length());
    benchmark::DoNotOptimize(area.length());
}

void BM_CountTick(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    const bool changed = state.range(1) != 0;
    e.placeCaret(e.length() / 2);
    countTick(e.area);
    for (auto _ : state) {
        if (changed) {
            QTextCursor c(e.view->document());
            c.setPosition(e.length() / 2);
            c.insertText(QStringLiteral("x"));
        }
        state.SetIterationTime(secondsOf([&] { countTick(e.area); }));
    }
}

void BM_ExportPdf(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    for (auto _ : state) {
        QByteArray pdf;
        state.SetIterationTime(
            secondsOf([&] { pdf = richtext::pdfFromDocument(e.view->document()); }));
        state.counters["pdf_bytes"] = benchmark::Counter(double(pdf.size()));
    }
}

// The export of a long document as the progress dialog sees it: the whole time and the longest
// stretch between two reports of progress (while the window cannot repaint or take Cancel).
void BM_ExportPdfLongestStep(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, first = -1;
        QByteArray pdf;
        state.SetIterationTime(secondsOf([&] {
            pdf = richtext::pdfFromDocument(e.view->document(), QPageSize(QPageSize::A4),
                                            QMarginsF(20, 20, 20, 20), [&](double) {
                                                const qint64 now = clock.elapsed();
                                                if (first < 0) first = now;
                                                longest = std::max(longest, now - last);
                                                last = now;
                                                return true;
                                            });
        }));
        const qint64 tail = clock.elapsed() - last;
        state.counters["longest_step_ms"] = benchmark::Counter(double(std::max(longest, tail)));
        state.counters["before_first_ms"] = benchmark::Counter(double(first));
        state.counters["after_last_ms"] = benchmark::Counter(double(tail));
        state.counters["pdf_bytes"] = benchmark::Counter(double(pdf.size()));
    }
}

// The same document turned into PDF by LibreOffice's headless export, in the same run, for
// comparison (skipped when soffice is not installed). Each run starts the office afresh.
void BM_ExportPdfLibreOffice(benchmark::State& state) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("document.rtf"));
    {
        QFile out(rtf);
        const QByteArray data =
            bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
            state.SkipWithError("cannot write the RTF");
            return;
        }
    }
    auto convert = [&] {
        QProcess process;
        const double seconds = secondsOf([&] {
            process.start(office,
                          {QStringLiteral("-env:UserInstallation=file://") +
                               dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), rtf});
            process.waitForFinished(600'000);
        });
        return QFile::exists(dir.filePath(QStringLiteral("document.pdf"))) ? seconds : -1.0;
    };
    // A first run makes the office's profile and is not counted.
    if (convert() < 0) {
        state.SkipWithError("the office wrote no PDF");
        return;
    }
    for (auto _ : state) {
        QFile::remove(dir.filePath(QStringLiteral("document.pdf")));
        const double seconds = convert();
        if (seconds < 0) {
            state.SkipWithError("the office wrote no PDF");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// Runs the event loop while the view's layout goes on, until it has reported nothing for 2 s (the
// layout reports its growing size as it goes; asking for the size would finish it), and answers
// the time from the start to its last report and the longest the event loop went without taking
// an event meanwhile. With a typist, a key (at the start of the text) is posted every 100 ms.
struct LayoutRun {
    qint64 lastReportMs = 0;
    qint64 longestGapMs = 0;
    int keys = 0;
};

LayoutRun watchLayout(appkit::TextViewWidget* view, const QElapsedTimer& total, bool typist) {
    LayoutRun run;
    qint64 last = total.elapsed(), nextKey = total.elapsed() + 100;
    QElapsedTimer quiet;
    quiet.start();
    const auto watch = QObject::connect(view->document()->documentLayout(),
                                        &QAbstractTextDocumentLayout::documentSizeChanged, [&] {
                                            quiet.restart();
                                            run.lastReportMs = total.elapsed();
                                        });
    // The loop waits for events as the application's own loop does (a tick wakes it to look at
    // the time); spinning without waiting would take the time of the slices' own timer.
    QTimer tick;
    tick.start(20);
    while (quiet.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const qint64 now = total.elapsed();
        run.longestGapMs = std::max(run.longestGapMs, now - last);
        last = now;
        if (typist && now >= nextKey && appkit::SteppedLayout::isLayingOut(view->document())) {
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                            Qt::NoModifier, QStringLiteral("x")));
            ++run.keys;
            nextKey = now + 100;
        }
    }
    QObject::disconnect(watch);
    return run;
}

// While a freshly opened document is laid out in slices: the longest the event loop went without
// taking an event (the time the window could not answer), and the time to the end of the layout;
// with typing:1 while keys are typed at the start of the text meanwhile.
void BM_OpenLayoutLongestGap(benchmark::State& state) {
    editor.reset();
    shown = -1;
    bench::ShownTextArea fresh;
    const bool typist = state.range(1) != 0;
    const QByteArray rtf =
        bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode);
    for (auto _ : state) {
        auto* doc = new QTextDocument;
        richtext::readRtf(rtf, doc);
        QElapsedTimer total;
        total.start();
        fresh.view->replaceDocument(doc);
        const LayoutRun run = watchLayout(fresh.view, total, typist);
        state.SetIterationTime(double(run.lastReportMs) / 1000);
        state.counters["longest_gap_ms"] = benchmark::Counter(double(run.longestGapMs));
        state.counters["keys"] = benchmark::Counter(double(run.keys));
    }
}

// Select all + bold on a document laid out to its end, as the window's command does it: the
// layout starts again in slices (the edit switches it off and on); the longest gap until it ends.
void BM_LargeEditLayoutLongestGap(benchmark::State& state) {
    Editor& e = editorOf(state.range(0));
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        e.area.selectAll();
        e.area.setSelBold(true);
        const LayoutRun run = watchLayout(e.view, total, false);
        state.SetIterationTime(double(run.lastReportMs) / 1000);
        state.counters["longest_gap_ms"] = benchmark::Counter(double(run.longestGapMs));
        state.PauseTiming();
        e.key(QString(), Qt::Key_Z, Qt::ControlModifier);
        e.settle();
        state.ResumeTiming();
    }
}

// From putting the document in (read before) to the end of the first paint of the text.
void BM_OpenToFirstPaint(benchmark::State& state) {
    editor.reset();
    shown = -1;
    bench::ShownTextArea fresh;
    const QByteArray rtf =
        bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode);
    bench::PaintSeen paints;
    fresh.view->viewport()->installEventFilter(&paints);
    for (auto _ : state) {
        auto* doc = new QTextDocument;
        richtext::readRtf(rtf, doc);
        QApplication::processEvents();
        paints.seen = false;
        QElapsedTimer clock;
        clock.start();
        fresh.view->replaceDocument(doc);
        const qint64 put = clock.nsecsElapsed();
        while (!paints.seen && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["replace_ms"] = benchmark::Counter(double(put) / 1e6);
        state.PauseTiming();
        while (appkit::SteppedLayout::isLayingOut(fresh.view->document()))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
    }
    fresh.view->viewport()->removeEventFilter(&paints);
}

// Opening as a double-click on a book's row does: the text view reads the RTFD package from the
// disk into a document of its own and puts it in, the window takes its character count; timed to
// the end of the first paint of the text. `read_ms` is the reading and putting in.
void BM_OpenPackageToFirstPaint(benchmark::State& state) {
    editor.reset();
    shown = -1;
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Document.rtfd"));
    {
        QTextDocument doc;
        richtext::readRtf(bench::styledJapaneseRtf(size_t(state.range(0)),
                                                   bench::JapaneseEncoding::Unicode),
                          &doc);
        if (!richtext::writeRtfdPackage(&doc, package)) {
            state.SkipWithError("the package could not be written");
            return;
        }
    }
    bench::ShownTextArea fresh;
    const objc::Id textView = objc::send(fresh.area.handle(), "documentView").asId();
    bench::PaintSeen paints;
    fresh.view->viewport()->installEventFilter(&paints);
    for (auto _ : state) {
        QApplication::processEvents();
        paints.seen = false;
        QElapsedTimer clock;
        clock.start();
        const bool read =
            objc::send(textView, "readRTFDFromFile:", package.toStdString()).asBool();
        benchmark::DoNotOptimize(fresh.area.length());
        const qint64 put = clock.nsecsElapsed();
        while (read && !paints.seen && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["read_ms"] = benchmark::Counter(double(put) / 1e6);
        if (!read) state.SkipWithError("the package could not be read");
        state.PauseTiming();
        // The next open starts from a window at rest, as the writer's next double-click does.
        bench::finishLayout(fresh.view->document());
        for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
    fresh.view->viewport()->removeEventFilter(&paints);
}

constexpr const char* kResidentFlag = "--velmarin-resident";

// The child's side of BM_ResidentAfterOpen: a shown text view, the RTF file read and put in, the
// layout run to its end; prints the resident set before, after the read and at the end, and the
// high-water mark.
int residentChild(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], kResidentFlag) != 0) return -1;
    bench::ShownTextArea fresh;
    QApplication::processEvents();
    const qint64 before = bench::statusBytes("VmRSS");
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    auto* doc = new QTextDocument;
    {
        const QByteArray rtf = file.readAll();
        if (!richtext::readRtf(rtf, doc).ok) return 2;
    }
    const qint64 read = bench::statusBytes("VmRSS");
    fresh.view->replaceDocument(doc);
    while (appkit::SteppedLayout::isLayingOut(fresh.view->document()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("resident %lld %lld %lld %lld\n", static_cast<long long>(before),
                static_cast<long long>(read),
                static_cast<long long>(bench::statusBytes("VmRSS")),
                static_cast<long long>(bench::statusBytes("VmHWM")));
    std::fflush(stdout);
    return 0;
}

// The resident memory of the whole editor process after a document of the size was opened and
// laid out (a fresh child process: a window with one text view, nothing else open).
void BM_ResidentAfterOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.rtf"));
    {
        QFile out(path);
        const QByteArray data =
            bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
            state.SkipWithError("cannot write the RTF");
            return;
        }
    }
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kResidentFlag), path});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() < 5 || words[0] != "resident") {
            state.SkipWithError("the measuring child answered nothing usable");
            return;
        }
        const double mb = 1024.0 * 1024.0;
        state.counters["before_mb"] = benchmark::Counter(words[1].toDouble() / mb);
        state.counters["after_read_mb"] = benchmark::Counter(words[2].toDouble() / mb);
        state.counters["resident_mb"] = benchmark::Counter(words[3].toDouble() / mb);
        state.counters["peak_mb"] = benchmark::Counter(words[4].toDouble() / mb);
    }
}

void typing(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "caret"});
    for (int64_t size : kSizes)
        for (int where : {Start, Middle, End})
            b->Args({size, where});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
}

void formatting(benchmark::internal::Benchmark* b) {
    for (int64_t size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

void ticks(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bytes", "changed"});
    for (int64_t size : kSizes)
        for (int changed : {0, 1})
            b->Args({size, changed});
    b->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);
}

// The benches below time themselves in milliseconds, once unless they say how often.
void timedByHand(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK(BM_TypeKey)->Apply(typing);
BENCHMARK(BM_CommitText)->Apply(typing);
BENCHMARK(BM_SelectAllBold)->Apply(formatting);
BENCHMARK(BM_UndoSelectAllBold)->Apply(formatting);
BENCHMARK(BM_DocumentAloneBold)
    ->ArgNames({"bytes", "way"})
    ->ArgsProduct({{1'000'000, 10'000'000, 20'000'000}, {0, 1, 2, 3}})
    ->Apply(timedByHand)
    ->Iterations(3);
BENCHMARK(BM_CountTick)->Apply(ticks);
BENCHMARK(BM_OpenLayoutLongestGap)
    ->ArgNames({"bytes", "typing"})
    ->Args({10'000'000, 0})
    ->Args({10'000'000, 1})
    ->Apply(timedByHand);
BENCHMARK(BM_LargeEditLayoutLongestGap)
    ->Arg(10'000'000)
    ->Apply(timedByHand);
BENCHMARK(BM_OpenToFirstPaint)
    ->Arg(10'000'000)
    ->Apply(timedByHand)
    ->Iterations(3);
BENCHMARK(BM_OpenPackageToFirstPaint)
    ->Arg(10'000'000)
    ->Apply(timedByHand)
    ->Iterations(5);
BENCHMARK(BM_ResidentAfterOpen)
    ->Arg(10'000'000)
    ->Apply(timedByHand);
BENCHMARK(BM_ExportPdfLongestStep)
    ->Arg(10'000'000)
    ->Apply(timedByHand);
BENCHMARK(BM_ExportPdf)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Apply(timedByHand);
BENCHMARK(BM_ExportPdfLibreOffice)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Apply(timedByHand);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int child = residentChild(argc, argv); child >= 0) return child;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    editor.reset();
    benchmark::Shutdown();
    return 0;
}
