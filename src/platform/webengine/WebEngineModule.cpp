// The web engine behind the runtime's HTML viewer: one view and page per viewer, all on the one
// profile of the process. Built as a module of its own and loaded on first use.

#include "platform/runtime/controls/HTMLEngine.h"
#include "platform/webengine/EngineStart.h"
#include "platform/webengine/GuardedPage.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

namespace webengine {

namespace {

using rt::platform::HTMLEdit;

class ViewEngine;
std::vector<ViewEngine*>& engines() {
    static std::vector<ViewEngine*> list;
    return list;
}

class ViewEngine final : public rt::platform::HTMLEngine {
public:
    ViewEngine(QWidget* parent, QWebEngineProfile* profile, rt::platform::HTMLEngineEvents events)
        : events_(std::move(events)) {
        view_ = new QWebEngineView(parent);
        page_ = new GuardedPage(profile, view_);
        view_->setPage(page_);
        // A page that cannot be reached shows a short message of ours, not the engine's page.
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        // The page's started and finished signals name no address: those of a load still under
        // way as the next is asked for come after that request and are taken for none of its.
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] {
            if (awaited_.isEmpty()) begun();
        });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
            if (!awaited_.isEmpty()) return;
            // Under the message the failure was reported as the message was put up; the message
            // itself loading is no page of the user's.
            if (showingMessage_) {
                if (ok) showingMessage_ = false;
                return;
            }
            // A load that the one asked for since stopped is not the page's; a page that failed
            // has no address of its own: the address asked for is reported.
            if (!ok && page_->requestedUrl() != current_) return;
            reportFinished(ok ? page_->url() : page_->requestedUrl(), ok);
        });
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [this](const QUrl& url) {
            if (!showingMessage_ && awaited_.isEmpty()) current_ = url;
        });
        QObject::connect(page_, &QWebEnginePage::newWindowRequested, view_,
                         [this](QWebEngineNewWindowRequest& request) {
                             // Left unanswered, the request opens nothing.
                             if (events_.newWindow) events_.newWindow(request.requestedUrl());
                         });
        engines().push_back(this);
    }

    ~ViewEngine() override {
        release();
        engines().erase(std::remove(engines().begin(), engines().end(), this), engines().end());
    }

    // The view and its page go; the viewer keeps an engine that does nothing from here on.
    void release() {
        delete view_.data();
    }

    QWidget* widget() const override { return view_; }

    void load(const QUrl& url) override {
        if (!page_) return;
        showingMessage_ = false;
        finishReported_ = false;
        current_ = url;
        awaited_ = url;
        page_->loadRequested(url);
    }

    // The address asked for last, or the one the page went on to since.
    QUrl url() const override { return current_; }

    bool loading() const override { return loading_; }

    void edit(HTMLEdit command) override {
        if (!page_) return;
        switch (command) {
        case HTMLEdit::Cut:
            page_->triggerAction(QWebEnginePage::Cut);
            break;
        case HTMLEdit::Copy:
            page_->triggerAction(QWebEnginePage::Copy);
            break;
        case HTMLEdit::Paste:
            page_->triggerAction(QWebEnginePage::Paste);
            break;
        case HTMLEdit::Clear:
            // Deletes the selection of the field being edited, as the Delete key does.
            page_->runJavaScript(QStringLiteral("document.execCommand('delete')"));
            break;
        case HTMLEdit::SelectAll:
            page_->triggerAction(QWebEnginePage::SelectAll);
            break;
        }
    }

private:
    void askAgain() {
        QTimer::singleShot(0, view_, [this, url = awaited_] {
            if (page_ && awaited_ == url) page_->loadRequested(url);
        });
    }

    // Once for each load: the engine may tell of a failed load twice (as it fails, and as it
    // finishes), in either order, or not finish it at all once the message is put up.
    void reportFinished(const QUrl& address, bool ok) {
        loading_ = false;
        if (finishReported_) return;
        finishReported_ = true;
        if (events_.finished) events_.finished(address, ok);
    }

    void begun() {
        if (showingMessage_) return;
        loading_ = true;
        finishReported_ = false;
        if (events_.started) events_.started(page_->requestedUrl());
    }

    // A load that failed is reported here: when the one before it was still under way as it
    // was asked for, the engine finishes the two as one, under the earlier address. A load
    // stopped by the next one is no failure.
    void loadingChanged(const QWebEngineLoadingInfo& info) {
        constexpr int kAborted = -3;
        if (!page_) return;
        // Until the load asked for last is heard of by its address, what is heard belongs to the
        // one before it; the page's own signal for what is heard here was passed over.
        if (!awaited_.isEmpty()) {
            if (info.url() != awaited_) {
                // The one before went on to its end instead of giving way: the engine has
                // dropped the request (it does so for a blank page still loading), which is
                // made again.
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) askAgain();
                return;
            }
            awaited_.clear();
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) begun();
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                reportFinished(page_->url(), true);
        }
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
            info.errorCode() == kAborted)
            return;
        showFailure(info);
        reportFinished(info.url(), false);
    }

    // A page the network could not bring (no connection, no such host, refused): the message
    // names the address. A server's own error page is no such failure.
    void showFailure(const QWebEngineLoadingInfo& info) {
        constexpr int kInternetDisconnected = -106;
        if (info.errorDomain() != QWebEngineLoadingInfo::ConnectionErrorDomain ||
            !rt::platform::isWebAddress(info.url()))
            return;
        const QString reason = info.errorCode() == kInternetDisconnected
                                   ? QStringLiteral("ネットワークに接続されていません")
                                   : QStringLiteral("サーバーに接続できません");
        const QString address = info.url().toDisplayString().toHtmlEscaped();
        showingMessage_ = true;
        current_ = info.url();
        page_->showOwnPage(QStringLiteral("<html><head><meta charset='utf-8'></head>"
                                      "<body style='font-family:sans-serif;margin:2em'>"
                                      "<p>ページを開けませんでした（%1）</p>"
                                      "<p style='color:#555'>%2</p></body></html>")
                           .arg(reason, address));
    }

    rt::platform::HTMLEngineEvents events_;
    QPointer<QWebEngineView> view_;
    QPointer<GuardedPage> page_;
    QUrl current_;
    QUrl awaited_; // asked for, not yet heard of by its address
    bool loading_ = false;
    bool showingMessage_ = false;
    bool finishReported_ = false;
};

void releaseAll() {
    for (ViewEngine* engine : engines())
        engine->release();
}

} // namespace

} // namespace webengine

extern "C" __attribute__((visibility("default"))) rt::platform::HTMLEngine*
velmarin_create_html_engine(QWidget* parent, const rt::platform::HTMLEngineSetup& setup) {
    static bool registered = false;
    QWebEngineProfile* profile = webengine::startEngine(setup.storageFolder);
    if (!profile) return nullptr;
    if (!registered) {
        registered = true;
        webengine::atEngineEnd(webengine::releaseAll);
    }
    return new webengine::ViewEngine(parent, profile, setup.events);
}
