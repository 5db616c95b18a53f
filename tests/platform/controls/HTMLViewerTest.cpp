// The HTML viewer over the web engine: pages served by a local server, links a page may not
// follow, and new windows, which go to the desktop's browser and never into the viewer.

#include "ControlsFixture.h"
#include "support/EventLoop.h"

#include "platform/runtime/controls/HTMLViewer.h"
#include "support/LocalWebServer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

using namespace controls_test;

namespace {

// Bounded: runs the event loop (sleeping between turns) until the condition holds.
bool waitOn(const std::function<bool()>& done, int ms = 20000) {
    return runEventLoopUntil(done, ms);
}

// A page that is one link over the whole page; a click on it also goes on to /after a moment
// later, which a page that had left for the link's address could no longer do.
std::string linkPage(const std::string& href, const std::string& target = "") {
    return "<html><body style='margin:0'><a href=\"" + href + "\"" +
           (target.empty() ? "" : " target=\"" + target + "\"") +
           " onclick=\"setTimeout(function(){location.href='/after'},300)\""
           " style='display:block;position:fixed;left:0;top:0;right:0;bottom:0'>link</a>"
           "</body></html>";
}

// Stands in for the desktop's handler of the schemes the engine hands on to it.
class DesktopHandler : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> urls;
    Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

} // namespace

class HTMLViewerTest : public ControlsTest {
protected:
    void SetUp() override {
        if (!rt::HTMLViewer::engineAvailable())
            GTEST_SKIP() << "the web engine cannot start here: " << rt::HTMLViewer::engineProblem();
        ASSERT_FALSE(server.host().empty());
        server.setPage("/after", "<html><body><p>after</p></body></html>");
        makeWindow(400, 300);
        viewer = std::make_unique<rt::HTMLViewer>();
        viewer->setBounds(0, 0, 400, 300);
        viewer->setAnchors(rt::AnchorAll);
        viewer->embedIn(*window);
        viewer->DocumentBegin = [this](const std::string& url) { begun.push_back(url); };
        viewer->DocumentComplete = [this](const std::string& url, bool ok) {
            if (ok) loaded.push_back(url);
        };
        rt::HTMLViewer::setExternalOpener([this](const std::string& url) { opened.push_back(url); });
        showWindow();
    }
    void TearDown() override {
        rt::HTMLViewer::setExternalOpener({});
        viewer.reset();
    }

    bool loadedPage(const std::string& url) const {
        return std::find(loaded.begin(), loaded.end(), url) != loaded.end();
    }

    void load(const std::string& path) {
        viewer->loadURL(server.url(path));
        ASSERT_TRUE(waitOn([&] { return loadedPage(server.url(path)); })) << path;
    }

    // Clicks the middle of the page until the condition holds (the first clicks may come before
    // the page is drawn); answers the condition.
    bool clickUntil(const std::function<bool()>& done) {
        QWidget* view = widgetOf(*viewer)->focusProxy();
        QWidget* target = view && view->focusProxy() ? view->focusProxy() : view;
        if (!target) return false;
        for (int i = 0; i < 25 && !done(); ++i) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            const QPointF global = target->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            QCoreApplication::sendEvent(target, &release);
            waitOn(done, 400);
        }
        return done();
    }

    LocalWebServer server;
    std::unique_ptr<rt::HTMLViewer> viewer;
    std::vector<std::string> begun, loaded, opened;
};

TEST_F(HTMLViewerTest, LinksToOtherSchemesLeaveThePageAsItIs) {
    const char* hrefs[] = {"file:///etc/hostname", "data:text/html,<p>data</p>",
                           "javascript:void(location.href='file:///etc/hostname')",
                           "mailto:someone@example.invalid"};
    DesktopHandler desktop;
    QDesktopServices::setUrlHandler("mailto", &desktop, "open");
    for (const char* href : hrefs) {
        SCOPED_TRACE(href);
        server.setPage("/links", linkPage(href));
        loaded.clear();
        begun.clear();
        load("/links");
        EXPECT_TRUE(clickUntil([&] { return loadedPage(server.url("/after")); }))
            << "the page was gone before its own timer could run";
        for (const std::string& url : begun)
            EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
        EXPECT_EQ(viewer->url(), server.url("/after"));
    }
    QDesktopServices::unsetUrlHandler("mailto");
    EXPECT_TRUE(desktop.urls.empty()) << "a page handed an address to the desktop";
}

TEST_F(HTMLViewerTest, NewWindowsGoToTheDesktopsBrowserAndOnlyForWebAddresses) {
    server.setPage("/other", "<html><body>other</body></html>");
    server.setPage("/web", linkPage("/other", "_blank"));
    load("/web");
    EXPECT_TRUE(clickUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), server.url("/other"));
    EXPECT_FALSE(server.requests().contains("/other")) << "nothing was loaded in the viewer";
    EXPECT_TRUE(waitOn([&] { return loadedPage(server.url("/after")); })) << "the page stayed";

    opened.clear();
    server.setPage("/local", linkPage("file:///etc/hostname", "_blank"));
    loaded.clear();
    load("/local");
    EXPECT_TRUE(clickUntil([&] { return loadedPage(server.url("/after")); }));
    EXPECT_TRUE(opened.empty()) << opened.front();

    // A page's script alone opens no window.
    server.setPage("/popup", "<html><body><script>window.open('/other');"
                             "setTimeout(function(){location.href='/after'},300)</script></body></html>");
    loaded.clear();
    load("/popup");
    EXPECT_TRUE(waitOn([&] { return loadedPage(server.url("/after")); }));
    EXPECT_TRUE(opened.empty()) << opened.front();
}


TEST_F(HTMLViewerTest, TheEngineStartsAsAnyUserAndLeavesTheEnvironmentAsItWas) {
    // As root, Chromium starts only without its sandbox: the page loads all the same.
    const bool sandboxSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    load("/after");
    EXPECT_EQ(viewer->url(), server.url("/after"));
    // Programs started later get the environment the editor was given.
    EXPECT_EQ(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), sandboxSet);
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
}

#include "HTMLViewerTest.moc"

// An address the network cannot bring (here a port nobody listens on) shows a short message of
// ours that names it, in place of the engine's error page; the load is reported once, as failed,
// at that address, and the viewer keeps that address.
TEST_F(HTMLViewerTest, AnUnreachablePageShowsOurMessageWithItsAddress) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::string address = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/word";
    probe.close();
    std::vector<std::pair<std::string, bool>> completed;
    viewer->DocumentComplete = [&](const std::string& url, bool ok) {
        completed.emplace_back(url, ok);
    };
    viewer->loadURL(address);
    ASSERT_TRUE(waitOn([&] { return !completed.empty(); }));
    EXPECT_EQ(completed.front(), std::make_pair(address, false));
    // What the page says, as the user would copy it; a copy made while the page is still being
    // read holds only its first part.
    QString shown;
    EXPECT_TRUE(waitOn(
        [&] {
            viewer->selectAll();
            viewer->copy();
            runEventLoop(100);
            shown = QGuiApplication::clipboard()->text();
            return shown.contains(QStringLiteral("ページを開けませんでした")) &&
                   shown.contains(QString::fromStdString(address));
        },
        10000))
        << shown.toStdString();
    EXPECT_EQ(viewer->url(), address);
    EXPECT_EQ(completed.size(), 1u) << "the message is no page of its own: "
                                    << completed.back().first << " " << completed.back().second;
}
