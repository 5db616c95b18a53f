#include "platform/runtime/windows/ProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

bool lastWasCancelled = false;
int showDelay = 400;

// Steps closer together than this only move the bar's value; the event loop runs between them.
constexpr int kEventInterval = 30;
constexpr int kSteps = 1000;

} // namespace

struct ProgressDialog::Impl {
    QPointer<QProgressDialog> dialog;
    QElapsedTimer sinceEvents;
    bool cancelled = false;
};

ProgressDialog::ProgressDialog(const std::string& label, QWidget* parent)
    : impl_(std::make_unique<Impl>()) {
    lastWasCancelled = false;
    if (!parent) parent = QApplication::activeWindow();
    auto* dialog = new QProgressDialog(QString::fromStdString(label), QStringLiteral("キャンセル"),
                                       0, kSteps, parent ? parent->window() : nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(showDelay);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    impl_->dialog = dialog;
    impl_->sinceEvents.start();
}

// Deleted at once: its timer that shows it after the delay must not fire once the task is over.
ProgressDialog::~ProgressDialog() {
    delete impl_->dialog.data();
}

bool ProgressDialog::step(double fraction) {
    if (impl_->cancelled) return false;
    if (!std::isfinite(fraction)) fraction = 0;
    const int value = int(std::clamp(fraction, 0.0, 1.0) * kSteps);
    if (impl_->sinceEvents.elapsed() >= kEventInterval) {
        // setValue shows the dialog once the task has run past the delay; the events that came
        // meanwhile (paints, the Cancel button) are handled here.
        if (impl_->dialog) impl_->dialog->setValue(std::max(value, impl_->dialog->value()));
        QApplication::processEvents();
        impl_->sinceEvents.restart();
    }
    if (!impl_->dialog || impl_->dialog->wasCanceled()) {
        impl_->cancelled = true;
        lastWasCancelled = true;
    }
    return !impl_->cancelled;
}

bool ProgressDialog::cancelled() const {
    return impl_->cancelled;
}

bool ProgressDialog::lastCancelled() {
    return lastWasCancelled;
}

void ProgressDialog::setShowDelay(int milliseconds) {
    showDelay = std::max(0, milliseconds);
}

} // namespace rt
