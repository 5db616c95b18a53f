#include "platform/webengine/GuardedPage.h"

#include "platform/runtime/controls/HTMLEngine.h"

namespace webengine {

using rt::platform::isWebAddress;

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

void GuardedPage::loadRequested(const QUrl& url) {
    requested_ = url;
    ownPagePending_ = false;
    load(url);
}

void GuardedPage::showOwnPage(const QString& html) {
    ownPagePending_ = true;
    setHtml(html);
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isWebAddress(url)) return true;
    if (isMainFrame && type == NavigationTypeTyped && url == requested_) return true;
    // The page set by showOwnPage arrives as a data: address, once.
    if (isMainFrame && ownPagePending_ && url.scheme() == QLatin1String("data")) {
        ownPagePending_ = false;
        return true;
    }
    // Frames inside a web page may be empty or written by the page itself.
    if (!isMainFrame && url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0)
        return true;
    return false;
}

} // namespace webengine
