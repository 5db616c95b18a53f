#pragma once
// Whether a widget was painted since `seen` was last cleared: installed as an event filter on it.

#include <QEvent>
#include <QObject>

namespace bench {

struct PaintSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

} // namespace bench
