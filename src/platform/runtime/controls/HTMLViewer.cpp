#include "platform/runtime/controls/HTMLViewer.h"

#include "platform/runtime/controls/HTMLEngine.h"
#include "platform/runtime/kernel/RuntimeInternal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

// Qt's own hooks for the context that all OpenGL contexts of the process share. Qt makes it while
// the application object is built when Qt::AA_ShareOpenGLContexts is set by then, which costs every
// start-up the loading of the OpenGL driver; the web engine needs it only from its first page on.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace rt {

namespace {

using platform::CreateHTMLEngine;
using platform::HTMLEdit;
using platform::HTMLEngine;
using platform::isWebAddress;

struct EngineModule {
    CreateHTMLEngine create = nullptr;
    std::string problem;
};

// The module sits in the bundle's lib folder, beside bin; a build that is not installed finds it
// where it was built.
QStringList moduleCandidates() {
    QStringList list;
    if (QCoreApplication::instance())
        list << QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("../lib/") + platform::HTMLEngineModuleName);
#ifdef VELMARIN_WEBENGINE_MODULE
    list << QStringLiteral(VELMARIN_WEBENGINE_MODULE);
#endif
    return list;
}

// Made before the engine's libraries are loaded, which look for it as they start. Where there is
// no OpenGL (a platform without a screen) the context stays uncreated and the engine draws in
// software, but it must exist.
void shareOpenGLContexts() {
    if (qt_gl_global_share_context()) return;
    auto* context = new QOpenGLContext; // lives as long as the process
    context->create();
    qt_gl_set_global_share_context(context);
}

// Loaded once; a module that cannot be loaded is reported once and not tried again.
const EngineModule& engineModule() {
    static const EngineModule module = [] {
        EngineModule m;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            m.problem = "no graphical application is running";
            return m;
        }
        shareOpenGLContexts();
        QString errors;
        for (const QString& path : moduleCandidates()) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary library(path);
            if (auto create = reinterpret_cast<CreateHTMLEngine>(
                    library.resolve(platform::kCreateHTMLEngineSymbol))) {
                m.create = create;
                return m;
            }
            errors += library.errorString() + QLatin1Char(' ');
        }
        m.problem = errors.isEmpty() ? std::string("the web engine module was not found")
                                     : errors.trimmed().toStdString();
        std::fprintf(stderr, "HTML viewer: %s\n", m.problem.c_str());
        return m;
    }();
    return module;
}

std::string& storageFolder() {
    static std::string folder;
    return folder;
}

HTMLViewer::ExternalOpener& externalOpener() {
    static HTMLViewer::ExternalOpener opener;
    return opener;
}

void openExternally(const std::string& url) {
    if (const auto& opener = externalOpener()) {
        opener(url);
        return;
    }
    // An argument list, never a command line: the address cannot become part of a command.
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(url)});
}

} // namespace

struct HTMLViewer::Impl {
    QWidget* box = nullptr; // owned by the control
    std::unique_ptr<HTMLEngine> engine;
    bool tried = false;
};

HTMLViewer::HTMLViewer(std::optional<std::int64_t> index)
    : Control(new QWidget, index), impl_(std::make_unique<Impl>()) {
    impl_->box = static_cast<QWidget*>(platformWidget());
    auto* layout = new QVBoxLayout(impl_->box);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->box->setFocusPolicy(Qt::StrongFocus);
}

HTMLViewer::~HTMLViewer() = default;

bool HTMLViewer::ensureEngine() {
    if (impl_->engine) return true;
    if (impl_->tried) return false;
    impl_->tried = true;
    const EngineModule& module = engineModule();
    if (!module.create) return false;
    platform::HTMLEngineSetup setup;
    setup.storageFolder = QString::fromStdString(storageFolder());
    setup.events.started = [this](const QUrl& url) {
        if (!DocumentBegin) return;
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        platform::guarded([&] { DocumentBegin(address); });
    };
    setup.events.finished = [this](const QUrl& url, bool ok) {
        if (!DocumentComplete) return;
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        platform::guarded([&] { DocumentComplete(address, ok); });
    };
    setup.events.newWindow = [](const QUrl& url) {
        if (isWebAddress(url)) openExternally(url.toString(QUrl::FullyEncoded).toStdString());
    };
    impl_->engine.reset(module.create(impl_->box, setup));
    if (!impl_->engine) return false;
    if (QWidget* view = impl_->engine->widget()) {
        impl_->box->layout()->addWidget(view);
        impl_->box->setFocusProxy(view);
    }
    return true;
}

void HTMLViewer::loadURL(const std::string& url) {
    if (ensureEngine()) impl_->engine->load(QUrl(QString::fromStdString(url)));
}

std::string HTMLViewer::url() const {
    return impl_->engine ? impl_->engine->url().toString(QUrl::FullyEncoded).toStdString()
                        : std::string();
}

bool HTMLViewer::isLoading() const {
    return impl_->engine && impl_->engine->loading();
}

void HTMLViewer::cut() {
    if (impl_->engine) impl_->engine->edit(HTMLEdit::Cut);
}
void HTMLViewer::copy() {
    if (impl_->engine) impl_->engine->edit(HTMLEdit::Copy);
}
void HTMLViewer::paste() {
    if (impl_->engine) impl_->engine->edit(HTMLEdit::Paste);
}
void HTMLViewer::clear() {
    if (impl_->engine) impl_->engine->edit(HTMLEdit::Clear);
}
void HTMLViewer::selectAll() {
    if (impl_->engine) impl_->engine->edit(HTMLEdit::SelectAll);
}

bool HTMLViewer::engineAvailable() {
    return engineModule().create != nullptr;
}

std::string HTMLViewer::engineProblem() {
    return engineModule().problem;
}

void HTMLViewer::setStorageFolder(const std::string& path) {
    storageFolder() = path;
}

void HTMLViewer::setExternalOpener(ExternalOpener opener) {
    externalOpener() = std::move(opener);
}

} // namespace rt
