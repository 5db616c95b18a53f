// The look-up commands: the address each builds, where the word comes from, the sheet's width
// and button, closing, and pages served by a local web server.

#include "WindowTestSupport.h"
#include "support/EventLoop.h"

#include "commands/LookUpServices.h"
#include "commands/TranslateWindow.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/HTMLViewer.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/windows/Dialogs.h"
#include "support/LocalWebServer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using LookUpServices::Service;

namespace {

// No server listens here: https services fail at once and show the engine's error page.
constexpr const char* kRefusing = "127.0.0.1:1";
constexpr const char* kNoText = "%E3%83%86%E3%82%AD%E3%82%B9%E3%83%88%E3%81%8C%E3%81%82%E3%82%8A"
                               "%E3%81%BE%E3%81%9B%E3%82%93";

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    return runEventLoopUntil(done, ms);
}

} // namespace

class LookUps : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!rt::HTMLViewer::engineAvailable())
            GTEST_SKIP() << "the web engine cannot start here: " << rt::HTMLViewer::engineProblem();
        ASSERT_FALSE(server.host().empty()) << "the local web server could not listen";
        for (int i = 0; i < LookUpServices::kServiceCount; ++i)
            LookUpServices::SetHost(Service(i), kRefusing);
        LookUpServices::SetHost(Service::Proverbs, server.host());
        LookUpServices::SetHost(Service::WordDictionary, server.host());
        rt::Clipboard::setText("");
        window = makeWindow(true);
        window->setWidth(1000);
    }
    void TearDown() override {
        if (TranslateWindow* sheet = TranslateWindow::existing()) {
            sheet->TranslateViwe()->DocumentComplete = nullptr;
            if (sheet->visible()) sheet->ClosePB()->push();
        }
        window.reset();
        LookUpServices::ResetHosts();
        WindowTest::TearDown();
    }

    static TranslateWindow& sheet() { return TranslateWindow::instance(); }

    struct Seen {
        bool shown = false;
        std::string url;
        double width = 0, height = 0;
    };

    // Runs the command; while its sheet is shown, notes what it shows, runs the step and then
    // closes the sheet with its button (unless the step did).
    Seen whileShown(const std::function<bool()>& command,
                    const std::function<void(TranslateWindow&)>& step = {}) {
        Seen seen;
        QTimer timer; // goes with this call, so a command that shows nothing leaves nothing behind
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TranslateWindow* s = TranslateWindow::existing();
            if (!s) return;
            seen.shown = s->visible();
            seen.url = s->TranslateViwe()->url();
            seen.width = s->width();
            seen.height = s->height();
            if (step) step(*s);
            if (s->visible()) s->ClosePB()->push();
        });
        timer.start(0);
        EXPECT_TRUE(command());
        return seen;
    }

    void select(const std::string& text) {
        window->MainTextArea()->setText(text);
        window->MainTextArea()->selectAll();
    }

    LocalWebServer server;
    std::unique_ptr<MainWindow> window;
};

// First in the file: the sheet is made once per process.
TEST_F(LookUps, MadeOnFirstUseTheSheetOpensOnTheTranslatorsStartPage) {
    if (TranslateWindow::existing()) GTEST_SKIP() << "an earlier test of this process made the sheet";
    TranslateWindow& s = TranslateWindow::instance();
    EXPECT_EQ(s.TranslateViwe()->url(), std::string("https://") + kRefusing);
    EXPECT_FALSE(s.visible());
    EXPECT_EQ(s.width(), 800);
    EXPECT_EQ(s.height(), 500);
    EXPECT_EQ(s.ClosePB()->left(), 676);
    EXPECT_EQ(s.ClosePB()->top(), 472);
    EXPECT_EQ(s.TranslateViwe()->width(), 800);
    EXPECT_EQ(s.TranslateViwe()->height(), 470);
}

TEST_F(LookUps, EveryCommandBuildsItsAddressFromTheSelectedWord) {
    select("a b\nc&d#e%f日本");
    const std::string word = "a%20b%0Ac%26d%23e%25f%E6%97%A5%E6%9C%AC";
    const std::string https = std::string("https://") + kRefusing, http = "http://" + server.host();
    MainWindow& w = *window;
    const struct Case {
        const char* name;
        std::function<bool()> command;
        std::string address;
    } cases[] = {
        {"EJTranslate", [&] { return w._EJTranslate_Action(0); },
         https + "/ja/translator#en/ja/" + word},
        {"JEDictionary", [&] { return w._JEDictionary_Action(1); }, https + "/content/" + word},
        {"EJDictionary", [&] { return w._EJDictionary_Action(2); }, https + "/content/" + word},
        {"EEDictionary", [&] { return w._EEDictionary_Action(3); },
         https + "/jp/dictionary/" + word},
        {"JJDictionary", [&] { return w._JJDictionary_Action(4); }, https + "/gs/?q=" + word},
        {"KJDictionary", [&] { return w._KJDictionary_Action(5); }, https + "/dict/" + word},
        {"DJDictionary", [&] { return w._DJDictionary_Action(6); }, https + "/content/" + word},
        {"MJDictionary", [&] { return w._MJDictionary_Action(7); }, https + "/dict/" + word},
        {"WJDictionary", [&] { return w._WJDictionary_Action(8); }, https + "/wiki/" + word},
        {"KKDictionary", [&] { return w._KKDictionary_Action(9); },
         http + "/search.cgi?charset=utf8&q=" + word + "&s=%E6%A4%9C%E7%B4%A2"},
        {"MMDictionary", [&] { return w._MMDictionary_Action(10); },
         http + "/word?p=" + word + "&d=0"},
        {"MacDictionary", [&] { return w._MacDictionary_Action(); },
         http + "/word?p=" + word + "&d=0"},
        {"proverbDictionary", [&] { return w._proverbDictionary_Action(); },
         https + "/?hl=ja&sl=en&tl=ja&text=" + word + "&op=translate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = whileShown(c.command);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.url, c.address);
        EXPECT_EQ(seen.width, 950) << "the window's width minus 50, set before the load";
        EXPECT_EQ(seen.height, 500);
        EXPECT_FALSE(sheet().visible());
    }
}

TEST_F(LookUps, TheWordComesFromTheSelectionElseTheClipboardElseAFixedText) {
    const std::string http = "http://" + server.host(), https = std::string("https://") + kRefusing;
    const struct Case {
        const char* selection;
        const char* clipboard;
        bool proverb; // the translator command, which reads the selection only
        std::string address;
    } cases[] = {
        {"selected", "clipped", false, http + "/word?p=selected&d=0"},
        {"", "apple", false, http + "/word?p=apple&d=0"},
        {"", "", false, http + "/word?p=" + kNoText + "&d=0"},
        {" padded \n", "", false, http + "/word?p=%20padded%20%0A&d=0"},
        {"", "apple", true, https + "/?hl=ja"},
        {"日本", "apple", true, https + "/?hl=ja&sl=en&tl=ja&text=%E6%97%A5%E6%9C%AC&op=translate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " / " + c.clipboard);
        select(c.selection);
        if (!*c.selection) window->MainTextArea()->setText("text that is not selected");
        rt::Clipboard::setText(c.clipboard);
        const Seen seen = whileShown([&] {
            return c.proverb ? window->_proverbDictionary_Action() : window->_MMDictionary_Action(10);
        });
        EXPECT_EQ(seen.url, c.address);
    }
}

TEST_F(LookUps, ASelectionTooLongToSendIsLookedUpByItsFirstPartAndTheUserIsTold) {
    std::string kanji, sent;
    for (int i = 0; i < 250000; ++i)
        kanji += "漢";
    for (std::size_t i = 0; i < LookUpServices::kWordCharacterLimit; ++i)
        sent += "%E6%BC%A2";
    const std::string http = "http://" + server.host();
    const struct Case {
        const char* what;
        std::string selection, address;
        bool told;
    } cases[] = {
        {"250,000 kanji", kanji, http + "/word?p=" + sent + "&d=0", true},
        {"a word", "漢", http + "/word?p=%E6%BC%A2&d=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        select(c.selection);
        const Seen seen = whileShown([&] { return window->_MMDictionary_Action(10); });
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.url, c.address);
        const auto& shown = rt::DialogScript::shown();
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(shown[0].message, "調べる語が長すぎるため、最初の1000文字だけを調べます。");
        }
    }
}

TEST_F(LookUps, TheSheetFollowsTheWindowsWidthAndKeepsItsButtonAtTheCorner) {
    const struct Case {
        double windowWidth;
        bool translateOnly; // Google翻訳 sets no width
        double sheetWidth;
    } cases[] = {{1000, false, 950}, {700, false, 650}, {1200, true, 650}, {1200, false, 1150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        window->setWidth(c.windowWidth);
        const Seen seen = whileShown(
            [&] {
                return c.translateOnly ? window->_GoogleTranslate_Action()
                                       : window->_WJDictionary_Action(8);
            },
            [&](TranslateWindow& s) {
                QCoreApplication::processEvents();
                EXPECT_EQ(s.ClosePB()->left(), c.sheetWidth - 44 - 80);
                EXPECT_EQ(s.ClosePB()->top(), 472);
                EXPECT_EQ(s.TranslateViwe()->width(), c.sheetWidth);
                EXPECT_EQ(s.TranslateViwe()->height(), 470);
            });
        EXPECT_EQ(seen.width, c.sheetWidth);
        EXPECT_EQ(seen.height, 500);
    }
    EXPECT_EQ(sheet().title(), "翻訳");
    EXPECT_EQ(sheet().ClosePB()->caption(), " 閉じる");
    EXPECT_TRUE(sheet().ClosePB()->isDefault());
    EXPECT_FALSE(sheet().resizable());
    EXPECT_FALSE(sheet().hasCloseBox());
}

TEST_F(LookUps, OnlyTheCloseButtonDismissesTheSheet) {
    bool stayed = false;
    whileShown([&] { return window->_MMDictionary_Action(10); },
               [&](TranslateWindow& s) {
                   auto* widget = static_cast<QWidget*>(s.platformWidget());
                   QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                   QCoreApplication::sendEvent(widget, &escape);
                   QCoreApplication::processEvents();
                   stayed = s.visible();
               });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sheet().TranslateViwe()->url(), "about:blank") << "the button empties the page";
    // Google翻訳 then shows the translator's start page, not the emptied one.
    EXPECT_EQ(whileShown([&] { return window->_GoogleTranslate_Action(); }).url,
              std::string("https://") + kRefusing);
}

TEST_F(LookUps, AfterClosingTheNextLookUpShowsOnlyItsOwnPage) {
    server.setPage("/word", "<html><body><p>served word page</p></body></html>");
    std::vector<std::string> completed;
    select("first");
    whileShown([&] { return window->_MMDictionary_Action(10); },
               [&](TranslateWindow& s) {
                   s.TranslateViwe()->DocumentComplete = [&](const std::string& url, bool) {
                       completed.push_back(url);
                   };
                   EXPECT_TRUE(waitFor([&] {
                       return !completed.empty() &&
                              completed.back() == server.url("/word?p=first&d=0");
                   })) << "the first page was not loaded";
               });
    completed.clear();
    select("second");
    whileShown([&] { return window->_MMDictionary_Action(10); },
               [&](TranslateWindow& s) {
                   EXPECT_TRUE(waitFor([&] {
                       return !completed.empty() && !s.TranslateViwe()->isLoading();
                   }));
               });
    ASSERT_FALSE(completed.empty());
    for (const std::string& url : completed)
        EXPECT_TRUE(url == server.url("/word?p=second&d=0") || url == "about:blank") << url;
    EXPECT_FALSE(server.requests().isEmpty());
}

TEST_F(LookUps, AServedPageLoadsAndTheEditMenuCopiesItsText) {
    server.setPage("/word", "<html><body><p>辞書の本文 apple</p></body></html>");
    select("apple");
    std::string copied;
    whileShown([&] { return window->_MacDictionary_Action(); },
               [&](TranslateWindow& s) {
                   bool ok = false, done = false;
                   s.TranslateViwe()->DocumentComplete = [&](const std::string& url, bool fine) {
                       if (url != server.url("/word?p=apple&d=0")) return;
                       ok = fine;
                       done = true;
                   };
                   ASSERT_TRUE(waitFor([&] { return done; })) << "the page did not load";
                   EXPECT_TRUE(ok);
                   s.TranslateViwe()->setFocus();
                   QCoreApplication::processEvents();
                   ASSERT_TRUE(s.TranslateViwe()->hasFocus());
                   // The page answers the commands in its own time: sent before it is ready
                   // for them (just after it has replaced the page before), they select and
                   // copy nothing, and the user chooses them again.
                   waitFor([&] {
                       for (const char* name : {"EditSelectAll", "EditCopy"}) {
                           rt::MenuItem* item = TheMainMenuBar().find(name);
                           EXPECT_NE(item, nullptr) << name;
                           if (!item || !s.menuHandlers().invoke(*item)) {
                               ADD_FAILURE() << name << " was not handled by the sheet";
                               return true;
                           }
                       }
                       runEventLoop(100);
                       copied = rt::Clipboard::text();
                       return copied.find("辞書の本文") != std::string::npos;
                   });
               });
    EXPECT_EQ(copied, "辞書の本文 apple");
    EXPECT_EQ(server.requests().value(0).toStdString(), "/word?p=apple&d=0");
}

TEST_F(LookUps, WithoutAServerThePageFailsAndTheSheetStillCloses) {
    bool done = false, ok = true;
    whileShown([&] { return window->_EJTranslate_Action(0); },
               [&](TranslateWindow& s) {
                   s.TranslateViwe()->DocumentComplete = [&](const std::string& url, bool fine) {
                       if (url.rfind("https://", 0) != 0 || url.find("/ja/translator") == std::string::npos)
                           return;
                       ok = fine;
                       done = true;
                   };
                   EXPECT_TRUE(waitFor([&] { return done; }));
               });
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok) << "the engine shows its own error page";
    EXPECT_FALSE(sheet().visible());
}

TEST_F(LookUps, ALookUpFromAnotherWindowMovesTheShownSheetThere) {
    auto other = makeWindow(true);
    other->setWidth(700);
    select("first");
    Seen fromOther;
    const Seen fromFirst = whileShown([&] { return window->_MMDictionary_Action(10); },
                                      [&](TranslateWindow&) {
                                          other->MainTextArea()->setText("second");
                                          other->MainTextArea()->selectAll();
                                          fromOther = whileShown(
                                              [&] { return other->_MMDictionary_Action(10); });
                                      });
    EXPECT_EQ(fromFirst.url, server.url("/word?p=first&d=0"));
    EXPECT_EQ(fromOther.url, server.url("/word?p=second&d=0"));
    EXPECT_EQ(fromOther.width, 650);
    EXPECT_FALSE(sheet().visible());
    // The sheet still serves the first window afterwards.
    select("third");
    EXPECT_EQ(whileShown([&] { return window->_MMDictionary_Action(10); }).url,
              server.url("/word?p=third&d=0"));
}
