#pragma once
// What the HTML viewer asks of its web engine. The engine lives in a module of its own that the
// viewer loads on first use, so that a program that never shows a page never loads the engine;
// this header is all the two sides share.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace rt::platform {

// The addresses a page may lead the viewer to, and that go to the desktop's browser.
inline bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

enum class HTMLEdit { Cut, Copy, Paste, Clear, SelectAll };

// What the engine reports back to its viewer, always on the event loop.
struct HTMLEngineEvents {
    std::function<void(const QUrl& url)> started;
    std::function<void(const QUrl& url, bool ok)> finished;
    // A page asked for a new window (a link with a target, window.open).
    std::function<void(const QUrl& url)> newWindow;
};

class HTMLEngine {
public:
    virtual ~HTMLEngine() = default;
    // The engine's view, made a child of the parent given at creation.
    virtual QWidget* widget() const = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual bool loading() const = 0;
    virtual void edit(HTMLEdit command) = 0;
};

struct HTMLEngineSetup {
    // Cookies, cache and local storage of every page the engine shows.
    QString storageFolder;
    HTMLEngineEvents events;
};

// The module's one entry point, found by this name. Answers nullptr when the engine cannot start.
using CreateHTMLEngine = HTMLEngine* (*)(QWidget* parent, const HTMLEngineSetup& setup);
inline constexpr const char* kCreateHTMLEngineSymbol = "velmarin_create_html_engine";
inline constexpr const char* HTMLEngineModuleName = "libvelmarin_webengine.so";

} // namespace rt::platform
