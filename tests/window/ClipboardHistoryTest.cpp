// The clipboard history: the poll of the clipboard timer records new clipboard texts, the rebuild
// trims the list and mirrors it in the menu "コピー履歴", and an entry inserts its whole text into
// the front document window.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "commands/ClipBordMenuItem.h"
#include "commands/ClipboardHistory.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Timer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

using Texts = std::vector<std::string>;

class ClipboardHistory : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (rt::Application::instance() == nullptr) _NewAppInstance();
        app_ = rt::Application::instance();
        ASSERT_NE(app_, nullptr);
        bar_ = std::make_unique<MainMenuBar>();
        app_->setMenuBar(bar_.get());
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        if (app_ != nullptr) app_->setMenuBar(&TheMainMenuBar());
        bar_.reset();
        WindowTest::TearDown();
    }

    rt::MenuItem& menu() { return *bar_->child("ClipbordMenu"); }
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < menu().count(); ++i)
            out.push_back(menu().child(i)->text());
        return out;
    }
    void tick(MainWindow& w) { w.ClipBordTimer_Action(*w.ClipBordTimer()); }
    void copyAndTick(MainWindow& w, const std::string& text) {
        rt::Clipboard::setText(text);
        tick(w);
    }

    rt::Application* app_ = nullptr;
    std::unique_ptr<MainMenuBar> bar_;
};

TEST_F(ClipboardHistory, NewTextsJoinTheHeadOnceLetterCaseIgnored) {
    auto w = makeWindow();
    tick(*w);
    EXPECT_TRUE(GlobalModule::ClipBordTexts.empty());
    EXPECT_EQ(menu().count(), 0u) << "an empty history leaves the menu empty";

    copyAndTick(*w, "alpha");
    copyAndTick(*w, "alpha");
    copyAndTick(*w, "ALPHA");
    EXPECT_EQ(GlobalModule::ClipBordTexts, Texts{"alpha"});
    copyAndTick(*w, "beta");
    copyAndTick(*w, "gamma");
    EXPECT_EQ(GlobalModule::ClipBordTexts, (Texts{"gamma", "beta", "alpha"}));
    EXPECT_EQ(captions(), (Texts{"gamma", "beta", "alpha"}));

    // A text already held comes to the head; the newest letter case is what remains.
    copyAndTick(*w, "Beta");
    EXPECT_EQ(GlobalModule::ClipBordTexts, (Texts{"Beta", "gamma", "alpha"}));

    // Two windows' timers record one clipboard text once.
    auto other = makeWindow();
    copyAndTick(*w, "delta");
    tick(*other);
    EXPECT_EQ(GlobalModule::ClipBordTexts.size(), 4u);
}

TEST_F(ClipboardHistory, TheFirstTickRecordsEvenTheNewestSavedEntryAndDropsItsCopies) {
    GlobalModule::ClipBordTexts = {"x", "Same", "same", "y", "SAME"};
    auto w = makeWindow();
    copyAndTick(*w, "same");
    EXPECT_EQ(GlobalModule::ClipBordTexts, (Texts{"same", "x", "y"}))
        << "side-by-side copies go too";
}

TEST_F(ClipboardHistory, TenEntriesWithShortcutsZeroToNineAndTheClipIcon) {
    auto w = makeWindow();
    for (int i = 0; i < 11; ++i)
        copyAndTick(*w, std::string("text ").append(std::to_string(i)));
    ASSERT_EQ(GlobalModule::ClipBordTexts.size(), 10u);
    EXPECT_EQ(GlobalModule::ClipBordTexts.front(), "text 10");
    EXPECT_EQ(GlobalModule::ClipBordTexts.back(), "text 1") << "the former tenth entry is gone";
    ASSERT_EQ(menu().count(), 10u);
    for (std::size_t j = 0; j < 10; ++j) {
        rt::MenuItem* item = menu().child(j);
        ASSERT_NE(dynamic_cast<ClipBordMenuItem*>(item), nullptr);
        EXPECT_EQ(item->shortcut(), std::string("Cmd-").append(std::to_string(j)));
        EXPECT_EQ(item->tag(), GlobalModule::ClipBordTexts[j]);
        EXPECT_EQ(item->icon(), Pictures::Clip());
        EXPECT_NE(item->icon(), nullptr);
    }
}

TEST_F(ClipboardHistory, AnOverLongSavedHistoryLosesItsEleventhEntryOncePerTick) {
    Texts saved;
    for (int i = 0; i < 13; ++i)
        saved.push_back(std::string("s").append(std::to_string(i)));
    GlobalModule::ClipBordTexts = saved;
    auto w = makeWindow();
    tick(*w);
    EXPECT_EQ(GlobalModule::ClipBordTexts.size(), 12u);
    EXPECT_EQ(menu().count(), 12u);
    EXPECT_EQ(menu().child(11)->shortcut(), "Cmd-11");
    EXPECT_EQ(GlobalModule::ClipBordTexts[10], "s11");
    tick(*w);
    tick(*w);
    tick(*w);
    EXPECT_EQ(GlobalModule::ClipBordTexts.size(), 10u);
    EXPECT_EQ(GlobalModule::ClipBordTexts.back(), "s9");
}

TEST_F(ClipboardHistory, CaptionsShowFifteenCharactersAndDotsPastThirteen) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"1234567890123", "1234567890123"},
        {"12345678901234", "12345678901234..."},
        {"123456789012345", "123456789012345..."},
        {"1234567890123456", "123456789012345..."},
        {"あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしすせそ..."},
        {"一二三四五六七八九十一二三", "一二三四五六七八九十一二三"},
        {"line\none\ttab more text", "line\none\ttab mo..."},
    };
    for (const auto& [entry, caption] : cases)
        EXPECT_EQ(GlobalModule::ClipBordCaption(entry), caption) << entry;
}

TEST_F(ClipboardHistory, APictureOnTheClipboardRecordsNothingAndTheMenuStillMirrorsTheList) {
    GlobalModule::ClipBordTexts = {"kept"};
    auto w = makeWindow();
    auto* data = new QMimeData;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    data->setImageData(image);
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_FALSE(rt::Clipboard::hasText());
    tick(*w);
    EXPECT_EQ(GlobalModule::ClipBordTexts, Texts{"kept"});
    ASSERT_EQ(menu().count(), 1u);
    menu().child(std::size_t{0})->setText("stale");
    tick(*w);
    ASSERT_EQ(menu().count(), 1u);
    EXPECT_EQ(menu().child(std::size_t{0})->text(), "kept") << "a menu that differs is made anew";
}

// The poll runs every second: an unchanged history keeps its items, a changed one is shown anew.
TEST_F(ClipboardHistory, TheMenuIsMadeAnewOnlyWhenTheHistoryChanged) {
    auto w = makeWindow();
    copyAndTick(*w, "one");
    copyAndTick(*w, "two");
    ASSERT_EQ(menu().count(), 2u);
    const rt::MenuItem* first = menu().child(std::size_t{0});
    for (int i = 0; i < 5; ++i) tick(*w);
    EXPECT_EQ(menu().child(std::size_t{0}), first) << "rebuilt although nothing changed";

    copyAndTick(*w, "three");
    EXPECT_EQ(captions(), (Texts{"three", "two", "one"}));
    GlobalModule::ClipBordTexts[1] = "changed";
    tick(*w);
    EXPECT_EQ(captions(), (Texts{"three", "changed", "one"}));
}

TEST_F(ClipboardHistory, AnEntryPutsItsWholeTextInPlaceOfTheSelection) {
    const std::string whole = "a long copied text that the caption shortens";
    GlobalModule::ClipBordTexts = {whole};
    auto w = makeWindow(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(rt::Window::frontWindow(), w.get());
    tick(*w);
    ASSERT_EQ(menu().count(), 1u);
    rt::MenuItem& entry = *menu().child(std::size_t{0});
    ASSERT_TRUE(entry.hasOwnAction());

    rt::TextArea& area = *w->MainTextArea();
    area.setText("one two three");
    area.setSelStart(4);
    area.setSelLength(3);
    EXPECT_TRUE(entry.Event_Action());
    EXPECT_EQ(area.text(), std::string("one ").append(whole).append(" three"));

    area.setText("ab");
    area.setSelStart(1);
    area.setSelLength(0);
    EXPECT_TRUE(entry.Event_Action());
    EXPECT_EQ(area.text(), std::string("a").append(whole).append("b"));
}

// Chosen as the user chooses it: the menu update enables the entries and the dispatch runs them.
TEST_F(ClipboardHistory, EntriesStandEnabledAndTheMenuDispatchInsertsTheirText) {
    GlobalModule::ClipBordTexts = {"second", "first"};
    auto w = makeWindow(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(rt::Window::frontWindow(), w.get());
    tick(*w);
    ASSERT_EQ(menu().count(), 2u);
    w->setMenuBar(bar_.get()); // the update walks the front window's bar
    app_->updateMenus();
    for (std::size_t j = 0; j < menu().count(); ++j)
        EXPECT_TRUE(menu().child(j)->enabled()) << "entry " << j << " shown greyed";

    rt::TextArea& area = *w->MainTextArea();
    area.setText("[]");
    area.setSelStart(1);
    area.setSelLength(0);
    EXPECT_TRUE(app_->dispatch(*menu().child(std::size_t{1})));
    EXPECT_EQ(area.text(), "[first]");
}

TEST_F(ClipboardHistory, AnEntryChangesNothingWithoutADocumentWindowInFront) {
    GlobalModule::ClipBordTexts = {"inserted"};
    auto w = makeWindow(true);
    tick(*w);
    rt::MenuItem& entry = *menu().child(std::size_t{0});
    w->MainTextArea()->setText("untouched");

    rt::Window other;
    other.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(rt::Window::frontWindow(), &other);
    EXPECT_TRUE(entry.Event_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "untouched");

    other.hide();
    w->hide();
    QCoreApplication::processEvents();
    ASSERT_EQ(rt::Window::frontWindow(), nullptr);
    EXPECT_TRUE(entry.Event_Action()) << "handled even with no window";
    EXPECT_EQ(w->MainTextArea()->text(), "untouched");
}

// A session that starts with an empty history: the first copy shows in the menu at once, its entry
// enabled when the menu opens.
TEST_F(ClipboardHistory, TheFirstCopyOfAnEmptyHistoryShowsInTheMenusAtOnce) {
    GlobalModule::ClipBordTexts.clear();
    GlobalModule::ClipBordText.clear();
    auto w = makeWindow(true);
    w->setMenuBar(bar_.get());
    auto* top = static_cast<QMainWindow*>(w->platformWidget());
    auto* nativeBar = qobject_cast<QMenuBar*>(top->menuWidget());
    ASSERT_NE(nativeBar, nullptr);
    auto historyAction = [&]() -> QAction* {
        for (QAction* title : nativeBar->actions())
            if (title->text() == QStringLiteral("コピー履歴")) return title;
        return nullptr;
    };
    ASSERT_NE(historyAction(), nullptr);

    copyAndTick(*w, "最初の写し");
    QAction* history = historyAction();
    ASSERT_NE(history, nullptr);
    ASSERT_NE(history->menu(), nullptr);
    ASSERT_EQ(history->menu()->actions().size(), 1);
    EXPECT_TRUE(history->menu()->actions()[0]->text().startsWith(QStringLiteral("最初の写し")));
    // Opening the menu brings the states up to date.
    emit history->menu()->aboutToShow();
    EXPECT_TRUE(history->isVisible());
    EXPECT_TRUE(history->isEnabled());
    EXPECT_TRUE(history->menu()->actions()[0]->isEnabled());
}
