#pragma once
// An HTML viewer: a web page shown in the window, loaded from an address. The web engine starts
// with the first page any viewer is asked to show, not before, so that a program whose viewers
// stay unused never pays for it.
//
// What the viewer follows: pages of http and https, and the addresses the program itself loads
// (about:blank among them). Navigations that a page starts towards any other scheme (file:,
// data:, javascript:, ...) are refused and leave the page as it is. A page's request for a new
// window opens nothing in the viewer: an http or https address goes to the desktop's web browser.
// A page that fails to load shows the engine's own error page.

#include "platform/runtime/controls/Control.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {

class HTMLViewer : public Control {
public:
    explicit HTMLViewer(std::optional<std::int64_t> index = std::nullopt);
    ~HTMLViewer() override;

    // Starts loading the address and returns; the page follows on the event loop.
    void loadURL(const std::string& url);
    // The address of the page shown or being loaded; empty before the first load.
    std::string url() const;
    bool isLoading() const;

    // The standard edit commands, carried out in the page (copy and select-all act on its text;
    // cut, paste and clear on the field being edited in it).
    void cut();
    void copy();
    void paste();
    void clear();
    void selectAll();

    // Whether the web engine could be started (starting it when it is not yet); when not, why.
    static bool engineAvailable();
    static std::string engineProblem();

    // Where the engine keeps cookies, cache and local storage; read when the engine starts.
    static void setStorageFolder(const std::string& path);

    // How an address a page wants in a new window reaches the desktop's browser; by default
    // xdg-open started with the address as its one argument.
    using ExternalOpener = std::function<void(const std::string& url)>;
    static void setExternalOpener(ExternalOpener opener); // empty: the default

    // Events (none needs a handler).
    std::function<void(const std::string& url)> DocumentBegin;
    std::function<void(const std::string& url, bool ok)> DocumentComplete;

private:
    struct Impl;
    bool ensureEngine();
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
