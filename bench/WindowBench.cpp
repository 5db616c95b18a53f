// The editor as the user has it: the program's document window (its list of books, icon bar,
// counts, the inspector bar and the ruler shown) holding the generated styled Japanese document of
// 10 or 20 MB, read and laid out before anything is timed. A key typed at the start, in the middle
// and at the end of the text, in horizontal and in vertical writing, with the paints it asks for;
// and what those paints covered, per key: the text's pixels and the pixels of the scroll bars,
// the ruler and the inspector bar. A format applied to the whole text, from 100 kB to 20 MB. And
// opening: a double-click on the document's row in the window's list, to the first paint of its
// text, and the process's resident set once it is open and laid out (in a fresh child process).
#include "PaintSeen.h"
#include "PeakMemory.h"
#include "StyledJapaneseRtf.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/panels/InspectorBar.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/panels/RulerView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/FlowLayout.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/windows/Dialogs.h"
#include "window/MainWindow.h"
#include "window/WindowText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// The folders the program keeps its settings, books and trash in, all in a temporary folder.
struct Folders {
    QTemporaryDir dir;
    Folders() {
        const std::string root = dir.path().toStdString();
        for (const char* sub : {"data", "app", "desktop", "trash", "documents", "tmp"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        rt::overrideSpecialFolder(rt::SpecialFolderKind::ApplicationData, root + "/data");
        rt::overrideSpecialFolder(rt::SpecialFolderKind::Desktop, root + "/desktop");
        rt::overrideSpecialFolder(rt::SpecialFolderKind::Trash, root + "/trash");
        rt::overrideSpecialFolder(rt::SpecialFolderKind::Documents, root + "/documents");
        rt::overrideSpecialFolder(rt::SpecialFolderKind::Temporary, root + "/tmp");
        rt::overrideApplicationFolder(root + "/app");
        const std::filesystem::path resources =
            std::filesystem::path(root) / "app" / "Velmarin" / "Resources";
        std::filesystem::create_directories(resources);
        for (const auto& entry :
             std::filesystem::directory_iterator(VELMARIN_SOURCE_DIR "/resources"))
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), resources / entry.path().filename());
        rt::DialogScript::enable(true);
        GlobalModule::ResetToFactoryDefaults();
        FileTypes1::_Initialize();
    }
    ~Folders() { rt::clearSpecialFolderOverrides(); }
};

// The pixels painted per widget while it stands.
class PaintCount : public QObject {
public:
    PaintCount() { QApplication::instance()->installEventFilter(this); }
    ~PaintCount() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            double area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += double(r.width()) * r.height();
            pixels_[static_cast<QWidget*>(watched)] += area;
        }
        return false;
    }
    // The pixels painted of the widget and the widgets inside it.
    double of(const QWidget* widget) const {
        double all = 0;
        for (const auto& [w, area] : pixels_)
            if (widget && (w == widget || widget->isAncestorOf(w))) all += area;
        return all;
    }

private:
    std::map<const QWidget*, double> pixels_;
};

struct Window {
    Folders folders;
    MainWindow window;
    appkit::TextViewWidget* view = nullptr;

    explicit Window(int64_t size) {
        window.show();
        view = static_cast<appkit::NSTextView*>(window.textView())->widget();
        auto* doc = new QTextDocument;
        richtext::readRtf(bench::styledJapaneseRtf(size_t(size), bench::JapaneseEncoding::Unicode),
                          doc);
        view->replaceDocument(doc);
        view->document()->setUndoRedoEnabled(true);
        view->setFocus();
        settle();
    }

    void settle() {
        if (auto* flow = qobject_cast<appkit::FlowLayout*>(view->document()->documentLayout()))
            flow->finish();
        if (appkit::VerticalLayout* v = view->verticalLayout())
            while (v->shapeSome(1000)) {
            }
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    void placeCaret(int position) {
        QTextCursor c(view->document());
        c.setPosition(position);
        view->setTextCursor(c);
        view->ensureCursorVisible();
        settle();
    }

    // A key as the window system delivers it to the focused editor, and the paints it asked for,
    // done as the event loop does them before it takes the next key.
    void key(const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    int length() const { return view->document()->characterCount() - 1; }
};

int64_t shownSize = -1;
bool shownVertical = false;
std::unique_ptr<Window> shown;

Window& windowOf(int64_t size, bool vertical) {
    if (shownSize != size) {
        shown.reset();
        shown = std::make_unique<Window>(size);
        shownSize = size;
        shownVertical = false;
    }
    if (shownVertical != vertical) {
        shown->view->setVertical(vertical);
        shownVertical = vertical;
        shown->settle();
    }
    return *shown;
}

enum Where { Start = 0, Middle = 1, End = 2 };

void BM_WindowTypeKey(benchmark::State& state) {
    Window& w = windowOf(state.range(2), state.range(1) != 0);
    const int where = int(state.range(0));
    w.placeCaret(where == Start ? 0 : where == Middle ? w.length() / 2 : w.length());
    PaintCount paints;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.key(QStringLiteral("あ"));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double keys = double(state.iterations());
    state.counters["text_px"] = paints.of(w.view->viewport()) / keys;
    state.counters["scroll_bars_px"] =
        (paints.of(w.view->verticalScrollBar()) + paints.of(w.view->horizontalScrollBar())) / keys;
    state.counters["ruler_px"] = paints.of(appkit::RulerView::find(w.view)) / keys;
    state.counters["inspector_px"] = paints.of(appkit::InspectorBar::find(w.view)) / keys;
    for (int i = 0; i < int(state.iterations()); ++i)
        w.view->document()->undo();
    w.settle();
}

// Select all and a format from the inspector bar, as the user applies it to the whole text, until
// the window has painted once and answers input again; undone untimed.
enum Format { Bold = 0, Italic = 1, Size = 2, Colour = 3 };

void BM_WindowFormatWholeText(benchmark::State& state) {
    Window& w = windowOf(state.range(1), false);
    appkit::InspectorBar* bar = appkit::InspectorBar::of(w.view);
    const auto format = Format(state.range(0));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.view->selectAll();
        switch (format) {
        case Bold: bar->applyBold(true); break;
        case Italic: bar->applyItalic(true); break;
        case Size: bar->applyFontSize(18); break;
        case Colour: bar->applyTextColor(QColor(0x20, 0x40, 0xA0)); break;
        }
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        appkit::undoDeferringLayout(w.view);
        w.placeCaret(0);
        state.ResumeTiming();
    }
}

// The package of the styled document of the size, written once per size into the folder.
QString packageOf(int64_t size, const QTemporaryDir& folder) {
    const QString package = folder.filePath(QStringLiteral("Document.rtfd"));
    QTextDocument doc;
    richtext::readRtf(bench::styledJapaneseRtf(size_t(size), bench::JapaneseEncoding::Unicode),
                      &doc);
    if (!richtext::writeRtfdPackage(&doc, package).ok) return {};
    return package;
}

// A fresh window whose first book holds the package as its one document, listed in its row 0.
struct WindowWithBook {
    Folders folders;
    std::unique_ptr<MainWindow> window;
    appkit::TextViewWidget* view = nullptr;

    explicit WindowWithBook(const QString& package) {
        const std::filesystem::path book = std::filesystem::path(folders.dir.path().toStdString()) /
                                           "app" / "DataBase" / windowtext::bookFolderName(0);
        std::filesystem::create_directories(book);
        std::filesystem::copy(package.toStdString(), book / "Document.rtfd",
                              std::filesystem::copy_options::recursive);
        window = std::make_unique<MainWindow>();
        window->show();
        window->LBList();
        view = static_cast<appkit::NSTextView*>(window->textView())->widget();
        QApplication::processEvents();
    }

    // The double-click on the document's row, as the list hands it to the window.
    void doubleClickRow() {
        rt::ListBox& list = *window->LB0();
        list.setListIndex(0);
        list.DoubleClick();
    }

    void settle() {
        if (auto* flow = qobject_cast<appkit::FlowLayout*>(view->document()->documentLayout()))
            flow->finish();
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// From the double-click on the document's row to the end of the first paint of its text; the
// window is at rest (the document before laid out) at each double-click. `read_ms`: until the
// double-click's handler returned (the package read and put in, the window's count taken).
void BM_WindowOpenFromRow(benchmark::State& state) {
    shown.reset();
    shownSize = -1;
    QTemporaryDir folder;
    const QString package = packageOf(state.range(0), folder);
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    WindowWithBook w(package);
    bench::PaintSeen paints;
    w.view->viewport()->installEventFilter(&paints);
    for (auto _ : state) {
        paints.seen = false;
        const auto start = std::chrono::steady_clock::now();
        w.doubleClickRow();
        const auto read = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds(10);
        while (!paints.seen && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["read_ms"] = std::chrono::duration<double, std::milli>(read - start).count();
        if (!paints.seen) state.SkipWithError("the text was never painted");
        state.PauseTiming();
        w.settle();
        state.ResumeTiming();
    }
    w.view->viewport()->removeEventFilter(&paints);
}

constexpr const char* kOpenResidentFlag = "--velmarin-open-resident";

// The child's side of BM_WindowResidentAfterOpen: the window, the package opened from its row and
// laid out to its end; prints the resident set before the double-click, after it, and the
// high-water mark.
int openResidentChild(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], kOpenResidentFlag) != 0) return -1;
    WindowWithBook w(QString::fromLocal8Bit(argv[2]));
    w.settle();
    const long long before = bench::statusBytes("VmRSS");
    w.doubleClickRow();
    w.settle();
    std::printf("resident %lld %lld %lld\n", before, static_cast<long long>(bench::statusBytes("VmRSS")),
                static_cast<long long>(bench::statusBytes("VmHWM")));
    std::fflush(stdout);
    return 0;
}

// The resident memory of the editor process with its window once the document was opened from
// its row and laid out: `resident_mb`, `before_mb` the window before the double-click, `peak_mb`.
void BM_WindowResidentAfterOpen(benchmark::State& state) {
    QTemporaryDir folder;
    const QString package = packageOf(state.range(0), folder);
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    for (auto _ : state) {
        QProcess child;
        const auto start = std::chrono::steady_clock::now();
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kOpenResidentFlag), package});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the measuring child failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() < 4 || words[0] != "resident") {
            state.SkipWithError("the measuring child answered nothing usable");
            return;
        }
        const double mb = 1024.0 * 1024.0;
        state.counters["before_mb"] = benchmark::Counter(words[1].toDouble() / mb);
        state.counters["resident_mb"] = benchmark::Counter(words[2].toDouble() / mb);
        state.counters["peak_mb"] = benchmark::Counter(words[3].toDouble() / mb);
    }
}

BENCHMARK(BM_WindowOpenFromRow)
    ->ArgName("bytes")
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK(BM_WindowResidentAfterOpen)
    ->ArgName("bytes")
    ->Arg(10'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK(BM_WindowFormatWholeText)
    ->ArgNames({"format", "bytes"})
    ->ArgsProduct({{Bold, Italic, Size, Colour}, {100'000, 300'000, 1'000'000, 10'000'000, 20'000'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK(BM_WindowTypeKey)
    ->ArgNames({"caret", "vertical", "bytes"})
    ->ArgsProduct({{Start, Middle, End}, {0, 1}, {10'000'000, 20'000'000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int child = openResidentChild(argc, argv); child >= 0) return child;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    shown.reset();
    benchmark::Shutdown();
    return 0;
}
