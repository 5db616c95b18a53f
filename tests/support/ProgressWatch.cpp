#include "support/ProgressWatch.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

PaintCounter::PaintCounter(QWidget* widget) : widget_(widget) {
    if (widget_) widget_->installEventFilter(this);
}

PaintCounter::~PaintCounter() {
    if (widget_) widget_->removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
}

QProgressDialog* visibleProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}
