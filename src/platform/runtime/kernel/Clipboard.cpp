#include "platform/runtime/kernel/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace rt {

namespace {

// The clipboard exists only with the GUI application; before it (or without it) there is none.
QClipboard* clipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool Clipboard::hasText() {
    QClipboard* c = clipboard();
    if (!c) return false;
    const QMimeData* data = c->mimeData(QClipboard::Clipboard);
    // An empty text (a program that copied nothing) is no text to paste.
    return data && data->hasText() && !data->text().isEmpty();
}

std::string Clipboard::text() {
    QClipboard* c = clipboard();
    return c ? c->text(QClipboard::Clipboard).toStdString() : std::string();
}

void Clipboard::setText(const std::string& text) {
    if (QClipboard* c = clipboard())
        c->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

} // namespace rt
