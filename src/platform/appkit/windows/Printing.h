#pragma once
// The one printer of the process: the page set-up panel edits it and printing uses it, so that a
// page layout chosen once holds for every later print.

#include <functional>

class QPrinter;
class QWidget;

namespace appkit {

QPrinter& sharedPrinter();

// Shows the page set-up panel for the printer over the parent window; answers whether the user
// accepted. On screen it is the platform's page set-up dialog; a test sets its own presenter. While
// the runtime's dialog scripting is on, the default presenter shows nothing and answers false.
using PageLayoutPresenter = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setPageLayoutPresenter(PageLayoutPresenter presenter); // empty: the default again
bool runPageLayoutPanel(QWidget* parent);

} // namespace appkit
