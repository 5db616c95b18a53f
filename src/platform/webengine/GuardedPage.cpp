#include "platform/webengine/GuardedPage.h"

namespace webengine {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

GuardedPage::GuardedPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {}

void GuardedPage::loadRequested(const QUrl& url) {
    requested_ = url;
    load(url);
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isWebAddress(url)) return true;
    if (isMainFrame && type == NavigationTypeTyped && url == requested_) return true;
    // Frames inside a web page may be empty or written by the page itself.
    if (!isMainFrame && url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0)
        return true;
    if (refused) refused(url);
    return false;
}

} // namespace webengine
