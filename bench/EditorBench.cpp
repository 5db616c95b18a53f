// The editor on the real text view, offscreen: a typed key (repaint included) with the caret at the
// start, in the middle and at the end of documents of 1, 10 and 20 MB; select all + bold and its
// undo; one tick of the window's count poll with and without a change since the last one; the PDF
// export of 1 MB. Each document is the generated styled Japanese RTF, read and fully laid out
// before anything is timed.
#include "StyledJapaneseRtf.h"

#include "platform/appkit/NSTextView.h"
#include "platform/appkit/TextViewWidget.h"
#include "platform/appkit/text/FlowLayout.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int64_t kSizes[] = {1'000'000, 10'000'000, 20'000'000};

// A shown window with one text area holding the generated document of a size.
struct Editor {
    rt::Window window;
    rt::TextArea area;
    appkit::TextViewWidget* view = nullptr;

    explicit Editor(int64_t size) {
        window.setBounds(40, 40, 900, 700);
        area.setBounds(0, 0, 900, 700);
        area.embedIn(window);
        window.show();
        view = static_cast<appkit::NSTextView*>(objc::send(area.handle(), "documentView").asId())
                   ->widget();
        auto* doc = new QTextDocument;
        richtext::readRtf(bench::styledJapaneseRtf(size_t(size), bench::JapaneseEncoding::Unicode),
                          doc);
        view->replaceDocument(doc);
        view->document()->setUndoRedoEnabled(true);
        settle();
    }

    // The stepped layout run to its end, and everything the event loop has pending done.
    void settle() {
        // Qt's layout finishes on this question; the text view's own finishes when told so.
        view->document()->documentLayout()->documentSize();
        if (auto* flow = qobject_cast<appkit::FlowLayout*>(view->document()->documentLayout()))
            flow->finish();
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

// While a freshly opened document is laid out in steps: the longest the event loop went without
// taking an event (the time the window could not answer), and the time to the end of the layout.
void BM_OpenLayoutLongestGap(benchmark::State& state) {
    editor.reset();
    shown = -1;
    rt::Window window;
    window.setBounds(40, 40, 900, 700);
    rt::TextArea area;
    area.setBounds(0, 0, 900, 700);
    area.embedIn(window);
    window.show();
    auto* view = static_cast<appkit::NSTextView*>(objc::send(area.handle(), "documentView").asId())
                     ->widget();
    const QByteArray rtf =
        bench::styledJapaneseRtf(size_t(state.range(0)), bench::JapaneseEncoding::Unicode);
    for (auto _ : state) {
        auto* doc = new QTextDocument;
        richtext::readRtf(rtf, doc);
        QElapsedTimer total;
        total.start();
        view->replaceDocument(doc);
        qint64 longest = 0, last = total.elapsed();
        // The layout reports its growing size as it goes (asking for the size would finish it);
        // it is done once the reports stop.
        QElapsedTimer quiet;
        quiet.start();
        qint64 lastReport = 0;
        const auto watch = QObject::connect(view->document()->documentLayout(),
                                            &QAbstractTextDocumentLayout::documentSizeChanged, [&] {
                                                quiet.restart();
                                                lastReport = total.elapsed();
                                            });
        while (quiet.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::AllEvents);
            const qint64 now = total.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        }
        QObject::disconnect(watch);
        state.SetIterationTime(double(lastReport) / 1000);
        state.counters["longest_gap_ms"] = benchmark::Counter(double(longest));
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

BENCHMARK(BM_TypeKey)->Apply(typing);
BENCHMARK(BM_CommitText)->Apply(typing);
BENCHMARK(BM_SelectAllBold)->Apply(formatting);
BENCHMARK(BM_UndoSelectAllBold)->Apply(formatting);
BENCHMARK(BM_CountTick)->Apply(ticks);
BENCHMARK(BM_OpenLayoutLongestGap)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ExportPdfLongestStep)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ExportPdf)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_ExportPdfLibreOffice)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    editor.reset();
    benchmark::Shutdown();
    return 0;
}
