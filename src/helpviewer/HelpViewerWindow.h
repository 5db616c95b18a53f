#pragma once
// The help viewer's window: the book's contents and a search field on the left, the page on the
// right, with back and forward as in a browser. Links between pages stay in the viewer; links out
// of the book go to the desktop's browser.
#include "helpviewer/HelpBook.h"

#include <QMainWindow>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class HelpViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewerWindow(const HelpBook& book, QWidget* parent = nullptr);

    void showPage(int page);
    void search(const QString& text);

    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contents() const { return contents_; }
    QListWidget* results() const { return results_; }
    QLineEdit* searchField() const { return searchField_; }
    int currentPage() const;

private:
    void openLink(const QUrl& url);
    void followSource(const QUrl& url);

    const HelpBook& book_;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QVector<QTreeWidgetItem*> items_;
};
