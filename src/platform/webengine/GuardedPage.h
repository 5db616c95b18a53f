#pragma once
// A web page that goes only where a viewer of web pages should: to http and https addresses, and
// to the addresses the program itself asks for. A page cannot lead it to local files, to data:
// addresses or elsewhere, and a page's request for a new window opens nothing here.

#include <QUrl>
#include <QWebEnginePage>

namespace webengine {

class GuardedPage final : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile* profile, QObject* parent);

    // The program's own load: followed whatever its scheme.
    void loadRequested(const QUrl& url);
    // A page of the viewer's own (a message), shown in place of the page.
    void showOwnPage(const QString& html);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl requested_;
    bool ownPagePending_ = false;
};

} // namespace webengine
