#pragma once
// The progress of a long task that runs on the event loop's own thread (an export, a print): a
// dialog with a bar and a Cancel button that shows itself once the task has taken a moment. While
// the task reports its steps the windows keep painting and input goes to the dialog alone, so a
// press of Cancel is seen at the next step.

#include <memory>
#include <string>

class QWidget;

namespace rt {

class ProgressDialog {
public:
    // The dialog stands over the parent's window (none: over the active window).
    explicit ProgressDialog(const std::string& label, QWidget* parent = nullptr);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // How far the task got, 0 to 1. Answers false once the user cancelled: the task stops.
    bool step(double fraction);
    bool cancelled() const;

    // Whether the task of the last progress dialog made was cancelled by the user, so that the
    // caller of a task that answers nothing can tell a cancel from a failure.
    static bool lastCancelled();

    // Milliseconds a task runs before its dialog shows (for tests; 0 shows it at the first step).
    static void setShowDelay(int milliseconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
