#include "helpviewer/HelpViewerWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The page view: everything it shows comes from the book, read as the book reads it (bounded, a
// regular file inside the book's folder); a page it cannot show says why, and nothing else is
// loaded at all.
class BookBrowser final : public QTextBrowser {
public:
    explicit BookBrowser(const HelpBook& book) : book_(book) {}

    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource) {
            const int page = path.isEmpty() ? -1 : book_.pageNamed(path);
            if (page >= 0) return book_.pageHtml(page);
            return HelpBook::messagePage(url.fileName(),
                                         QStringLiteral("ヘルプブックの外にあるページです。"));
        }
        if (path.isEmpty()) return {};
        const std::optional<QByteArray> bytes = book_.fileInBook(path, HelpBook::kPictureLimit);
        return bytes ? QVariant(*bytes) : QVariant();
    }

private:
    const HelpBook& book_;
};

// The width the contents' titles take, each at its depth.
int titlesWidth(QTreeWidget* tree) {
    tree->header()->setStretchLastSection(false);
    tree->resizeColumnToContents(0);
    const int width = tree->columnWidth(0);
    tree->header()->setStretchLastSection(true);
    return width;
}

} // namespace

HelpViewerWindow::HelpViewerWindow(const HelpBook& book, QWidget* parent)
    : QMainWindow(parent), book_(book) {
    setWindowTitle(QStringLiteral("Velmarinヘルプ"));
    resize(1000, 720);

    auto* side = new QWidget;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(6, 6, 6, 6);
    searchField_ = new QLineEdit;
    searchField_->setPlaceholderText(QStringLiteral("ヘルプを検索"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setObjectName("search");
    results_ = new QListWidget;
    results_->setObjectName("results");
    results_->hide();
    contents_ = new QTreeWidget;
    contents_->setObjectName("contents");
    contents_->setHeaderHidden(true);
    sideLayout->addWidget(searchField_);
    sideLayout->addWidget(new QLabel(QStringLiteral("目次")));
    sideLayout->addWidget(contents_, 2);
    sideLayout->addWidget(results_, 1);

    browser_ = new BookBrowser(book);
    browser_->setObjectName("page");
    browser_->setOpenLinks(false);

    auto* splitter = new QSplitter;
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 720});
    setCentralWidget(splitter);

    auto* bar = addToolBar(QStringLiteral("移動"));
    bar->setMovable(false);
    QAction* back = bar->addAction(QStringLiteral("戻る"), browser_, &QTextBrowser::backward);
    back->setShortcut(QKeySequence::Back);
    QAction* forward = bar->addAction(QStringLiteral("進む"), browser_, &QTextBrowser::forward);
    forward->setShortcut(QKeySequence::Forward);
    bar->addAction(QStringLiteral("目次"), this, [this] { showPage(0); });
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, searchField_, [this] {
        searchField_->setFocus();
        searchField_->selectAll();
    });
    addAction(find);

    // The contents tree: each page under the nearest page above it with a smaller level.
    QVector<QTreeWidgetItem*> parents;
    for (int i = 0; i < book.pages().size(); ++i) {
        const HelpPage& page = book.pages()[i];
        while (parents.size() > page.level) parents.pop_back();
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(contents_)
                                       : new QTreeWidgetItem(parents.back());
        item->setText(0, page.title);
        item->setData(0, Qt::UserRole, i);
        items_.push_back(item);
        parents.push_back(item);
    }
    contents_->expandAll();
    // The side is as wide as the longest title needs: a title cut short hides its page's topic.
    const int titles = titlesWidth(contents_) + 2 * contents_->frameWidth() +
                       contents_->verticalScrollBar()->sizeHint().width() +
                       sideLayout->contentsMargins().left() + sideLayout->contentsMargins().right();
    splitter->setSizes({std::max(280, titles), 720});

    connect(contents_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) {
                if (item) {
                    const int page = item->data(0, Qt::UserRole).toInt();
                    if (page != currentPage()) showPage(page);
                }
            });
    connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        showPage(item->data(Qt::UserRole).toInt());
    });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        showPage(item->data(Qt::UserRole).toInt());
    });
    connect(searchField_, &QLineEdit::textChanged, this, &HelpViewerWindow::search);
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        if (results_->count() > 0) showPage(results_->item(0)->data(Qt::UserRole).toInt());
    });
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewerWindow::openLink);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewerWindow::followSource);

    showPage(0);
}

int HelpViewerWindow::currentPage() const {
    return book_.pageNamed(browser_->source().toLocalFile());
}

void HelpViewerWindow::showPage(int page) {
    const QString path = book_.pathOf(page);
    if (path.isEmpty()) return;
    browser_->setSource(QUrl::fromLocalFile(path));
}

void HelpViewerWindow::followSource(const QUrl& url) {
    // The browser tells the new address before source() answers it.
    const int page = book_.pageNamed(url.toLocalFile());
    // The viewer's name, followed by the page's title unless that is the name again (the
    // contents page).
    const QString name = QStringLiteral("Velmarinヘルプ");
    const QString title = page >= 0 ? book_.pages()[page].title : QString();
    setWindowTitle(title.isEmpty() || title == name ? name : name + QStringLiteral(" - ") + title);
    if (page >= 0 && page < items_.size()) {
        // The tree's own change signal finds the page already shown and loads nothing.
        contents_->setCurrentItem(items_[page]);
    }
}

void HelpViewerWindow::openLink(const QUrl& url) {
    // Pages of the book open here; anything else belongs to the desktop's browser.
    const QUrl resolved = browser_->source().resolved(url);
    if (resolved.isLocalFile()) {
        const int page = book_.pageNamed(resolved.toLocalFile());
        if (page >= 0) {
            browser_->setSource(resolved);
            return;
        }
    }
    if (resolved.scheme() == "http" || resolved.scheme() == "https")
        QDesktopServices::openUrl(resolved);
}

void HelpViewerWindow::search(const QString& text) {
    results_->clear();
    if (text.trimmed().isEmpty()) {
        results_->hide();
        return;
    }
    const QVector<HelpSearchHit> hits = book_.search(text);
    if (hits.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("見つかりません"));
        none->setFlags(Qt::NoItemFlags);
        results_->addItem(none);
    }
    for (const HelpSearchHit& hit : hits) {
        auto* item = new QListWidgetItem(book_.pages()[hit.page].title + "\n" + hit.excerpt);
        item->setData(Qt::UserRole, hit.page);
        item->setToolTip(hit.excerpt);
        results_->addItem(item);
    }
    results_->show();
}
