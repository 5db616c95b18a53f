#include "platform/appkit/windows/Printing.h"

#include "platform/runtime/windows/Dialogs.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace appkit {

namespace {

PageLayoutPresenter& presenter() {
    static PageLayoutPresenter p;
    return p;
}

bool showPageSetupDialog(QPrinter& printer, QWidget* parent) {
    if (rt::DialogScript::enabled()) return false;
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("ページ設定"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

QPrinter& sharedPrinter() {
    // Made on first use, after the application object, and kept to the end of the process: a
    // printer torn down after the application object may reach print services already gone.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void setPageLayoutPresenter(PageLayoutPresenter p) {
    presenter() = std::move(p);
}

bool runPageLayoutPanel(QWidget* parent) {
    if (presenter()) return presenter()(sharedPrinter(), parent);
    return showPageSetupDialog(sharedPrinter(), parent);
}

} // namespace appkit
