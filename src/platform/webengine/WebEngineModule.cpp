// The web engine behind the runtime's HTML viewer: one view and page per viewer, all on the one
// profile of the process. Built as a module of its own and loaded on first use.

#include "platform/runtime/controls/HTMLEngine.h"
#include "platform/webengine/EngineStart.h"
#include "platform/webengine/GuardedPage.h"

#include <QPointer>
#include <QWebEngineNewWindowRequest>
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
        QObject::connect(page_, &QWebEnginePage::loadStarted, view_, [this] {
            loading_ = true;
            if (events_.started) events_.started(page_->requestedUrl());
        });
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
            loading_ = false;
            if (events_.finished) events_.finished(page_->url(), ok);
        });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_,
                         [this](const QUrl& url) { current_ = url; });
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
        current_ = url;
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
    rt::platform::HTMLEngineEvents events_;
    QPointer<QWebEngineView> view_;
    QPointer<GuardedPage> page_;
    QUrl current_;
    bool loading_ = false;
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
