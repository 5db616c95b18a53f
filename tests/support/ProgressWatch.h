#pragma once
// Watching long work under a progress dialog: the paints a widget gets meanwhile (the window
// repaints while the work goes on), and the progress dialog on the screen.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QProgressDialog;

// Counts the paint events the widget gets while the counter lives (or the widget does).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget);
    ~PaintCounter() override;
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    int paints_ = 0;
};

// The progress dialog shown now, or null.
QProgressDialog* visibleProgressDialog();
